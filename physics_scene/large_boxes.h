#pragma once

#include <btBulletDynamicsCommon.h>

// Drops one unrotated box of edge 2 from (0, 5, 0) into the world and returns its body;
// called with worldMutex held.
btRigidBody* dropLargeBox();
