#include "physics_world.h"
#include "scene_routines.h"
#include "socket_cell.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

const btVector3 noForce(0, 0, 0);
const btVector3 onePush(0, 1500, 0);
const btScalar step = 1.0f / 60;

// tessaly1's client thread on one end of a socket pair, the test as its client on the other.
class ForceCommandsTest : public ::testing::Test {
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

    // Sends a chunk and waits for its echo, which comes once its command has run.
    void sendChunk(const std::string& chunk)
    {
        ASSERT_EQ(static_cast<ssize_t>(chunk.size()), send(client, chunk.data(), chunk.size(), 0));
        std::string echo(chunk.size(), '\0');
        size_t received = 0;
        while (received < echo.size()) {
            ssize_t n = recv(client, &echo[received], echo.size() - received, 0);
            ASSERT_GT(n, 0) << "no echo of \"" << chunk << "\"";
            received += n;
        }
        EXPECT_EQ(chunk, echo);
    }

    int boxes()
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return dynamicsWorld->getNumCollisionObjects() - 1;
    }

    // Box number n is the world's object n, the ground being object 0; worldMutex held.
    btRigidBody* box(int number)
    {
        return btRigidBody::upcast(dynamicsWorld->getCollisionObjectArray()[number]);
    }

    bool awake(int number)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return box(number)->isActive();
    }

    btVector3 forceOn(int number)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return box(number)->getTotalForce();
    }

    btVector3 torqueOn(int number)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return box(number)->getTotalTorque();
    }

    void stepWorld(int steps)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        for (int i = 0; i < steps; i++)
            dynamicsWorld->stepSimulation(step, 10, step);
    }

    btScalar heightOf(int number)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        btTransform pose;
        box(number)->getMotionState()->getWorldTransform(pose);
        return pose.getOrigin().y();
    }

    int client = -1;
    std::thread serving;
};

struct Chunk {
    const char* bytes;
    int boxesDropped;
    bool pushesNewest;
};

}  // namespace

// Each chunk is followed by a step, which clears the force that it added.
TEST_F(ForceCommandsTest, OnlyTheFirstByteCountsAndEveryChunkComesBack)
{
    const Chunk chunks[] = {
        {"f", 0, false}, {"fE", 0, false},  // before the first box f pushes nothing
        {"E", 1, false}, {"e", 0, false},   {"F", 0, false}, {"Ef", 1, false},
        {"fE", 0, true}, {"fff", 0, true},  {"xf", 0, false},
    };
    int dropped = 0;
    for (const Chunk& chunk : chunks) {
        sendChunk(chunk.bytes);
        dropped += chunk.boxesDropped;
        ASSERT_EQ(dropped, boxes()) << "after \"" << chunk.bytes << "\"";
        if (dropped > 0) {
            EXPECT_EQ(chunk.pushesNewest ? onePush : noForce, forceOn(dropped))
                << "after \"" << chunk.bytes << "\"";
        }
        stepWorld(1);
    }
}

TEST_F(ForceCommandsTest, TwoPushesBeforeOneStepAddUpAndTheStepClearsThem)
{
    sendChunk("E");
    sendChunk("f");
    sendChunk("f");
    EXPECT_EQ(onePush * 2, forceOn(1));
    EXPECT_EQ(noForce, torqueOn(1)) << "pushed at its centre";
    stepWorld(1);
    EXPECT_EQ(noForce, forceOn(1));
}

TEST_F(ForceCommandsTest, PushWakesTheSleepingNewestBoxAndItRises)
{
    sendChunk("E");
    for (int steps = 0; awake(1) && steps < 60 * 20; steps++)
        stepWorld(1);
    ASSERT_FALSE(awake(1));
    btScalar resting = heightOf(1);
    sendChunk("f");
    EXPECT_TRUE(awake(1));
    stepWorld(10);
    EXPECT_GT(heightOf(1), resting + 2);
}

TEST_F(ForceCommandsTest, PushActsOnTheBoxDroppedLastOnly)
{
    for (int i = 0; i < 3; i++) {
        sendChunk("E");
        stepWorld(30);  // apart, so that each falls on its own
    }
    sendChunk("f");
    EXPECT_EQ(noForce, forceOn(1));
    EXPECT_EQ(noForce, forceOn(2));
    EXPECT_EQ(onePush, forceOn(3));
}
