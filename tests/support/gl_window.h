#pragma once

#include <gtest/gtest.h>

#include <vector>

// A pixel as read back from the frame buffer.
struct Pixel {
    int red, green, blue;
};

// An RGB frame read back from the window, bottom row first, as OpenGL counts rows.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    Pixel at(int x, int y) const;
};

constexpr int testWindowWidth = 640;
constexpr int testWindowHeight = 480;

// Opens the one double-buffered GLUT window of this process, 640 by 480 with a depth
// buffer, and makes its context current; false when there is no X display to open it on.
bool openTestWindow();

// What is drawn in the back buffer, before a swap.
Frame readBackBuffer();

// Where a point of the scene lands in the window under the current matrices.
void projectToWindow(double x, double y, double z, int& windowX, int& windowY);

// The drawn pixel nearest to (x, y) of the frame, whose background is white: a line one
// pixel wide that passes a point may be drawn in the row or column beside it. White
// when nothing is drawn there.
Pixel inkNear(const Frame& frame, int x, int y);

// A test that draws into the window; skipped when there is no X display.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!openTestWindow())
            GTEST_SKIP() << "needs an X display to open a window on; DISPLAY is unset";
    }
};
