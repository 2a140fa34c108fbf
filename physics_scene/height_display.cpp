// The frames of tessaly1 and tessaly: every awake body, newest first, in a frame of its
// own that shows one unrotated box at the body's height on the vertical axis through the
// origin, seen from (20, 2, 20). The first body draws print the body's index and height.

#include "console.h"
#include "physics_world.h"
#include "scene_light.h"
#include "scene_routines.h"
#include "static_box.h"

#include <GL/freeglut.h>
#include <GL/glu.h>

int drawCount = 0;

static const int posePrintLimit = 200;

void initGraphics()
{
    initSceneLight();
}

static void drawBodyFrame(int index, btRigidBody* body)
{
    if (drawCount < posePrintLimit)
        drawCount++;  // stops at the limit, so it never overflows
    btTransform trans;
    body->getMotionState()->getWorldTransform(trans);
    float y = trans.getOrigin().y();
    if (drawCount < posePrintLimit)
        printLine("%i %f %i", index, y, static_cast<int>(body->isActive()));
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    gluLookAt(20, 2, 20, 0, 0, 0, 0, 1, 0);
    glPushMatrix();
    glTranslatef(0, y, 0);
    drawBox();
    glPopMatrix();
    glutSwapBuffers();
}

// With no awake body the window keeps the last frame swapped in.
void displayScene()
{
    // The whole walk holds the world, so that no body is half added or pushed while it reads.
    std::lock_guard<std::mutex> lock(worldMutex);
    btCollisionObjectArray& objects = dynamicsWorld->getCollisionObjectArray();
    for (int j = dynamicsWorld->getNumCollisionObjects() - 1; j >= 0; j--) {
        btRigidBody* body = btRigidBody::upcast(objects[j]);
        if (body && body->isActive())
            drawBodyFrame(j, body);
    }
}
