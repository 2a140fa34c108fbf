// Times the ticks of a physics scene server, one world step and one displayScene each, in
// a real GLUT window, with more and more awake boxes until two counts in a row do not fit
// the 17 ms tick. It links the server's own routines; each build of it is one server's
// make-up.
//
//   frame_budget_PROGRAM STEP SECONDS
//
// Tries 1 box, then STEP, 2 STEP, 3 STEP... boxes (1, 2, 3... with a STEP of 1), and
// starts no new count after SECONDS.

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

// What a stretch of ticks took, in milliseconds.
struct Ticks {
    double step;   // median
    double frame;  // median
    double tick;   // median of step and frame together
    double tick95;  // 95th percentile of the same
};

static const int settlingTicks = 240;  // the boxes land
static const int stretchTicks = 60;  // a second of the server's ticks
// A count is judged on the median of its stretches' figures, so that one stretch that the
// machine slows does not decide it.
static const int stretches = 5;
static const int missesToStop = 2;  // counts in a row that do not fit end the search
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
    for (int i = 0; i < stretchTicks; i++) {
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

// Stretches until most of the count's stretches fit or most do not: the medians over
// them are then on that side of the tick, and more stretches would not move them across.
static std::vector<Ticks> timeStretches()
{
    std::vector<Ticks> measured;
    int fitting = 0;
    while (fitting <= stretches / 2 && int(measured.size()) - fitting <= stretches / 2) {
        measured.push_back(timeTicks());
        fitting += fits(measured.back());
    }
    return measured;
}

static double medianOf(const std::vector<Ticks>& measured, double Ticks::*figure)
{
    std::vector<double> values;
    for (const Ticks& ticks : measured)
        values.push_back(ticks.*figure);
    return quantile(values, 0.5);
}

// Prints the medians over the stretches and the range of their 95th percentile ticks;
// returns whether the medians fit.
static bool judgeCount(int count, const std::vector<Ticks>& measured)
{
    Ticks median = {medianOf(measured, &Ticks::step), medianOf(measured, &Ticks::frame),
                    medianOf(measured, &Ticks::tick), medianOf(measured, &Ticks::tick95)};
    auto byTick95 = [](const Ticks& a, const Ticks& b) { return a.tick95 < b.tick95; };
    auto range = std::minmax_element(measured.begin(), measured.end(), byTick95);
    fprintf(table, "%8d %8.3f %8.3f %8.3f %8.3f %7.3f-%-7.3f %9zu %s\n", count, median.step,
            median.frame, median.tick, median.tick95, range.first->tick95,
            range.second->tick95, measured.size(), fits(median) ? "yes" : "no");
    fflush(table);
    return fits(median);
}

// 1, then step, 2 step, 3 step...
static int nextCount(int count, int step)
{
    return count < step ? step : count + step;
}

// Up from 1 box until two counts in a row do not fit, or the time is up: one count that
// the machine slows does not end the search.
static void searchUpward(int step, Clock::time_point deadline)
{
    fprintf(table, "%s: ticks of one step and one frame against the %d ms tick (ms; medians "
            "over stretches of %d ticks)\n", PROGRAM_NAME, frameMilliseconds, stretchTicks);
    fprintf(table, "%8s %8s %8s %8s %8s %-15s %9s %s\n", "boxes", "step", "frame", "tick",
            "tick p95", "p95 range", "stretches", "fits");
    int largestFitting = 0, missesInARow = 0;
    int count = 1;
    for (; missesInARow < missesToStop && count <= largestCount && Clock::now() < deadline;
         count = nextCount(count, step)) {
        fillWorld(count);
        bool fitting = judgeCount(count, timeStretches());
        missesInARow = fitting ? 0 : missesInARow + 1;
        largestFitting = fitting ? count : largestFitting;
    }
    if (missesInARow < missesToStop)
        fprintf(table, "time is up before %d boxes\n", count);
    fprintf(table, "largest box count that fits: %d\n", largestFitting);
}

int main(int argc, char** argv)
{
    table = fdopen(dup(STDOUT_FILENO), "w");
    if (!table || !freopen("/dev/null", "w", stdout)) {
        perror("frame_budget: standard output");
        return 1;
    }
    openSceneWindow(argc, argv);
    int step = argc == 3 ? atoi(argv[1]) : 0;
    double seconds = argc == 3 ? atof(argv[2]) : 0;
    if (step <= 0 || seconds <= 0) {
        fprintf(stderr, "usage: frame_budget_%s STEP SECONDS\n", PROGRAM_NAME);
        return 2;
    }
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(seconds));
    initGraphics();
    reshapeWindow(windowWidth, windowHeight);
    searchUpward(step, deadline);
    fflush(table);  // a sanitized build's leak check may end the process before stdio does
    destroyWorld();
    return 0;
}
