// Times one world step and one displayScene of a physics scene server with 1 awake box and
// with 100 to 1,000 in steps of 100, in a real GLUT window, and sets them against the 17 ms
// tick. It links the server's own routines; each build of it is one server's make-up.

#include "physics_world.h"
#include "reshape_window.h"
#include "scene_window.h"
#include "scene_routines.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

static const int settlingTicks = 240;  // the boxes land, and the pose printing ends
static const int columnsPerSide = 10;  // boxes stand in 10 x 10 columns
static const btScalar boxGap = 0.5f;
static const double secondsPerCase = 0.3;
static const std::vector<int> boxCounts = {1, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000};

static int boxesInWorld = -1;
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

// A world of the server's ground and count of its boxes, kept awake, after they landed.
static void fillWorld(int count)
{
    if (boxesInWorld == count)
        return;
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
    for (int tick = 0; tick < settlingTicks; tick++) {
        stepWorld();
        drawFrame();
    }
    boxesInWorld = count;
}

// Keeps each case's time per iteration, in milliseconds, by its name.
class BudgetReporter : public benchmark::BenchmarkReporter {
public:
    std::map<std::string, double> milliseconds;

    bool ReportContext(const Context&) override { return true; }

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (!run.error_occurred)
                milliseconds[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
};

static void registerCase(const char* name, void (*work)(), int count)
{
    std::string caseName = std::string(name) + "/" + std::to_string(count);
    benchmark::RegisterBenchmark(caseName.c_str(),
                                 [work, count](benchmark::State& state) {
                                     fillWorld(count);
                                     for (auto _ : state)
                                         work();
                                 })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(secondsPerCase)
        ->UseRealTime();
}

static double timeOf(const BudgetReporter& reporter, const char* name, int count)
{
    auto found = reporter.milliseconds.find(std::string(name) + "/" + std::to_string(count));
    return found == reporter.milliseconds.end() ? NAN : found->second;
}

// The counts left out by --benchmark_filter have no row. The count named last is the
// largest that fits with every smaller count measured fitting too.
static void printTable(const BudgetReporter& reporter, const char* program)
{
    fprintf(table, "%s: one step and one frame against the %d ms tick (ms)\n", program,
            frameMilliseconds);
    fprintf(table, "%8s %8s %8s %8s %s\n", "boxes", "step", "frame", "sum", "fits");
    int largestFitting = 0;
    bool smallerFit = true;
    for (int count : boxCounts) {
        double step = timeOf(reporter, "step", count);
        double frame = timeOf(reporter, "frame", count);
        if (std::isnan(step) && std::isnan(frame))
            continue;
        bool fits = step + frame <= frameMilliseconds;
        smallerFit = smallerFit && fits;
        if (smallerFit)
            largestFitting = count;
        fprintf(table, "%8d %8.3f %8.3f %8.3f %s\n", count, step, frame, step + frame,
                fits ? "yes" : "no");
    }
    fprintf(table, "largest box count measured that fits the tick: %d\n", largestFitting);
}

int main(int argc, char** argv)
{
    table = fdopen(dup(STDOUT_FILENO), "w");
    if (!table || !freopen("/dev/null", "w", stdout)) {
        perror("frame_budget: standard output");
        return 1;
    }
    openSceneWindow(argc, argv);
    benchmark::Initialize(&argc, argv);
    initGraphics();
    reshapeWindow(windowWidth, windowHeight);
    for (int count : boxCounts) {
        registerCase("step", stepWorld, count);
        registerCase("frame", drawFrame, count);
    }
    BudgetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printTable(reporter, PROGRAM_NAME);
    fflush(table);  // a sanitized build's leak check may end the process before stdio does
    if (dynamicsWorld)
        destroyWorld();
    return 0;
}
