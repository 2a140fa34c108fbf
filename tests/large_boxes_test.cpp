#include "large_boxes.h"
#include "world_fixtures.h"

#include <gtest/gtest.h>

namespace {

using LargeBoxesTest = WorldTest;

const btScalar step = 1.0f / 60;

}  // namespace

TEST_F(LargeBoxesTest, GroundIsAStaticSleepingBoxWhoseTopIsSixBelowTheOrigin)
{
    ASSERT_EQ(1, dynamicsWorld->getNumCollisionObjects());
    ASSERT_EQ(1, collisionShapes.size());
    btRigidBody* ground = body(0);
    EXPECT_EQ(collisionShapes[0], ground->getCollisionShape());
    EXPECT_TRUE(ground->isStaticObject());
    EXPECT_FALSE(ground->isActive());
    EXPECT_EQ(btVector3(0, -56, 0), poseOf(ground).getOrigin());
    btVector3 low, high;
    ground->getCollisionShape()->getAabb(poseOf(ground), low, high);
    EXPECT_NEAR(-6, high.y(), 1e-5);
    EXPECT_NEAR(50, high.x(), 1e-5);
    EXPECT_NEAR(-106, low.y(), 1e-5);
}

TEST_F(LargeBoxesTest, BoxOfEdgeTwoStartsAwakeAndUnrotatedAboveTheOrigin)
{
    btRigidBody* box = dropLargeBox();
    ASSERT_EQ(2, dynamicsWorld->getNumCollisionObjects());
    EXPECT_EQ(box, dynamicsWorld->getCollisionObjectArray()[1]);
    EXPECT_EQ(collisionShapes[1], box->getCollisionShape());
    EXPECT_TRUE(box->isActive());
    EXPECT_EQ(1, box->getInvMass());
    btBoxShape* shape = static_cast<btBoxShape*>(box->getCollisionShape());
    btVector3 halfExtents = shape->getHalfExtentsWithMargin();
    EXPECT_NEAR(1, halfExtents.x(), 1e-6);
    EXPECT_NEAR(1, halfExtents.y(), 1e-6);
    EXPECT_NEAR(1, halfExtents.z(), 1e-6);
    EXPECT_NEAR(2 / 3.0, box->getLocalInertia().y(), 1e-6);  // m (b² + c²) / 3 with b = c = 1
    btTransform pose = poseOf(box);
    EXPECT_EQ(btVector3(0, 5, 0), pose.getOrigin());
    EXPECT_EQ(btQuaternion::getIdentity(), pose.getRotation());
}

TEST_F(LargeBoxesTest, DroppedBoxComesToRestOnTheGroundWithItsCentreAtMinusFive)
{
    btRigidBody* box = dropLargeBox();
    int steps = 0;
    while (box->isActive() && steps < 60 * 20) {
        dynamicsWorld->stepSimulation(step, 10, step);
        steps++;
    }
    EXPECT_FALSE(box->isActive()) << "still awake after " << steps << " steps";
    EXPECT_GT(steps, 60) << "fell asleep before it landed";
    btTransform pose = poseOf(box);
    EXPECT_NEAR(-5, pose.getOrigin().y(), 0.05);
    EXPECT_NEAR(0, pose.getOrigin().x(), 0.05);
    EXPECT_NEAR(0, pose.getRotation().getAngle(), 0.01) << "landed flat, not turned";
}
