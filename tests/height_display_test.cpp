/*
 * Tests displayedPoses through SceneWindowTest: for each awake body it draws one frame with the
 * box at the body's height on the vertical axis, unrotated, swaps buffers and prints one line with
 * the height to six decimals. Lines list bodies newest first, so the oldest body's frame is the
 * last drawn and stays on screen. Sleeping bodies are skipped, and once 199 body draws have
 * printed, further draws still swap but print nothing.
 */
#include "large_boxes.h"
#include "scene_window.h"
#include "world_fixtures.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <regex>

namespace {

class HeightDisplayTest : public SceneWindowTest {
protected:
    btRigidBody* addBox(const btVector3& origin, const btQuaternion& rotation)
    {
        // Half extents of 1 make a box of edge 2, between y 1 and 3 when its centre is at 2; mass
        // is 1.
        return addBody(new btBoxShape(btVector3(1, 1, 1)), 1, btTransform(rotation, origin));
    }
};

const btQuaternion unrotated = btQuaternion::getIdentity();

// White is where nothing was drawn.
bool isWhite(Pixel seen)
{
    return seen.red == 255 && seen.green == 255 && seen.blue == 255;
}

}  // namespace

TEST_F(HeightDisplayTest, WithNoAwakeBodyLeavesTheWindowAsItWas)
{
    // The buffer is cleared red first, so any drawing or clearing by displayedPoses would show at
    // the centre pixel.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ("", displayedPoses());
    EXPECT_EQ(0, swaps);
    Pixel kept = readBackBuffer().at(testWindowWidth / 2, testWindowHeight / 2);
    EXPECT_EQ(255, kept.red);
    EXPECT_EQ(0, kept.green + kept.blue) << "cleared";
}

// From (20, 2, 20) a box between y 1 and 3 shows its +Z face (blue) and +X face (red),
// neither its top nor its bottom.
TEST_F(HeightDisplayTest, DrawsTheBoxUnrotatedAtItsHeightOnTheVerticalAxis)
{
    // The body sits at x 6, z -4, turned about Z, yet is drawn at x 0, z 0 and unturned.
    addBox(btVector3(6, 2, -4), btQuaternion(btVector3(0, 0, 1), 0.7f));
    EXPECT_EQ("1 2.000000 1\n", displayedPoses());
    EXPECT_EQ(1, swaps);
    expectHue(false, false, true, pixelAt(0, 2, 1), "+Z face");
    expectHue(true, false, false, pixelAt(1, 2, 0), "+X face");
    // This point near the top corner lies on the +X face only if the drawn box is unturned.
    expectHue(true, false, false, pixelAt(1, 2.9, -0.9), "+X face, top corner unturned");
    EXPECT_TRUE(isWhite(pixelAt(0, 3.5, 0))) << "above the box";
    EXPECT_TRUE(isWhite(pixelAt(6, 2, -3))) << "where the body really is";
}

TEST_F(HeightDisplayTest, EachAwakeBodyGetsAFrameOfItsOwnAndTheOldestStays)
{
    addBox(btVector3(0, -3, 0), unrotated);
    addBox(btVector3(0, 4, 0), unrotated);
    EXPECT_EQ("2 4.000000 1\n1 -3.000000 1\n", displayedPoses());
    EXPECT_EQ(2, swaps);
    expectHue(false, false, true, pixelAt(0, -3, 1), "the oldest box");
    // The newest box was drawn in an earlier frame that the oldest box's frame replaced.
    EXPECT_TRUE(isWhite(pixelAt(0, 4, 1))) << "the newest box, in a frame of its own";
}

TEST_F(HeightDisplayTest, SleepingBoxIsNeitherDrawnNorPrinted)
{
    btRigidBody* box = dropLargeBox();
    stepUntilAsleep(box);
    ASSERT_FALSE(box->isActive());
    EXPECT_EQ("", displayedPoses());
    EXPECT_EQ(0, swaps);
}

TEST_F(HeightDisplayTest, OnlyTheFirst199BodyDrawsPrintTheirLine)
{
    addBox(btVector3(0, -3, 0), unrotated);
    addBox(btVector3(0, 4, 0), unrotated);
    std::string printed;
    // 110 calls with two bodies give 220 draws; the first 199 print, that is 99 pairs and one more
    // newest line, and the large box's draw prints nothing, so swaps are 220 + 3 = 223.
    for (int frame = 0; frame < 110; frame++)
        printed += displayedPoses();  // two body draws a call
    dropLargeBox();
    printed += displayedPoses();
    const std::regex poseLines("(2 4\\.000000 1\n1 -3\\.000000 1\n){99}2 4\\.000000 1\n");
    EXPECT_TRUE(std::regex_match(printed, poseLines)) << printed;
    EXPECT_EQ(223, swaps) << "every body is drawn, printed or not";
}
