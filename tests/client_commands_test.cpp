#include "physics_world.h"
#include "scene_routines.h"
#include "socket_cell.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace std::string_literals;

namespace {

// The client thread on one end of a socket pair, the test as its client on the other.
class ClientCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createWorld();
        createGround();
        int ends[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
        client = ends[0];
        serving = std::thread(clientThread, newSocketCell(ends[1]));
    }

    void TearDown() override
    {
        close(client);
        serving.join();
        destroyWorld();
    }

    // Sends bytes in one write and waits for all of them to come back.
    std::string echoOf(const std::string& bytes)
    {
        EXPECT_EQ(static_cast<ssize_t>(bytes.size()), send(client, bytes.data(), bytes.size(), 0));
        std::string echo(bytes.size(), '\0');
        size_t received = 0;
        while (received < echo.size()) {
            ssize_t n = recv(client, &echo[received], echo.size() - received, 0);
            if (n <= 0)
                break;
            received += n;
        }
        return echo.substr(0, received);
    }

    int boxes()
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return dynamicsWorld->getNumCollisionObjects() - 1;
    }

    int client = -1;
    std::thread serving;
};

struct Chunk {
    std::string bytes;
    int boxesDropped;
};

}  // namespace

TEST_F(ClientCommandsTest, OnlyAChunkThatBeginsWithEDropsABoxAndEveryChunkComesBack)
{
    const Chunk chunks[] = {
        {"E", 1}, {"EEE", 1}, {"e", 0}, {"xE", 0}, {"E\0x"s, 1}, {"\0E"s, 0}, {"f", 0},
    };
    int dropped = 0;
    for (const Chunk& chunk : chunks) {
        EXPECT_EQ(chunk.bytes, echoOf(chunk.bytes));
        dropped += chunk.boxesDropped;
        EXPECT_EQ(dropped, boxes()) << "after \"" << chunk.bytes << "\"";
    }
}

TEST_F(ClientCommandsTest, FortyEInOneWriteComeInTwoChunksAndDropTwoBoxes)
{
    std::string many(40, 'E');
    EXPECT_EQ(many, echoOf(many));
    EXPECT_EQ(2, boxes());
}
