/*
 * Runs vintock and checks its standard output: nothing until a datagram arrives, then one line per
 * datagram, with the sender's loopback address before its text.
 */
#include "clients.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <unistd.h>

TEST(VintockTest, PrintsNothingBeforeTheFirstDatagramThenOneLineForEach)
{
    ServerProcess server(programPath("vintock"));
    ASSERT_TRUE(server.waitUntilListening(true));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ("", server.output());

    int client = openUdp();
    for (const char* message : {"one", "two"}) {
        sendDatagram(client, message);
        // Each answer is awaited before the next datagram is sent, so the two lines are printed in
        // the order they were sent.
        EXPECT_TRUE(receiveDatagram(client));
    }
    close(client);
    EXPECT_TRUE(server.waitForOutput("two\n"));
    EXPECT_EQ("127.0.0.1: one\n127.0.0.1: two\n", server.output());
}
