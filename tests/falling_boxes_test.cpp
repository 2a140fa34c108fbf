/*
 * Tests the falling-box world built by WorldTest: a sleeping static ground at collision index 0,
 * and boxes added by spawnBox, each with its own shape, at a fixed pose above the origin. A
 * spawned box falls under gravity, lands on the floor at y 0 and goes to sleep.
 */
#include "world_fixtures.h"

#include <gtest/gtest.h>

namespace {

using FallingBoxesTest = WorldTest;

}  // namespace

TEST_F(FallingBoxesTest, GroundIsAStaticSleepingBoxWhoseTopIsTheFloor)
{
    expectGroundWithTopAt(0);
    // One step must not wake the ground, since it is static.
    stepTicks(1);
    EXPECT_FALSE(body(0)->isActive());
}

TEST_F(FallingBoxesTest, EachSpawnAddsOneBodyAndItsShapeInOrder)
{
    const int spawns = 4;
    for (int k = 1; k <= spawns; k++) {
        spawnBox();
        // k + 1 because the ground counts as the first object and first shape.
        ASSERT_EQ(k + 1, dynamicsWorld->getNumCollisionObjects());
        ASSERT_EQ(k + 1, collisionShapes->size());
    }
    // Shape i belongs to collision object i, the ground at index 0 included.
    for (int i = 0; i <= spawns; i++)
        EXPECT_EQ(collisionShapes->at(i), body(i)->getCollisionShape()) << "index " << i;
    for (int i = 1; i <= spawns; i++)
        EXPECT_NE(collisionShapes->at(i), collisionShapes->at(i - 1));
}

TEST_F(FallingBoxesTest, BoxStartsAwakeAboveTheOriginTurnedAboutZ)
{
    spawnBox();
    btRigidBody* box = body(1);
    expectAwakeBox(box, 0.5);
    EXPECT_EQ(btVector3(0, -10, 0), box->getGravity());
    EXPECT_NEAR(1 / 6.0, box->getLocalInertia().y(), 1e-6);  // m (b² + c²) / 3 with b = c = 0.5

    btTransform pose = poseOf(box);
    EXPECT_EQ(btVector3(0, 5, 0), pose.getOrigin());
    btQuaternion rotation = pose.getRotation();
    EXPECT_NEAR(0.8263158, rotation.getAngle(), 1e-6);
    EXPECT_NEAR(1, rotation.getAxis().z(), 1e-6);
    EXPECT_EQ(0.5, box->getFriction());
    EXPECT_EQ(0, box->getRestitution());
}

TEST_F(FallingBoxesTest, DroppedBoxComesToRestOnTheGroundAndFallsAsleep)
{
    spawnBox();
    btRigidBody* box = body(1);
    int steps = stepUntilAsleep(box);
    EXPECT_FALSE(box->isActive()) << "still awake after " << steps << " steps";
    // From y 5 the fall takes time; asleep within 60 steps would mean it slept in the air.
    EXPECT_GT(steps, 60) << "fell asleep before it landed";
    // Resting centre 0.5 is the floor at 0 plus half the box's edge.
    EXPECT_NEAR(0.5, poseOf(box).getOrigin().y(), 0.05);
}

TEST_F(FallingBoxesTest, BoxesSpawnedTogetherStartAtTheSamePose)
{
    spawnBox();
    stepTicks(30);
    spawnBox();
    btTransform first = poseOf(body(1)), second = poseOf(body(2));
    // After 30 ticks the first has fallen while the second appears at (0, 5, 0), so the spawn pose
    // does not follow earlier boxes.
    EXPECT_LT(first.getOrigin().y(), 5);
    EXPECT_EQ(btVector3(0, 5, 0), second.getOrigin());
    EXPECT_NEAR(0.8263158, second.getRotation().getAngle(), 1e-6);
}
