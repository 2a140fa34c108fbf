/*
 * Tests the scene's rotation step and its display callback. The fixture draws into a frame buffer
 * of its own, with colour and depth render buffers the size of the test window, then reads the
 * pixels back and projects scene points to window coordinates to see what lies there. SetUp makes
 * the scene once per process, binds that frame buffer before reshaping, and resets the shared
 * rotating and rotationAngle globals so that each test starts still at angle zero. TearDown binds
 * the default frame buffer again. The two rotation tests use plain TEST and skip the fixture.
 */
#define GL_GLEXT_PROTOTYPES  // frame buffer objects, before any OpenGL header

#include "gl_window.h"
#include "reshape_window.h"
#include "scene.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// The scene as the display callback draws it, caught in a frame buffer of the test's
// own: what the window's back buffer holds after the callback's swap is not defined.
class SceneTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        // initScene runs only in the first test that gets this far; later tests reuse what it
        // made, since SetUp runs again for every test.
        static bool made = false;
        if (!made)
            initScene();
        made = true;
        // This is bound before reshapeWindow and displayScene so that their drawing, and the later
        // glReadPixels, go to this buffer and not to the window's.
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFramebuffer());
        reshapeWindow(testWindowWidth, testWindowHeight);
        // The rotation tests and FrameShowsTheAngleFromBeforeItsStep leave these globals changed,
        // so every fixture test starts from a still scene at zero.
        rotating = false;
        rotationAngle = 0;
    }

    void TearDown() override
    {
        // A skipped SetUp made no GL call, so there is no binding to undo.
        if (!IsSkipped())
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    static GLuint sceneFramebuffer()
    {
        // The buffer is made once, on the first call, at the fixed test window size, and the same
        // name is returned after that. Name 0 means it is not made yet, because 0 is the default
        // frame buffer and is never generated.
        static GLuint framebuffer = 0;
        if (framebuffer)
            return framebuffer;
        GLuint buffers[2];
        glGenRenderbuffers(2, buffers);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
        // Eight bits per channel with no alpha, matching the GL_RGB and GL_UNSIGNED_BYTE read in
        // drawnFrame.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, testWindowWidth, testWindowHeight);
        glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
        // The depth attachment lets depth testing hide the far sides of objects, as it would in
        // the window.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, testWindowWidth,
                              testWindowHeight);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  buffers[0]);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                  buffers[1]);
        return framebuffer;
    }

    // The last frame that the display callback drew.
    static std::vector<unsigned char> drawnFrame()
    {
        std::vector<unsigned char> rgb(3 * testWindowWidth * testWindowHeight);
        // Rows are packed with no padding to match the vector's 3 * width bytes per row. With the
        // default alignment of 4, a width of 101 would pad each 303-byte row to 304 and overrun
        // the vector.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, testWindowWidth, testWindowHeight, GL_RGB, GL_UNSIGNED_BYTE,
                     rgb.data());
        return rgb;
    }

    // The colour at a point of the scene in the last frame, under its camera.
    static Pixel pixelShowing(double x, double y, double z)
    {
        int windowX, windowY;
        // The point is projected under the matrices that are current after displayScene.
        projectToWindow(x, y, z, windowX, windowY);
        Frame frame{testWindowWidth, testWindowHeight, drawnFrame()};
        return frame.at(windowX, windowY);
    }
};

}  // namespace

// The step is added in single precision, so 7200 steps from 0 end just short of 360 and do not
// wrap. Step 7201 passes 360 and sets the angle back to exactly 0.
TEST(SceneRotationTest, FullTurnTakes7201StepsAndStartsAgainAtZero)
{
    rotating = true;
    rotationAngle = 0;
    for (int step = 0; step < 7200; step++)
        advanceRotation();
    EXPECT_EQ(359.98563f, rotationAngle);  // single-precision sums
    advanceRotation();
    EXPECT_EQ(0.0f, rotationAngle);
}

TEST(SceneRotationTest, AngleStaysWhileTheRotationIsOff)
{
    rotating = false;
    rotationAngle = 12.5f;
    advanceRotation();
    EXPECT_EQ(12.5f, rotationAngle);
}

TEST_F(SceneTest, EachLitObjectShowsItsMaterialAtItsPlace)
{
    displayScene();
    Pixel cube = pixelShowing(0, 0, 0);
    Pixel sphere = pixelShowing(0, 1, 0);
    Pixel cylinder = pixelShowing(1.66, 0.37, 0.5);  // its side that faces the camera
    Pixel colorBox = pixelShowing(-2, 0, 0);
    EXPECT_GT(cube.blue, cube.red + 50) << "a blue cube at the origin";
    EXPECT_GT(sphere.red, sphere.blue + 50) << "an orange sphere above it";
    EXPECT_GT(cylinder.red, cylinder.blue + 50) << "a gold cylinder at x 1.5";
    // This only checks that the pixel at the box's centre is not pure white.
    EXPECT_LT(colorBox.red + colorBox.green + colorBox.blue, 3 * 255) << "a box at x -2";
}

// displayScene draws at the current angle and only then advances it. So the first frame after
// rotating is switched on must match the still frame at 30, while the angle has moved on to 30.05.
// Drawing at 60 must change the frame, which shows that the angle reaches the objects.
TEST_F(SceneTest, FrameShowsTheAngleFromBeforeItsStep)
{
    rotationAngle = 30;
    displayScene();
    std::vector<unsigned char> still = drawnFrame();

    rotating = true;
    displayScene();
    EXPECT_TRUE(still == drawnFrame()) << "the first frame after switching on has turned";
    EXPECT_EQ(30.05f, rotationAngle);

    rotationAngle = 60;
    displayScene();
    EXPECT_FALSE(still == drawnFrame()) << "the objects do not turn";
}
