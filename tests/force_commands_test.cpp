/*
 * Tests how the client thread's echoed chunks act on the world: going by the chunk table, a first
 * byte 'E' drops a box, 'f' pushes the newest box by (0, 1500, 0) at its centre, and any other
 * byte does nothing. Every helper takes worldMutex because the client thread changes the world
 * while the test reads it. A force lasts only until the next step, so tests check it between a
 * chunk and stepTicks.
 */
#include "world_fixtures.h"

#include <gtest/gtest.h>

namespace {

const btVector3 noForce(0, 0, 0);
const btVector3 onePush(0, 1500, 0);

// tessaly1's client thread, with the newest box's force, torque and height at hand.
class ForceCommandsTest : public ClientThreadTest {
protected:
    // The echo is awaited before returning, so the chunk has been handled when the test looks at
    // the world.
    void sendChunk(const std::string& chunk) { ASSERT_EQ(chunk, echoOf(client, chunk)); }

    btRigidBody* newest()
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        // The newest body is the last collision object; with no box dropped this is the ground at
        // index 0.
        return body(dynamicsWorld->getNumCollisionObjects() - 1);
    }

    bool awake(int number)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return body(number)->isActive();
    }

    btVector3 forceOn(int number)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return body(number)->getTotalForce();
    }

    btVector3 torqueOn(int number)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return body(number)->getTotalTorque();
    }

    btScalar heightOf(int number)
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return poseOf(body(number)).getOrigin().y();
    }
};

// What one chunk is expected to do: how many boxes it drops and whether the newest box then
// carries onePush.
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
        // Box numbers start at 1 after the ground, so dropped is also the newest box's index.
        if (dropped > 0) {
            EXPECT_EQ(chunk.pushesNewest ? onePush : noForce, forceOn(dropped))
                << "after \"" << chunk.bytes << "\"";
        }
        stepTicks(1);
    }
}

TEST_F(ForceCommandsTest, TwoPushesBeforeOneStepAddUpAndTheStepClearsThem)
{
    sendChunk("E");
    sendChunk("f");
    sendChunk("f");
    // Pushes add up before a step: 1500 + 1500 gives 3000 on y.
    EXPECT_EQ(onePush * 2, forceOn(1));
    EXPECT_EQ(noForce, torqueOn(1)) << "pushed at its centre";
    stepTicks(1);
    EXPECT_EQ(noForce, forceOn(1));
}

TEST_F(ForceCommandsTest, PushWakesTheSleepingNewestBoxAndItRises)
{
    sendChunk("E");
    stepUntilAsleep(newest());
    ASSERT_FALSE(awake(1));
    // The resting height is taken while asleep, so the rise afterwards can only come from the
    // push.
    btScalar resting = heightOf(1);
    sendChunk("f");
    EXPECT_TRUE(awake(1));
    stepTicks(10);
    // Within 10 ticks the push must lift the box more than 2 above where it rested.
    EXPECT_GT(heightOf(1), resting + 2);
}

TEST_F(ForceCommandsTest, PushActsOnTheBoxDroppedLastOnly)
{
    for (int i = 0; i < 3; i++) {
        sendChunk("E");
        stepTicks(30);  // apart, so that each falls on its own
    }
    sendChunk("f");
    EXPECT_EQ(noForce, forceOn(1));
    EXPECT_EQ(noForce, forceOn(2));
    EXPECT_EQ(onePush, forceOn(3));
}
