// quirrel under load: many clients at once, and a long run of short connections.

#include "clients.h"
#include "load_clients.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <unistd.h>

namespace {

class QuirrelLoadTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.waitUntilListening()); }

    ServerProcess server{programPath("quirrel")};
};

// A connection that the server has taken, shown by an echo. The listen queue holds only
// a few connections, and one that finds it full waits a second or more to be let in.
int connectServed()
{
    int client = connectTcp();
    return echoOf(client, "?") == "?" ? client : -1;
}

}  // namespace

TEST_F(QuirrelLoadTest, FiveHundredClientsAtOnceEachGetAllTheirChunksBackExactly)
{
    const int clientCount = 500;
    int idleThreads = server.threadCount();  // a sanitizer may run one of its own
    std::mt19937 random(8000);
    std::vector<int> sockets;
    std::vector<std::vector<std::string>> chunks;
    for (int i = 0; i < clientCount; i++) {
        sockets.push_back(connectServed());
        ASSERT_GE(sockets.back(), 0) << "client " << i;
        chunks.push_back(randomChunks(random, 200, 1, 32));
    }

    std::vector<std::string> echoes = exchangeChunks(sockets, chunks);
    int wrong = 0;
    for (int i = 0; i < clientCount; i++)
        wrong += echoes[i] != joined(chunks[i]);
    EXPECT_EQ(0, wrong) << "clients whose echo differs from what they sent";
    EXPECT_EQ(idleThreads + clientCount, server.threadCount());

    for (int socket : sockets)
        close(socket);
    EXPECT_TRUE(server.waitForThreadCount(idleThreads, 30s)) << server.threadCount() << " threads";
    EXPECT_TRUE(server.running());
}

TEST_F(QuirrelLoadTest, LinesOfClientsPrintingAtOnceNeverMix)
{
    const int clientCount = 32, chunkCount = 300;
    std::mt19937 random(32);
    std::uniform_int_distribution<int> length(1, 32);
    std::vector<int> sockets;
    std::vector<std::vector<std::string>> chunks(clientCount);
    for (int i = 0; i < clientCount; i++) {
        sockets.push_back(connectServed());
        ASSERT_GE(sockets.back(), 0) << "client " << i;
        for (int c = 0; c < chunkCount; c++)
            chunks[i].push_back(std::string(length(random), 'A' + i));  // a letter of its own
    }
    std::vector<std::string> echoes = exchangeChunks(sockets, chunks);
    for (int i = 0; i < clientCount; i++)
        EXPECT_EQ(joined(chunks[i]), echoes[i]) << "client " << i;
    for (int socket : sockets)
        close(socket);

    // Three lines for each client (its client and thread lines, its "?"), and its chunks.
    ASSERT_TRUE(server.waitForOutput("\n", clientCount * (3 + chunkCount), 30s));
    std::istringstream lines(server.output());
    std::map<char, size_t> printed;
    int mixed = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Handling client ", 0) == 0 || line.rfind("thread ", 0) == 0 || line == "?")
            continue;
        if (line.find_first_not_of(line[0]) != std::string::npos || line.size() > 32)
            mixed++;
        else
            printed[line[0]] += line.size();
    }
    EXPECT_EQ(0, mixed) << "lines that hold more than one client's bytes";
    for (int i = 0; i < clientCount; i++)
        EXPECT_EQ(joined(chunks[i]).size(), printed['A' + i]) << "client " << i;
}

TEST_F(QuirrelLoadTest, TenThousandShortConnectionsLeaveNoDescriptorOpen)
{
    int descriptorsBefore = server.openDescriptorCount();
    int idleThreads = server.threadCount();
    for (int i = 0; i < 10000; i++) {
        int client = connectTcp();
        ASSERT_GE(client, 0) << "connection " << i;
        // Every other one is reset: a failed receive must close the socket as well.
        if (i % 2)
            resetConnection(client);
        else
            close(client);
        // Accepts are in order: a connection served shows that those before it are taken.
        if (i % 4 == 3) {
            int served = connectServed();
            ASSERT_GE(served, 0) << "after connection " << i;
            close(served);
        }
    }
    ASSERT_TRUE(server.waitForThreadCount(idleThreads, 30s)) << server.threadCount() << " threads";
    EXPECT_EQ(descriptorsBefore, server.openDescriptorCount());

    EXPECT_TRUE(server.running());
}
