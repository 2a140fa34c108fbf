// tessaly1's client thread: a chunk beginning with E drops a box, one beginning with f
// pushes the box dropped last upward.

#include "large_boxes.h"
#include "physics_world.h"
#include "scene_routines.h"
#include "tcp_echo.h"

static btRigidBody* lastBody = nullptr;  // the newest box; null until the first E

static const char dropBox = 'E';
static const char pushBox = 'f';
static const btVector3 pushForce(0, 1500, 0);
static const btVector3 atCentre(0, 0, 0);  // no torque: the box rises without turning

void spawnBox()
{
    lastBody = dropLargeBox();
}

// Wakes the newest box, which may have fallen asleep, and adds the push to the force that
// the next step applies. Before the first box there is nothing to push.
static void pushLastBox()
{
    if (!lastBody)
        return;
    lastBody->activate(false);
    lastBody->applyForce(pushForce, atCentre);
}

// Only the first byte counts: one command per chunk, however many bytes follow.
static void runCommand(const char* chunk, int)
{
    if (chunk[0] != dropBox && chunk[0] != pushBox)
        return;
    std::lock_guard<std::mutex> lock(worldMutex);
    if (chunk[0] == dropBox)
        spawnBox();
    else
        pushLastBox();
}

int clientThread(void* cell)
{
    return echoClient(cell, runCommand);
}
