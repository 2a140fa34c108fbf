// Times the ticks of a physics scene server, one world step and one displayScene each, in
// a real GLUT window, with more and more awake boxes until a count does not fit the 17 ms
// tick. It links the server's own routines; each build of it is one server's make-up.
//
//   frame_budget_PROGRAM STEP
//
// Tries 1 box, then STEP, 2 STEP, 3 STEP... boxes (1, 2, 3... with a STEP of 1).

#include "physics_world.h"
#include "quantile.h"
#include "reshape_window.h"
#include "scene_window.h"
#include "scene_routines.h"

#include <GL/freeglut.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

using Clock = std::chrono::steady_clock;

// What the ticks of one box count took, in milliseconds.
struct Ticks {
    double step;   // median
    double frame;  // median
    double tick;   // median of step and frame together
    double tick95;  // 95th percentile of the same
};

static const int settlingTicks = 240;  // the boxes land
static const int measuredTicks = 200;
static const int columnsPerSide = 10;  // boxes stand in 10 x 10 columns
static const btScalar boxGap = 0.5f;
static const int largestCount = 100000;  // a search that finds no end stops here

static FILE* table = nullptr;  // the process's standard output; the poses go to /dev/null

static void drawFrame()
{
    displayScene();
    glFinish();  // the frame counts once it is rasterised, not when it is queued
}

// Column i % 100, layer i / 100, above the place where the server drops its boxes.
static void moveToColumn(btRigidBody* body, int i)
{
    btVector3 center;
    btScalar radius;
    body->getCollisionShape()->getBoundingSphere(center, radius);
    btScalar spacing = 2 * radius + boxGap;
    btScalar offset = (columnsPerSide - 1) * spacing / 2;
    btTransform place = body->getWorldTransform();
    place.getOrigin() += btVector3(i % columnsPerSide * spacing - offset,
                                   i / (columnsPerSide * columnsPerSide) * spacing,
                                   i / columnsPerSide % columnsPerSide * spacing - offset);
    body->setWorldTransform(place);
    body->getMotionState()->setWorldTransform(place);
}

// A new world of the server's ground and count of its boxes, kept awake, after they
// landed, and after the frames that print poses: no measured frame prints one.
static void fillWorld(int count)
{
    if (dynamicsWorld)
        destroyWorld();
    createWorld();
    createGround();
    for (int i = 0; i < count; i++) {
        spawnBox();
        int newest = dynamicsWorld->getNumCollisionObjects() - 1;
        btRigidBody* box = btRigidBody::upcast(dynamicsWorld->getCollisionObjectArray()[newest]);
        moveToColumn(box, i);
        box->setActivationState(DISABLE_DEACTIVATION);
    }
    for (int tick = 0; tick < settlingTicks; tick++)
        stepWorld();
    int drawnBefore;
    do {
        drawnBefore = drawCount;
        drawFrame();
    } while (drawCount != drawnBefore);
}

static double milliseconds(Clock::duration time)
{
    return std::chrono::duration<double, std::milli>(time).count();
}

// Each tick as the server spends it: a step, then a frame.
static Ticks timeTicks()
{
    std::vector<double> steps, frames, ticks;
    for (int i = 0; i < measuredTicks; i++) {
        auto start = Clock::now();
        stepWorld();
        auto stepped = Clock::now();
        drawFrame();
        auto drawn = Clock::now();
        steps.push_back(milliseconds(stepped - start));
        frames.push_back(milliseconds(drawn - stepped));
        ticks.push_back(milliseconds(drawn - start));
    }
    return {quantile(steps, 0.5), quantile(frames, 0.5), quantile(ticks, 0.5),
            quantile(ticks, 0.95)};
}

static bool fits(const Ticks& ticks)
{
    return ticks.tick <= frameMilliseconds && ticks.tick95 <= frameMilliseconds;
}

// 1, then step, 2 step, 3 step...
static int nextCount(int count, int step)
{
    return count < step ? step : count + step;
}

// Up from 1 box until a count does not fit; the one before it is the largest that does.
static void searchUpward(int step)
{
    fprintf(table, "%s: ticks of one step and one frame against the %d ms tick (ms, %d ticks)\n",
            PROGRAM_NAME, frameMilliseconds, measuredTicks);
    fprintf(table, "%8s %8s %8s %8s %8s %s\n", "boxes", "step", "frame", "tick", "tick p95",
            "fits");
    int largestFitting = 0;
    for (int count = 1; count <= largestCount; count = nextCount(count, step)) {
        fillWorld(count);
        Ticks ticks = timeTicks();
        fprintf(table, "%8d %8.3f %8.3f %8.3f %8.3f %s\n", count, ticks.step, ticks.frame,
                ticks.tick, ticks.tick95, fits(ticks) ? "yes" : "no");
        fflush(table);
        if (!fits(ticks))
            break;
        largestFitting = count;
    }
    fprintf(table, "largest box count whose median and 95th percentile tick fit: %d\n",
            largestFitting);
}

int main(int argc, char** argv)
{
    table = fdopen(dup(STDOUT_FILENO), "w");
    if (!table || !freopen("/dev/null", "w", stdout)) {
        perror("frame_budget: standard output");
        return 1;
    }
    openSceneWindow(argc, argv);
    int step = argc == 2 ? atoi(argv[1]) : 0;
    if (step <= 0) {
        fprintf(stderr, "usage: frame_budget_%s STEP\n", PROGRAM_NAME);
        return 2;
    }
    initGraphics();
    reshapeWindow(windowWidth, windowHeight);
    searchUpward(step);
    fflush(table);  // a sanitized build's leak check may end the process before stdio does
    destroyWorld();
    return 0;
}
