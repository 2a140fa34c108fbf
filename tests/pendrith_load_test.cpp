// pendrith under load: many clients that come at once wait for their turn.

#include "clients.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <regex>
#include <unistd.h>

namespace {

const int clientCount = 50;
const int chunksPerClient = 20;

// Chunk j of client k, printable, so that the server prints it whole.
std::string chunkOf(int client, int chunk)
{
    char text[16];
    snprintf(text, sizeof text, "c%02d:%02d|", client, chunk);
    return text;
}

// Connects, sends its chunks one by one and reads the echo of each; returns the echoes.
std::string runClient(int client)
{
    int socket = connectTcp();
    std::string echoed;
    for (int chunk = 0; chunk < chunksPerClient && socket >= 0; chunk++) {
        std::string sent = chunkOf(client, chunk);
        sendAll(socket, sent);
        // Until its turn has come the first echo waits, behind the clients before it.
        echoed += receiveBytes(socket, sent.size(), 60s);
    }
    close(socket);
    return echoed;
}

}  // namespace

TEST(PendrithLoadTest, FiftyClientsAtOnceAreServedOneAfterTheOtherEachWithItsOwnBytes)
{
    ServerProcess server(programPath("pendrith"));
    ASSERT_TRUE(server.waitUntilListening());

    std::vector<std::string> echoes(clientCount);
    std::vector<std::thread> clients;
    for (int client = 0; client < clientCount; client++)
        clients.emplace_back([&echoes, client] { echoes[client] = runClient(client); });
    for (std::thread& client : clients)
        client.join();

    for (int client = 0; client < clientCount; client++) {
        std::string expected;
        for (int chunk = 0; chunk < chunksPerClient; chunk++)
            expected += chunkOf(client, chunk);
        EXPECT_EQ(expected, echoes[client]);
    }
    // Served in turn: between a client's "Accepted" and its "Closed" only its own chunks.
    ASSERT_TRUE(server.waitForOutput("Closed\n", clientCount)) << server.output();
    std::regex oneClient("Accepted 127\\.0\\.0\\.1\n(Received: c(\\d\\d):\\d\\d\\|\n)"
                         "(Received: c\\2:\\d\\d\\|\n)*Closed\n");
    std::string output = server.output();
    int served = 0;  // blocks one right after the other from the start
    for (auto it = std::sregex_iterator(output.begin(), output.end(), oneClient);
         it != std::sregex_iterator() && it->prefix().length() == 0; ++it)
        served++;
    EXPECT_EQ(clientCount, served) << output;
    EXPECT_TRUE(server.running());
}
