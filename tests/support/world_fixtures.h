#pragma once

#include "clients.h"
#include "physics_world.h"
#include "scene_routines.h"
#include "socket_cell.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// Ticks of the frame timer: a step of the world each, under worldMutex.
inline void stepTicks(int ticks)
{
    for (int i = 0; i < ticks; i++)
        stepWorld();
}

// Steps until the body falls asleep, or 20 seconds of the scene have passed; the steps
// taken.
inline int stepUntilAsleep(btRigidBody* body)
{
    auto awake = [body] {
        std::lock_guard<std::mutex> lock(worldMutex);
        return body->isActive();
    };
    int steps = 0;
    for (; awake() && steps < 60 * 20; steps++)
        stepWorld();
    return steps;
}

// The world with the ground of the routines that the test links, built for each test.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        createWorld();
        createGround();
    }

    void TearDown() override { destroyWorld(); }

    // The world's object at index as a rigid body: 0 is the ground, then the boxes.
    static btRigidBody* body(int index)
    {
        return btRigidBody::upcast(dynamicsWorld->getCollisionObjectArray()[index]);
    }

    static btTransform poseOf(btRigidBody* body)
    {
        btTransform pose;
        body->getMotionState()->getWorldTransform(pose);
        return pose;
    }

    // The ground, alone in the world so far: static and asleep, the first shape, a box of
    // half-extents 50 whose top is the plane y = top.
    static void expectGroundWithTopAt(btScalar top)
    {
        ASSERT_EQ(1, dynamicsWorld->getNumCollisionObjects());
        ASSERT_EQ(1, collisionShapes->size());
        btRigidBody* ground = body(0);
        EXPECT_EQ(collisionShapes->at(0), ground->getCollisionShape());
        EXPECT_TRUE(ground->isStaticObject());
        EXPECT_FALSE(ground->isActive());
        EXPECT_EQ(btVector3(0, top - 50, 0), poseOf(ground).getOrigin());
        btVector3 low, high;
        ground->getCollisionShape()->getAabb(poseOf(ground), low, high);
        EXPECT_NEAR(top, high.y(), 1e-5);
        EXPECT_NEAR(50, high.x(), 1e-5);
        EXPECT_NEAR(top - 100, low.y(), 1e-5);
    }

    // An awake box body of mass 1 and the given half-extent on every axis.
    static void expectAwakeBox(btRigidBody* box, btScalar halfExtent)
    {
        EXPECT_TRUE(box->isActive());
        EXPECT_EQ(1, box->getInvMass());
        btVector3 halfExtents =
            static_cast<btBoxShape*>(box->getCollisionShape())->getHalfExtentsWithMargin();
        for (int axis = 0; axis < 3; axis++)
            EXPECT_NEAR(halfExtent, halfExtents[axis], 1e-6) << "axis " << axis;
    }
};

// The client thread that the test links on one end of a socket pair, the test as its
// client on the other. An echo comes once its chunk's command has run; what the test
// reads of the world it reads under worldMutex.
class ClientThreadTest : public WorldTest {
protected:
    void SetUp() override
    {
        WorldTest::SetUp();
        int ends[2];
        ASSERT_EQ(0, socketpair(AF_UNIX, SOCK_STREAM, 0, ends));
        client = ends[0];
        serving = std::thread(clientThread, newSocketCell(ends[1]));
    }

    void TearDown() override
    {
        close(client);
        serving.join();
        WorldTest::TearDown();
    }

    int boxes()
    {
        std::lock_guard<std::mutex> lock(worldMutex);
        return dynamicsWorld->getNumCollisionObjects() - 1;
    }

    int client = -1;
    std::thread serving;
};
