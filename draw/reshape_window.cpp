#include "reshape_window.h"

#include <GL/gl.h>
#include <GL/glu.h>

static const double fieldOfViewDegrees = 30;
static const double nearPlane = 0.1;
static const double farPlane = 200;

void reshapeWindow(int width, int height)
{
    if (height == 0)
        height = 1;  // a window shrunk to no height has no aspect to divide by
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(fieldOfViewDegrees, static_cast<double>(width) / height, nearPlane, farPlane);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
