/*
 * These tests check the world routines against Bullet through the shared globals dynamicsWorld,
 * collisionShapes, dbvtBroadphase, collisionDispatcher, constraintSolver and worldMutex. Each test
 * calls createWorld first and destroyWorld last. The final test routes Bullet's aligned
 * allocations through hooks that record each block's address, to show destroyWorld frees
 * everything the world took.
 */
#include "physics_world.h"
#include "scene_routines.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace {

// Bullet's aligned allocations, followed through its custom allocation hooks: the
// shapes, bodies, motion states, world and solver, and every block the world's parts
// take for themselves.
std::set<void*> liveBlocks;
// Every address freed through the hook; the destroy test checks expected objects against it.
std::set<void*> freedBlocks;

void* allocateBlock(size_t size, int alignment)
{
    void* block = nullptr;
    // Alignments below 16 are raised to 16, so a request aligned to 4 gets 16. When the allocation
    // fails, null is returned and nothing is recorded.
    if (posix_memalign(&block, alignment < 16 ? 16 : alignment, size) != 0)
        return nullptr;
    liveBlocks.insert(block);
    return block;
}

void freeBlock(void* block)
{
    // Null is ignored, so it is never recorded as freed.
    if (!block)
        return;
    liveBlocks.erase(block);
    freedBlocks.insert(block);
    free(block);
}

}  // namespace

TEST(PhysicsWorldTest, CreatesAnEmptyWorldWithGravityDownTheYAxis)
{
    createWorld();
    EXPECT_EQ(0, dynamicsWorld->getNumCollisionObjects());
    ASSERT_NE(nullptr, collisionShapes);
    EXPECT_EQ(0, collisionShapes->size());
    EXPECT_EQ(btVector3(0, -10, 0), dynamicsWorld->getGravity());
    EXPECT_EQ(dbvtBroadphase, dynamicsWorld->getBroadphase());
    EXPECT_EQ(collisionDispatcher, dynamicsWorld->getDispatcher());
    EXPECT_EQ(constraintSolver, dynamicsWorld->getConstraintSolver());
    destroyWorld();
}

TEST(PhysicsWorldTest, AddedBodyIsDynamicOnlyWithMass)
{
    createWorld();
    btTransform start;
    start.setIdentity();
    start.setOrigin(btVector3(1, 2, 3));
    // Kept to check that collisionShapes stores shapes in the order they were added.
    btBoxShape* staticShape = new btBoxShape(btVector3(1, 1, 1));
    btRigidBody* fixed = addBody(staticShape, 0, start);
    btRigidBody* moving = addBody(new btBoxShape(btVector3(1, 1, 1)), 2, start);

    ASSERT_EQ(2, collisionShapes->size());
    EXPECT_EQ(staticShape, collisionShapes->at(0));
    EXPECT_EQ(fixed, dynamicsWorld->getCollisionObjectArray()[0]);
    EXPECT_EQ(moving, dynamicsWorld->getCollisionObjectArray()[1]);
    EXPECT_TRUE(fixed->isStaticObject());
    EXPECT_EQ(btVector3(0, 0, 0), fixed->getLocalInertia());
    EXPECT_FALSE(moving->isStaticOrKinematicObject());
    // For a box with half extents 1 and mass 2 this is 2·(1+1)/3 ≈ 1.333; the static body of mass
    // 0 gets zero inertia.
    EXPECT_NEAR(2 * (1 + 1) / 3.0, moving->getLocalInertia().x(), 1e-5);  // m (b² + c²) / 3
    btTransform pose;
    moving->getMotionState()->getWorldTransform(pose);
    EXPECT_EQ(btVector3(1, 2, 3), pose.getOrigin());
    destroyWorld();
}

TEST(PhysicsWorldTest, StepWorldAdvancesTheWorldBySixtiethOfASecond)
{
    createWorld();
    btTransform start(btQuaternion::getIdentity(), btVector3(0, 5, 0));
    btRigidBody* box = addBody(new btBoxShape(btVector3(1, 1, 1)), 1, start);
    stepWorld();
    const double tick = 1.0 / 60;
    EXPECT_NEAR(-10 * tick, box->getLinearVelocity().y(), 1e-5);  // v = g t
    // The expected drop is the full g·t², about 0.00278, because the step moves the position with
    // the velocity it has already updated.
    EXPECT_NEAR(5 - 10 * tick * tick, box->getWorldTransform().getOrigin().y(), 1e-5);
    // try_lock succeeds only if stepWorld released worldMutex; the unlock leaves it free again.
    EXPECT_TRUE(worldMutex.try_lock());  // let go after the step
    worldMutex.unlock();
    destroyWorld();
}

TEST(PhysicsWorldTest, DestroyFreesEveryBodyMotionStateShapeAndPartOfTheWorld)
{
    const int boxes = 3;
    // Installed before createWorld so every block the world makes goes through the hooks, and
    // removed only after destroyWorld.
    btAlignedAllocSetCustomAligned(allocateBlock, freeBlock);
    createWorld();
    createGround();
    for (int i = 0; i < boxes; i++)
        spawnBox();
    // The world and solver, plus a body, motion state and shape for each collision object: 2 +
    // 3·(3 boxes + 1 more object) = 14.
    std::set<void*> expected = {dynamicsWorld, constraintSolver};
    for (int i = 0; i < dynamicsWorld->getNumCollisionObjects(); i++) {
        btRigidBody* body = btRigidBody::upcast(dynamicsWorld->getCollisionObjectArray()[i]);
        expected.insert(body);
        expected.insert(body->getMotionState());
        // Shapes are paired with bodies by index, relying on the order checked in the earlier
        // test.
        expected.insert(collisionShapes->at(i));
    }
    ASSERT_EQ(2 + 3 * (boxes + 1), static_cast<int>(expected.size()));
    // Taken before destroyWorld, because afterwards the list and its storage are gone.
    void* listStorage = &collisionShapes->at(0);

    destroyWorld();
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    for (void* object : expected)
        EXPECT_EQ(1u, freedBlocks.count(object)) << object;
    EXPECT_EQ(1u, freedBlocks.count(listStorage)) << "the storage of collisionShapes";
    // The configuration's pools, the dispatcher's manifolds and the broadphase's trees and
    // pair cache go with their owners: nothing the world took is left, the list included.
    EXPECT_TRUE(liveBlocks.empty()) << liveBlocks.size() << " blocks left";
}
