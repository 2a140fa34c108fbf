/*
 * Sets the scene windows' fixed OpenGL state once; it needs a current context, so it runs after
 * the window opens.
 */
#include "scene_light.h"

#include <GL/gl.h>

void initSceneLight()
{
    glClearColor(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
}
