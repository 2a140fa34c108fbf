// morvane: shape scene server on port 8000. A lit scene of five objects; every chunk from
// its one client switches the rotation of the scene on or off.

#include "console.h"
#include "reshape_window.h"
#include "scene_window.h"
#include "scene.h"
#include "tcp_echo.h"
#include "tcp_listener.h"

#include <GL/glut.h>


static void idleRedraw()
{
    glutPostRedisplay();
}

// Any chunk, whatever its bytes. The client thread is the only writer after start-up.
static void toggleRotation(const char*, int)
{
    rotating = !rotating;
}

static int clientThread(void* cell)
{
    return echoClient(cell, toggleRotation);
}

int main(int argc, char** argv)
{
    prepareConsole();
    printLine("program started");
    openSceneWindow(argc, argv);
    glutDisplayFunc(displayScene);
    glutReshapeFunc(reshapeWindow);
    glutIdleFunc(idleRedraw);
    initScene();
    int listener = openTcpListener();
    // Only the first client is served: the main loop never returns.
    serveNextClient(listener, clientThread);
    glutMainLoop();
}
