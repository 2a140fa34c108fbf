#pragma once

#include <btBulletDynamicsCommon.h>
#include <mutex>

// The one rigid-body world of a physics scene server, its four parts and the list of
// every shape made for a body, in the order of creation; null until createWorld. Nothing
// of them is freed at exit, so a thread that still uses them while another ends the
// process finds them whole.
extern btDefaultCollisionConfiguration* collisionConfiguration;
extern btCollisionDispatcher* collisionDispatcher;
extern btDbvtBroadphase* dbvtBroadphase;
extern btSequentialImpulseConstraintSolver* constraintSolver;
extern btDiscreteDynamicsWorld* dynamicsWorld;
extern btAlignedObjectArray<btCollisionShape*>* collisionShapes;

// Held around every use of the world, its bodies and collisionShapes once the client
// thread runs: each step, each frame drawn, each box dropped or pushed.
extern std::mutex worldMutex;

// Every physics scene server steps its world and draws a frame once a tick.
const int frameMilliseconds = 17;

// Builds the world with gravity (0, -10, 0), no bodies and an empty collisionShapes.
void createWorld();

// The step of one tick: 1/60 s of the world, whatever the clock says, under worldMutex.
void stepWorld();

// Appends shape to collisionShapes and adds a body of that shape and mass to the world,
// starting at start with a motion state of its own. A mass of 0 makes the body static.
btRigidBody* addBody(btCollisionShape* shape, btScalar mass, const btTransform& start);

// Deletes every body with its motion state, every shape, then the world, its parts and
// collisionShapes. It must be the last use of the world; the servers never call it.
void destroyWorld();
