#include "physics_world.h"

#include <type_traits>

btDefaultCollisionConfiguration* collisionConfiguration = nullptr;
btCollisionDispatcher* collisionDispatcher = nullptr;
btDbvtBroadphase* dbvtBroadphase = nullptr;
btSequentialImpulseConstraintSolver* constraintSolver = nullptr;
btDiscreteDynamicsWorld* dynamicsWorld = nullptr;
btAlignedObjectArray<btCollisionShape*>* collisionShapes = nullptr;
std::mutex worldMutex;

// The exit runs no destructor of the lock, so a thread that holds it or waits for it
// while another thread ends the process meets a lock that is still whole.
static_assert(std::is_trivially_destructible_v<std::mutex>,
              "worldMutex must outlive the exit of the process");

static const btVector3 gravity(0, -10, 0);
static const btScalar stepSeconds = 1.0f / 60;
static const int maxSubSteps = 10;

void createWorld()
{
    collisionConfiguration = new btDefaultCollisionConfiguration();
    collisionDispatcher = new btCollisionDispatcher(collisionConfiguration);
    dbvtBroadphase = new btDbvtBroadphase();
    constraintSolver = new btSequentialImpulseConstraintSolver();
    dynamicsWorld = new btDiscreteDynamicsWorld(collisionDispatcher, dbvtBroadphase,
                                                constraintSolver, collisionConfiguration);
    dynamicsWorld->setGravity(gravity);
    collisionShapes = new btAlignedObjectArray<btCollisionShape*>();
}

void stepWorld()
{
    std::lock_guard<std::mutex> lock(worldMutex);
    dynamicsWorld->stepSimulation(stepSeconds, maxSubSteps, stepSeconds);
}

btRigidBody* addBody(btCollisionShape* shape, btScalar mass, const btTransform& start)
{
    collisionShapes->push_back(shape);
    btVector3 localInertia(0, 0, 0);
    // The body is dynamic if and only if its mass is not zero.
    if (mass != 0)
        shape->calculateLocalInertia(mass, localInertia);
    btDefaultMotionState* motionState = new btDefaultMotionState(start);
    btRigidBody::btRigidBodyConstructionInfo rbInfo(mass, motionState, shape, localInertia);
    btRigidBody* body = new btRigidBody(rbInfo);
    dynamicsWorld->addRigidBody(body);
    return body;
}

void destroyWorld()
{
    // Each pass takes the object that is last at that moment.
    for (int i = dynamicsWorld->getNumCollisionObjects() - 1; i >= 0; i--) {
        btCollisionObject* object = dynamicsWorld->getCollisionObjectArray()[i];
        btRigidBody* body = btRigidBody::upcast(object);
        if (body && body->getMotionState())
            delete body->getMotionState();
        dynamicsWorld->removeCollisionObject(object);
        delete object;
    }
    for (int i = 0; i < collisionShapes->size(); i++) {
        btCollisionShape* shape = collisionShapes->at(i);
        collisionShapes->at(i) = nullptr;
        delete shape;
    }
    delete dynamicsWorld;
    delete constraintSolver;
    delete dbvtBroadphase;
    delete collisionDispatcher;
    delete collisionConfiguration;
    delete collisionShapes;
}
