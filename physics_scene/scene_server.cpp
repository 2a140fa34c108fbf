// The start-up and frame timer of every physics scene server: a GLUT window on a Bullet
// world that comes alive when the one client that the server ever serves connects.

#include "console.h"
#include "physics_world.h"
#include "reshape_window.h"
#include "scene_window.h"
#include "scene_routines.h"
#include "tcp_listener.h"

#include <GL/freeglut.h>


// One fixed step per tick, whatever the clock says: a late tick is not made up.
static void stepTimer(int value)
{
    glutPostRedisplay();
    glutTimerFunc(frameMilliseconds, stepTimer, value);
    stepWorld();
}

int main(int argc, char** argv)
{
    prepareConsole();
    openSceneWindow(argc, argv);
    glutDisplayFunc(displayScene);
    glutReshapeFunc(reshapeWindow);
    glutTimerFunc(frameMilliseconds, stepTimer, frameMilliseconds);
    initGraphics();
    createWorld();
    createGround();
    // GLUT runs no timer and draws no frame until the first client is in; the main
    // thread then gives itself to GLUT for good, so no later client is served.
    serveNextClient(openTcpListener(), clientThread);
    glutMainLoop();
}
