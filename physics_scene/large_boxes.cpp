// The bodies of tessaly1 and tessaly: a static ground box whose top is the plane y = -6,
// and unrotated boxes of edge 2 dropped from above it.

#include "large_boxes.h"

#include "physics_world.h"
#include "scene_routines.h"

static const btVector3 groundHalfExtents(50, 50, 50);
static const btVector3 groundOrigin(0, -56, 0);
static const btVector3 boxHalfExtents(1, 1, 1);
static const btScalar boxMass = 1;
static const btVector3 boxOrigin(0, 5, 0);

void createGround()
{
    btTransform groundTransform(btQuaternion::getIdentity(), groundOrigin);
    addBody(new btBoxShape(groundHalfExtents), 0, groundTransform);
}

btRigidBody* dropLargeBox()
{
    btTransform startTransform(btQuaternion::getIdentity(), boxOrigin);
    return addBody(new btBoxShape(boxHalfExtents), boxMass, startTransform);
}
