/*
 * Sets up the scene routines' graphics, world and ground in the test window for each test, and
 * records every frame they swap, so tests can check pixels at scene points and the poses one
 * display prints.
 */
#include "scene_window.h"

#include "physics_world.h"
#include "reshape_window.h"
#include "scene_routines.h"

#include <GL/freeglut.h>

Frame swappedFrame;
int swaps = 0;

// Calls to glutSwapBuffers from the linked code reach this definition instead of freeglut's, so
// the buffers are never swapped and each frame is read from the back buffer.
void glutSwapBuffers()
{
    swappedFrame = readBackBuffer();
    swaps++;
}

void SceneWindowTest::SetUp()
{
    WindowTest::SetUp();
    // A skipped test has no window, so nothing of the scene is set up.
    if (IsSkipped())
        return;
    initGraphics();
    reshapeWindow(testWindowWidth, testWindowHeight);
    createWorld();
    createGround();
    drawCount = 0;
    swaps = 0;
}

void SceneWindowTest::TearDown()
{
    if (dynamicsWorld)
        destroyWorld();
}

std::string SceneWindowTest::displayedPoses()
{
    testing::internal::CaptureStdout();
    displayScene();
    return testing::internal::GetCapturedStdout();
}

Pixel SceneWindowTest::pixelAt(double x, double y, double z)
{
    int windowX, windowY;
    projectToWindow(x, y, z, windowX, windowY);
    return swappedFrame.at(windowX, windowY);
}

void expectHue(bool red, bool green, bool blue, Pixel seen, const char* where)
{
    const bool shown[] = {red, green, blue};
    const int channels[] = {seen.red, seen.green, seen.blue};
    for (int i = 0; i < 3; i++) {
        if (shown[i])
            EXPECT_GT(channels[i], 40) << where << ", channel " << i;
        else
            EXPECT_LE(channels[i], 2) << where << ", channel " << i;
    }
}
