// tessaly2's frames: every awake body as a colour box at its pose, newest first, then the
// axes at the origin, seen from (15, 5, 15). The first body draws print their poses.

#include "axes.h"
#include "color_box.h"
#include "console.h"
#include "physics_world.h"
#include "scene_light.h"
#include "scene_routines.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

int drawCount = 0;

static ColorBox* colorBox = nullptr;  // the size of a dropped box
static Axes* axes = nullptr;

static const float boxHalfExtent = 0.5f;
static const float axisLength = 10;
static const int posePrintLimit = 150;
static const double degreesPerRadian = 57.32484f;  // 180 / 3.14, as the boxes have always turned

void initGraphics()
{
    initSceneLight();
    colorBox = new ColorBox(boxHalfExtent, boxHalfExtent, boxHalfExtent);
    axes = new Axes(axisLength);
}

static void drawBody(btRigidBody* body)
{
    if (drawCount < posePrintLimit)
        drawCount++;  // stops at the limit, so it never overflows
    btTransform trans;
    body->getMotionState()->getWorldTransform(trans);
    const btVector3& position = trans.getOrigin();
    btQuaternion rotation = trans.getRotation();
    btScalar angle = rotation.getAngle();
    btVector3 axis = rotation.getAxis();
    if (drawCount < posePrintLimit) {
        printLine("%f, %f, %f, %f", angle, axis.x(), axis.y(), axis.z());
        printLine("%f, %f, %f", position.x(), position.y(), position.z());
    }
    glPushMatrix();
    glTranslatef(position.x(), position.y(), position.z());
    glRotatef(angle * degreesPerRadian, axis.x(), axis.y(), axis.z());
    colorBox->draw();
    glPopMatrix();
}

void displayScene()
{
    // The whole frame holds the world, so that no body is half added while the walk reads it.
    std::lock_guard<std::mutex> lock(worldMutex);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(15, 5, 15, 0, 0, 0, 0, 1, 0);
    btCollisionObjectArray& objects = dynamicsWorld->getCollisionObjectArray();
    for (int i = dynamicsWorld->getNumCollisionObjects() - 1; i >= 0; i--) {
        btRigidBody* body = btRigidBody::upcast(objects[i]);
        if (body && body->isActive())
            drawBody(body);
    }
    glPushMatrix();
    axes->draw();
    glPopMatrix();
    glutSwapBuffers();
}
