/*
 * These tests draw the scene in a window fixture and check both the pose text each frame prints
 * and the pixels of the swapped frame. Bodies are added with spawnBox or addBody, and hues are
 * checked at points of the scene projected into the window.
 */
#include "scene_window.h"
#include "world_fixtures.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <cmath>
#include <regex>

namespace {

class SceneDisplayTest : public SceneWindowTest {
protected:
    // The drawn pixel nearest to a point of the scene that a line passes.
    Pixel lineAt(double x, double y, double z)
    {
        int windowX, windowY;
        projectToWindow(x, y, z, windowX, windowY);
        // Lines are thin, so the nearest inked pixel is taken rather than the projected pixel
        // itself.
        return inkNear(swappedFrame, windowX, windowY);
    }
};

// The second line is the body's origin; the unturned case shows the first line for a body with no
// turn.
const char* const startPose = "0.826316, 0.000000, 0.000000, 1.000000\n"
                              "0.000000, 5.000000, 0.000000\n";

}  // namespace

TEST_F(SceneDisplayTest, BeforeAnyBoxShowsOnlyTheAxesOnWhiteAndPrintsNothing)
{
    EXPECT_EQ("", displayedPoses());
    // The fixture has already shown one frame.
    EXPECT_EQ(1, swaps);
    expectHue(true, false, false, lineAt(5, 0, 0), "x axis");
    expectHue(false, true, false, lineAt(0, 5, 0), "y axis");
    expectHue(false, false, true, lineAt(0, 0, 5), "z axis");
    Pixel corner = swappedFrame.at(5, 5);  // where the ground would show if it were drawn
    // A sum of 765 means pure white, so no ground is drawn there.
    EXPECT_EQ(3 * 255, corner.red + corner.green + corner.blue);
}

TEST_F(SceneDisplayTest, DrawsABoxWithItsFaceColoursWhereItIsAndPrintsItsPose)
{
    spawnBox();
    EXPECT_EQ(startPose, displayedPoses());
    // From (15, 5, 15) the box at (0, 5, 0), turned 47 degrees about z, shows its +Z face
    // (blue), its +X face (red) and its -Y face (magenta).
    const double turn = 0.8263158 * 57.32484 * std::acos(-1.0) / 180, half = 0.5;
    expectHue(false, false, true, pixelAt(0, 5, half), "+Z face");
    expectHue(true, false, false,
              pixelAt(half * std::cos(turn), 5 + half * std::sin(turn), 0), "+X face");
    expectHue(true, false, true,
              pixelAt(half * std::sin(turn), 5 - half * std::cos(turn), 0), "-Y face");
    // Below the box the background must stay white.
    expectHue(true, true, true, pixelAt(0, 3, 0), "below the box");
}

TEST_F(SceneDisplayTest, PrintsTheNewestBodyFirstAndAnUnturnedOneWithAxisX)
{
    btTransform unturned;
    unturned.setIdentity();
    unturned.setOrigin(btVector3(1, 2, 3));
    // This body is added before the spawned box, so its pose is printed after the box's.
    addBody(new btBoxShape(btVector3(1, 1, 1)), 1, unturned);
    spawnBox();
    EXPECT_EQ(std::string(startPose) + "0.000000, 1.000000, 0.000000, 0.000000\n"
                                       "1.000000, 2.000000, 3.000000\n",
              displayedPoses());
}

TEST_F(SceneDisplayTest, SleepingBoxIsNeitherDrawnNorPrinted)
{
    spawnBox();
    btCollisionObject* box = dynamicsWorld->getCollisionObjectArray()[1];
    stepUntilAsleep(btRigidBody::upcast(box));
    ASSERT_FALSE(box->isActive());
    EXPECT_EQ("", displayedPoses());
    // The resting box leaves only background where it lies.
    expectHue(true, true, true, pixelAt(0, 0.5, 0), "where the box rests");
}

TEST_F(SceneDisplayTest, OnlyTheFirst149BodyDrawsPrintTheirPose)
{
    spawnBox();
    spawnBox();
    std::string printed;
    // 80 frames of two body draws give 160 draws, already past 149, and the third box adds more.
    // Exactly 149 pose pairs must appear, so the count runs across frames.
    for (int frame = 0; frame < 80; frame++)
        printed += displayedPoses();  // two body draws a frame
    spawnBox();
    printed += displayedPoses();
    const std::regex poseLines("(-?[0-9]+\\.[0-9]{6}, -?[0-9]+\\.[0-9]{6}, -?[0-9]+\\.[0-9]{6}, "
                               "-?[0-9]+\\.[0-9]{6}\n-?[0-9]+\\.[0-9]{6}, -?[0-9]+\\.[0-9]{6}, "
                               "-?[0-9]+\\.[0-9]{6}\n){149}");
    EXPECT_TRUE(std::regex_match(printed, poseLines)) << printed;
}
