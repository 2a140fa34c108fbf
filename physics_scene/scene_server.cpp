// The start-up and frame timer of every physics scene server: a GLUT window on a Bullet
// world that comes alive when the one client that the server ever serves connects.

#include "console.h"
#include "physics_world.h"
#include "reshape_window.h"
#include "scene_routines.h"
#include "tcp_listener.h"

#include <GL/freeglut.h>
#include <condition_variable>
#include <cstdlib>
#include <thread>
#include <unistd.h>

static const int windowWidth = 640;
static const int windowHeight = 480;
static const int frameMilliseconds = 17;
static const btScalar stepSeconds = 1.0f / 60;
static const int maxSubSteps = 10;

// GLUT and OpenGL tear themselves down at exit, and must not find the GLUT thread still
// running then: an exit from the client thread first stops it at its next tick, for good.
static std::thread::id glutThread;
static std::mutex stopping;
static std::condition_variable stopped;
static bool exiting = false;
static bool glutThreadStopped = false;

static void stopGlutThread()
{
    if (std::this_thread::get_id() == glutThread)
        return;  // the GLUT thread itself is ending the process: no tick will come
    std::unique_lock<std::mutex> lock(stopping);
    exiting = true;
    stopped.wait(lock, [] { return glutThreadStopped; });
}

static void stopHereIfExiting()
{
    std::unique_lock<std::mutex> lock(stopping);
    if (!exiting)
        return;
    glutThreadStopped = true;
    stopped.notify_all();
    lock.unlock();
    for (;;)
        pause();  // while the exit goes on around this thread
}

// One fixed step per tick, whatever the clock says: a late tick is not made up.
static void stepTimer(int value)
{
    stopHereIfExiting();
    glutPostRedisplay();
    glutTimerFunc(frameMilliseconds, stepTimer, value);
    std::lock_guard<std::mutex> lock(worldMutex);
    dynamicsWorld->stepSimulation(stepSeconds, maxSubSteps, stepSeconds);
}

int main(int argc, char** argv)
{
    unbufferOutput();
    glutInit(&argc, argv);
    glutThread = std::this_thread::get_id();
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("glDrawArray");
    glutDisplayFunc(displayScene);
    glutReshapeFunc(reshapeWindow);
    glutTimerFunc(frameMilliseconds, stepTimer, frameMilliseconds);
    initGraphics();
    createWorld();
    createGround();
    // Registered after GLUT and OpenGL have registered theirs, so that it runs before them.
    atexit(stopGlutThread);
    // GLUT runs no timer and draws no frame until the first client is in; the main
    // thread then gives itself to GLUT for good, so no later client is served.
    serveNextClient(openTcpListener(), clientThread);
    glutMainLoop();
}
