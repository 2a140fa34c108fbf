// The client thread that drops a box for each chunk beginning with E.

#include "physics_world.h"
#include "scene_routines.h"
#include "tcp_echo.h"

static const char dropBox = 'E';

// Only the first byte counts: one box per chunk, however many E it holds.
static void runCommand(const char* chunk, int)
{
    if (chunk[0] != dropBox)
        return;
    std::lock_guard<std::mutex> lock(worldMutex);
    spawnBox();
}

int clientThread(void* cell)
{
    return echoClient(cell, runCommand);
}
