#include "axes.h"
#include "gl_window.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

namespace {

// 20 pixels per unit around the origin, lit as the scenes light it.
class AxesTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        glViewport(0, 0, testWindowWidth, testWindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-16, 16, -12, 12, -20, 20);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }

    void TearDown() override { glDisable(GL_LIGHTING); }

    Pixel inkAt(const Frame& frame, float x, float y)
    {
        int windowX, windowY;
        projectToWindow(x, y, 0, windowX, windowY);
        return inkNear(frame, windowX, windowY);
    }
};

// Lit, a line is as bright as its normal faces the light, but keeps its hue: the
// channels that its colour lacks stay dark, the others at least at the ambient level.
void expectColour(Pixel expected, Pixel seen, const char* where)
{
    const int expectedChannels[] = {expected.red, expected.green, expected.blue};
    const int seenChannels[] = {seen.red, seen.green, seen.blue};
    for (int i = 0; i < 3; i++) {
        if (expectedChannels[i] == 0)
            EXPECT_LE(seenChannels[i], 2) << where << ", channel " << i;
        else
            EXPECT_GE(seenChannels[i], 49) << where << ", channel " << i;
    }
}

const Pixel red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

}  // namespace

TEST_F(AxesTest, DrawsRedXAndGreenYOneColourFromEndToEndOfTheirLength)
{
    Axes(10).draw();
    Frame frame = readBackBuffer();
    expectColour(red, inkAt(frame, 1, 0), "x near the origin");
    expectColour(red, inkAt(frame, 9.5f, 0), "x near its end");
    expectColour(white, inkAt(frame, 11, 0), "x past its end");
    expectColour(white, inkAt(frame, -5, 0), "x behind the origin");
    expectColour(green, inkAt(frame, 0, 1), "y near the origin");
    expectColour(green, inkAt(frame, 0, 9.5f), "y near its end");
    expectColour(white, inkAt(frame, 0, 11), "y past its end");
}

TEST_F(AxesTest, DrawsBlueZSeenFromTheSide)
{
    glRotatef(90, 0, 1, 0);  // z now runs to the right
    Axes(10).draw();
    Frame frame = readBackBuffer();
    glLoadIdentity();
    expectColour(blue, inkAt(frame, 5, 0), "z");
    expectColour(white, inkAt(frame, 11, 0), "z past its end");
}

TEST_F(AxesTest, LeavesColourMaterialOff)
{
    for (bool before : {false, true}) {
        before ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
        Axes(1).draw();
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
