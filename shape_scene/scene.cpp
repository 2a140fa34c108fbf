/*
 * Holds the shape scene's five objects and its rotation state. initScene sets the clear colour,
 * depth testing, normalising and light 0, and makes the objects once. Each displayScene then
 * places the light, draws four objects turned by rotationAngle and the axes unturned, and swaps
 * buffers. Only after that does it call advanceRotation, so a frame is drawn at the angle the
 * previous frame left.
 */
#include "scene.h"

#include "axes.h"
#include "color_box.h"
#include "shapes.h"

#include <GL/glut.h>

std::atomic<bool> rotating{false};
float rotationAngle = 0;

static Cylinder* cylinder;
static Cube* cube;
static ColorBox* colorBox;
static Sphere* sphere;
static Axes* axes;

// At 0.05 degree per frame, a full turn takes 7200 drawn frames.
static const float angleStep = 0.05f;  // degrees per drawn frame
static const float fullTurn = 360;

void initScene()
{
    const float lightAmb[] = {0, 0, 0, 1};
    const float lightDiff[] = {1, 1, 1, 1};
    const float lightSpec[] = {1, 1, 1, 1};
    glClearColor(1, 1, 1, 1);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    // Normals are rescaled to unit length after transformation, so the lighting does not depend on
    // any scale in the modelview matrix.
    glEnable(GL_NORMALIZE);
    glLightfv(GL_LIGHT0, GL_AMBIENT, lightAmb);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, lightDiff);
    glLightfv(GL_LIGHT0, GL_SPECULAR, lightSpec);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    cylinder = new Cylinder(0.5, 0.3, 1.0, 20, 15, 1, 2);
    colorBox = new ColorBox(0.25f, 0.5f, 0.5f);
    cube = new Cube(0.5, 4, 0);
    sphere = new Sphere(0.4, 5, 0);
    axes = new Axes(1.5f);
}

// Draws one object at its place, turned by the rotation angle about the given axis.
template <typename Drawable>
static void drawTurned(Drawable* object, float x, float y, float z, float axisX, float axisY,
                       float axisZ)
{
    // The push and pop keep one object's translate and rotate out of the next object's matrix.
    glPushMatrix();
    glTranslatef(x, y, z);
    glRotatef(rotationAngle, axisX, axisY, axisZ);
    object->draw();
    glPopMatrix();
}

void displayScene()
{
    // w = 0: a directional light shining from (1, 1, 1), fixed in the scene.
    const float lightPos[] = {1, 1, 1, 0};
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(3, 4, 5, 0, 0, 0, 0, 1, 0);
    // This call must follow gluLookAt, because the position is taken through the modelview matrix
    // in force at the time of the call.
    glLightfv(GL_LIGHT0, GL_POSITION, lightPos);
    // The cylinder turns about x and the other three objects about y. The axes are drawn outside
    // drawTurned, so they never turn.
    drawTurned(cylinder, 1.5f, 0, 0, 1, 0, 0);
    drawTurned(cube, 0, 0, 0, 0, 1, 0);
    drawTurned(colorBox, -2, 0, 0, 0, 1, 0);
    drawTurned(sphere, 0, 1, 0, 0, 1, 0);
    axes->draw();
    glutSwapBuffers();
    advanceRotation();
}

void advanceRotation()
{
    if (!rotating)
        return;
    rotationAngle += angleStep;
    // The check uses >=, so the angle stays within [0, 360). Any overshoot past 360 is dropped,
    // not carried into the next turn.
    if (rotationAngle >= fullTurn)
        rotationAngle = 0;
}
