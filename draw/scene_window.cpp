/*
 * Starts GLUT and opens the scene window; glutInit must come before every other GLUT call.
 */
#include "scene_window.h"

#include <GL/freeglut.h>

void openSceneWindow(int& argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("glDrawArray");
}
