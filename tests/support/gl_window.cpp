/*
 * Opens one GLUT window per process and reads back what is drawn in it: openTestWindow must
 * succeed first, since readBackBuffer and projectToWindow use the current GL context, and inkNear
 * searches a Frame from readBackBuffer around a point that projectToWindow placed.
 */
#include "gl_window.h"

#include <GL/freeglut.h>
#include <GL/glu.h>
#include <cstdlib>

Pixel Frame::at(int x, int y) const
{
    // Rows are packed at three bytes per pixel with no padding, so pixel (x, y) starts at byte
    // 3·(y·width + x); nothing is bounds-checked, so x and y must lie inside the frame.
    const unsigned char* pixel = &rgb[3 * (y * width + x)];
    return {pixel[0], pixel[1], pixel[2]};
}

bool openTestWindow()
{
    static bool opened = false;
    if (opened)
        return true;
    if (!getenv("DISPLAY"))
        return false;
    // Mesa then draws on this thread alone: the work of its rasterizer threads would be
    // hidden from the thread checker.
    setenv("LP_NUM_THREADS", "0", 0);
    int argc = 1;
    char name[] = "window_test";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(testWindowWidth, testWindowHeight);
    glutCreateWindow(name);
    opened = true;
    return true;
}

Frame readBackBuffer()
{
    Frame frame;
    frame.width = testWindowWidth;
    frame.height = testWindowHeight;
    frame.rgb.resize(3 * frame.width * frame.height);
    glFinish();
    glReadBuffer(GL_BACK);
    // With the default alignment of four, each row would be padded to a multiple of four bytes,
    // which at() does not allow for.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frame.width, frame.height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    return frame;
}

void projectToWindow(double x, double y, double z, int& windowX, int& windowY)
{
    double modelview[16], projection[16];
    int viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double windowXd, windowYd, depth;
    gluProject(x, y, z, modelview, projection, viewport, &windowXd, &windowYd, &depth);
    windowX = static_cast<int>(windowXd);
    windowY = static_cast<int>(windowYd);
}

Pixel inkNear(const Frame& frame, int x, int y)
{
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            Pixel pixel = frame.at(x + dx, y + dy);
            // A pixel counts as ink when any channel is below 255; the nine pixels are tried row
            // by row from (x-1, y-1), and the first drawn one in that order is returned.
            if (pixel.red + pixel.green + pixel.blue < 3 * 255)
                return pixel;
        }
    return {255, 255, 255};
}
