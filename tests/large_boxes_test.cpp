/*
 * Tests the large-box world from dropLargeBox: a static sleeping ground whose top is at y -6, and
 * one box of edge 2 started awake and unrotated at (0, 5, 0). The box falls, lands flat and sleeps
 * with its centre at -5, the ground top plus its half edge of 1.
 */
#include "large_boxes.h"
#include "world_fixtures.h"

#include <gtest/gtest.h>

namespace {

using LargeBoxesTest = WorldTest;

}  // namespace

TEST_F(LargeBoxesTest, GroundIsAStaticSleepingBoxWhoseTopIsSixBelowTheOrigin)
{
    expectGroundWithTopAt(-6);
}

TEST_F(LargeBoxesTest, BoxOfEdgeTwoStartsAwakeAndUnrotatedAboveTheOrigin)
{
    btRigidBody* box = dropLargeBox();
    ASSERT_EQ(2, dynamicsWorld->getNumCollisionObjects());
    // The box is the second collision object, right after the ground.
    EXPECT_EQ(box, dynamicsWorld->getCollisionObjectArray()[1]);
    EXPECT_EQ(collisionShapes->at(1), box->getCollisionShape());
    expectAwakeBox(box, 1);
    EXPECT_NEAR(2 / 3.0, box->getLocalInertia().y(), 1e-6);  // m (b² + c²) / 3 with b = c = 1
    btTransform pose = poseOf(box);
    EXPECT_EQ(btVector3(0, 5, 0), pose.getOrigin());
    EXPECT_EQ(btQuaternion::getIdentity(), pose.getRotation());
}

TEST_F(LargeBoxesTest, DroppedBoxComesToRestOnTheGroundWithItsCentreAtMinusFive)
{
    btRigidBody* box = dropLargeBox();
    int steps = stepUntilAsleep(box);
    EXPECT_FALSE(box->isActive()) << "still awake after " << steps << " steps";
    // More than 60 steps shows it fell before sleeping.
    EXPECT_GT(steps, 60) << "fell asleep before it landed";
    btTransform pose = poseOf(box);
    EXPECT_NEAR(-5, pose.getOrigin().y(), 0.05);
    EXPECT_NEAR(0, pose.getOrigin().x(), 0.05);
    EXPECT_NEAR(0, pose.getRotation().getAngle(), 0.01) << "landed flat, not turned";
}
