#pragma once

#include <gtest/gtest.h>

#include <vector>

// A test that draws into a real 640 by 480 GLUT window (double-buffered RGB with depth),
// made once per process; the test is skipped when there is no X display. Each test
// starts with the window's back buffer cleared to white and the identity on both
// matrices, the modelview one current; what a test changes in the rest of the state
// is undone after it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
};

struct Pixel {
    unsigned char red, green, blue;
    bool operator==(const Pixel& other) const
    {
        return red == other.red && green == other.green && blue == other.blue;
    }
};

const int windowWidth = 640;
const int windowHeight = 480;
const Pixel white = {255, 255, 255};

// Clears the back buffer to white and the depth buffer.
void clearWindow();

// The back buffer, row by row from the bottom.
std::vector<Pixel> readPixels();
Pixel pixelAt(int x, int y);

// How many pixels differ from the white background.
int drawnPixelCount();
