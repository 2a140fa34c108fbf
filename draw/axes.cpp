/*
 * Draws three colored lines of one length from the origin in immediate-mode GL.
 */
#include "axes.h"

#include <GL/gl.h>

Axes::Axes(float length) : length(length)
{
}

void Axes::draw()
{
    // Color material lets glColor set the lines' color when lighting is on.
    glEnable(GL_COLOR_MATERIAL);
    glBegin(GL_LINES);
    glColor3f(1, 0, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(length, 0, 0);
    glColor3f(0, 1, 0);
    glVertex3f(0, 0, 0);
    glVertex3f(0, length, 0);
    glColor3f(0, 0, 1);
    glVertex3f(0, 0, 0);
    glVertex3f(0, 0, length);
    glEnd();
    glDisable(GL_COLOR_MATERIAL);
}
