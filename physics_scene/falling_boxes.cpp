// tessaly2's bodies: a static ground box whose top is the plane y = 0, and boxes of edge 1
// dropped from above it, turned on the way.

#include "physics_world.h"
#include "scene_routines.h"

static const btVector3 groundHalfExtents(50, 50, 50);
static const btVector3 groundOrigin(0, -50, 0);
static const btVector3 boxHalfExtents(0.5f, 0.5f, 0.5f);
static const btScalar boxMass = 1;
static const btVector3 boxOrigin(0, 5, 0);
static const btVector3 boxTurnAxis(0, 0, 1);
static const btScalar boxTurnRadians = 0.8263158f;

void createGround()
{
    btBoxShape* groundShape = new btBoxShape(groundHalfExtents);
    btTransform groundTransform;
    groundTransform.setIdentity();
    groundTransform.setOrigin(groundOrigin);
    addBody(groundShape, 0, groundTransform);
}

void spawnBox()
{
    btTransform startTransform;
    startTransform.setIdentity();
    startTransform.setOrigin(boxOrigin);
    btQuaternion q;
    q.setRotation(boxTurnAxis, boxTurnRadians);
    startTransform.setRotation(q);
    addBody(new btBoxShape(boxHalfExtents), boxMass, startTransform);
}
