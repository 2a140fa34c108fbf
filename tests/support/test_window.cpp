#include "test_window.h"

#include <GL/glut.h>
#include <algorithm>
#include <cstdlib>

// Mesa's software driver never frees a window's buffers and is unloaded before the
// leak check at exit, so its leaks cannot be told apart by name: a process that opens
// a window goes without that check.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

static bool windowOpen = false;

static void openWindow()
{
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow("test");
    windowOpen = true;
}

void WindowTest::SetUp()
{
    // GLUT ends the process when it cannot reach the display, so look first.
    if (!getenv("DISPLAY"))
        GTEST_SKIP() << "no DISPLAY: this test draws in a window on an X server";
    if (!windowOpen)
        openWindow();
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
    glViewport(0, 0, windowWidth, windowHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDrawBuffer(GL_BACK);
    glClearColor(1, 1, 1, 1);
    clearWindow();
}

void WindowTest::TearDown()
{
    if (IsSkipped())
        return;
    glPopClientAttrib();
    glPopAttrib();
}

void clearWindow()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<Pixel> readPixels()
{
    std::vector<Pixel> pixels(windowWidth * windowHeight);
    glFinish();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, windowWidth, windowHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Pixel pixelAt(int x, int y)
{
    return readPixels()[y * windowWidth + x];
}

int drawnPixelCount()
{
    std::vector<Pixel> pixels = readPixels();
    return std::count_if(pixels.begin(), pixels.end(), [](Pixel p) { return !(p == white); });
}
