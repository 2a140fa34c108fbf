#pragma once

#include "physics_world.h"
#include "scene_routines.h"
#include "socket_cell.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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
};

// The client thread that the test links on one end of a socket pair, the test as its
// client on the other. What the test reads of the world it reads under worldMutex.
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

    // Sends bytes in one write and waits for all of them to come back, which they do
    // once the chunk's command has run.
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
