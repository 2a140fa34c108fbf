#pragma once

#include <btBulletDynamicsCommon.h>
#include <mutex>

// The one rigid-body world of a physics scene server and its four parts; null until
// createWorld.
extern btDefaultCollisionConfiguration* collisionConfiguration;
extern btCollisionDispatcher* collisionDispatcher;
extern btDbvtBroadphase* dbvtBroadphase;
extern btSequentialImpulseConstraintSolver* constraintSolver;
extern btDiscreteDynamicsWorld* dynamicsWorld;

// Every shape made for a body, in the order of creation. Its own end frees only its
// storage, never a shape.
extern btAlignedObjectArray<btCollisionShape*> collisionShapes;

// Once the client thread runs, every use of the world, its bodies and collisionShapes
// holds this lock: each step, each frame drawn, each box dropped or pushed. At process
// exit it is taken for good before collisionShapes goes, whichever thread exits.
extern std::mutex worldMutex;

// Every physics scene server steps its world and draws a frame once a tick.
const int frameMilliseconds = 17;

// Builds the world with gravity (0, -10, 0) and no bodies.
void createWorld();

// The step of one tick: 1/60 s of the world, whatever the clock says, under worldMutex.
void stepWorld();

// Appends shape to collisionShapes and adds a body of that shape and mass to the world,
// starting at start with a motion state of its own. A mass of 0 makes the body static.
btRigidBody* addBody(btCollisionShape* shape, btScalar mass, const btTransform& start);

// Deletes every body with its motion state, every shape, then the world and its parts.
// It must be the last use of the world; the servers never call it.
void destroyWorld();
