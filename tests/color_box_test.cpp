/*
 * Tests ColorBox in two ways. Three tests read its vertex, normal and colour tables directly,
 * checking values, spans and winding. The ColorBoxDrawTest fixture then draws the box in a lit
 * window with an orthographic view and reads pixels back. From those pixels it checks face
 * colours, placement and the GL state the draw leaves behind.
 */
#include "color_box.h"
#include "gl_window.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

namespace {

// Points at the three packed components of vertex index; for index 5, it returns element 15.
const float* vertex(const float* array, int index)
{
    return array + 3 * index;
}

}  // namespace

TEST(ColorBoxTest, HalfExtentsOfOneGiveTheStaticBoxTable)
{
    // Faces +Z, +X, -Z, -X, +Y, -Y, four corners each, counter-clockwise from outside.
    const float vertices[72] = {
        -1, -1, 1,  1, -1, 1,   1, 1, 1,    -1, 1, 1,
        1, -1, 1,   1, -1, -1,  1, 1, -1,   1, 1, 1,
        -1, -1, -1, -1, 1, -1,  1, 1, -1,   1, -1, -1,
        -1, -1, -1, -1, -1, 1,  -1, 1, 1,   -1, 1, -1,
        -1, 1, 1,   1, 1, 1,    1, 1, -1,   -1, 1, -1,
        -1, -1, 1,  -1, -1, -1, 1, -1, -1,  1, -1, 1,
    };
    const float faceNormals[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1},
                                     {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    const float faceColors[6][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 1},
                                    {1, 1, 0}, {0, 1, 0}, {1, 0, 1}};
    ColorBox box(1, 1, 1);
    // The whole vertex table must match element for element, so any reordering of faces or corners
    // fails here.
    EXPECT_TRUE(std::equal(vertices, vertices + 72, box.vertices));
    for (int v = 0; v < ColorBox::vertexCount; v++)
        for (int i = 0; i < 3; i++) {
            // v / 4 is the face of vertex v: vertices 0 to 3 belong to face 0 (+Z), vertices 4 to
            // 7 to face 1, and so on.
            EXPECT_EQ(faceNormals[v / 4][i], vertex(box.normals, v)[i]) << "vertex " << v;
            EXPECT_EQ(faceColors[v / 4][i], vertex(box.colors, v)[i]) << "vertex " << v;
        }
}

TEST(ColorBoxTest, EachHalfExtentSetsTheSpanOfItsOwnAxis)
{
    // The middle size is the one the shape scene uses. {1, 2, 3} gives each axis a different span,
    // so swapped axes would show up.
    const float sizes[][3] = {{0.5f, 0.5f, 0.5f}, {0.25f, 0.5f, 0.5f}, {1, 2, 3}};
    for (const auto& size : sizes) {
        ColorBox box(size[0], size[1], size[2]);
        for (int axis = 0; axis < 3; axis++) {
            // low and high start at 0, which lies inside every box's span, so they end at the
            // extreme values of each axis.
            float low = 0, high = 0;
            for (int v = 0; v < ColorBox::vertexCount; v++) {
                float value = vertex(box.vertices, v)[axis];
                // Every component must be exactly plus or minus its half extent, so no vertex lies
                // inside the span.
                EXPECT_EQ(size[axis], std::fabs(value));
                low = std::min(low, value);
                high = std::max(high, value);
            }
            EXPECT_EQ(-size[axis], low);
            EXPECT_EQ(size[axis], high);
        }
    }
}

TEST(ColorBoxTest, EveryFaceTurnsCounterClockwiseAroundItsOutwardUnitNormal)
{
    ColorBox box(0.25f, 0.5f, 0.5f);
    for (int face = 0; face < 6; face++) {
        const float* corner[3];
        for (int k = 0; k < 3; k++)
            corner[k] = vertex(box.vertices, 4 * face + k);
        float a[3], b[3];
        for (int i = 0; i < 3; i++) {
            // a and b are the edges from the first corner to the second and third corners. Their
            // cross product, turn, points toward a viewer who sees the corners run
            // counter-clockwise.
            a[i] = corner[1][i] - corner[0][i];
            b[i] = corner[2][i] - corner[0][i];
        }
        const float turn[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                               a[0] * b[1] - a[1] * b[0]};
        const float* normal = vertex(box.normals, 4 * face);
        float alongTurn = 0, outward = 0, length = 0;
        for (int i = 0; i < 3; i++) {
            alongTurn += turn[i] * normal[i];
            outward += corner[0][i] * normal[i];
            length += normal[i] * normal[i];
        }
        // A positive dot product means counter-clockwise seen from outside. For face +Z of this
        // box, a = (0.5, 0, 0) and b = (0.5, 1, 0), which gives turn = (0, 0, 0.5), along the
        // normal.
        EXPECT_GT(alongTurn, 0) << "face " << face;
        // The first corner must lie on the normal's side of the origin, which means the normal
        // points out of the box.
        EXPECT_GT(outward, 0) << "face " << face;
        // Exact equality is possible here because every normal has a single ±1 component.
        EXPECT_EQ(1, length) << "face " << face;
    }
}

namespace {

// Looks at the origin along -z from the front, with light 0 as the scene sets it up.
class ColorBoxDrawTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped())
            return;
        glViewport(0, 0, testWindowWidth, testWindowHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Four units across and three up match the 160 pixels per unit used below. The depth range
        // of -10 to 10 holds the box however it is turned.
        glOrtho(-2, 2, -1.5, 1.5, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Without depth testing, the centre would show the last face drawn rather than the face
        // nearest the viewer.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
    }

    void TearDown() override
    {
        // Both are turned off here so that the next test starts without them.
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    }
};

struct Turn {
    float degrees;
    float axis[3];
    Pixel front;  // the colour of the face that then looks at the viewer
};

}  // namespace

TEST_F(ColorBoxDrawTest, EachFaceShowsItsColourLitWithColourMaterialOffBefore)
{
    // Each turn brings one face to +Z, toward the viewer. For example, -90 about y carries +X to
    // +Z, giving red, and 90 about x carries +Y to +Z, giving green.
    const Turn turns[] = {
        {0, {0, 1, 0}, {0, 0, 255}},     {-90, {0, 1, 0}, {255, 0, 0}},
        {180, {0, 1, 0}, {0, 255, 255}}, {90, {0, 1, 0}, {255, 255, 0}},
        {90, {1, 0, 0}, {0, 255, 0}},    {-90, {1, 0, 0}, {255, 0, 255}},
    };
    ColorBox box(1, 1, 1);
    for (const Turn& turn : turns) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Colour material is turned off before each draw, so the face colour at the centre can
        // only come from what draw sets up itself.
        glDisable(GL_COLOR_MATERIAL);
        glLoadIdentity();
        glRotatef(turn.degrees, turn.axis[0], turn.axis[1], turn.axis[2]);
        box.draw();
        // With half extents of 1, the front face covers x and y from -1 to 1, so the centre pixel
        // lies on it for all six turns.
        Pixel centre = readBackBuffer().at(testWindowWidth / 2, testWindowHeight / 2);
        EXPECT_NEAR(turn.front.red, centre.red, 2) << turn.degrees;
        EXPECT_NEAR(turn.front.green, centre.green, 2) << turn.degrees;
        EXPECT_NEAR(turn.front.blue, centre.blue, 2) << turn.degrees;
    }
}

TEST_F(ColorBoxDrawTest, DrawsAtTheOriginWithItsHalfExtents)
{
    ColorBox box(0.5f, 1, 1);
    box.draw();
    Frame frame = readBackBuffer();
    // 160 pixels per unit: the box covers x -0.5 to 0.5 and y -1 to 1.
    const int centreX = testWindowWidth / 2, centreY = testWindowHeight / 2;
    // 75 pixels is about 0.47 units, just inside the 0.5 half extent, and 155 pixels is about
    // 0.97, inside 1. A red of 0 there means the blue front face is showing, not the background.
    EXPECT_EQ(0, frame.at(centreX + 75, centreY + 155).red);
    EXPECT_EQ(0, frame.at(centreX - 75, centreY - 155).red);
    // 85 pixels is about 0.53 units, past the edge at 0.5, and 165 is about 1.03, past 1. Both
    // spots therefore show the white clear colour, with red at 255.
    EXPECT_EQ(255, frame.at(centreX + 85, centreY).red);
    EXPECT_EQ(255, frame.at(centreX, centreY + 165).red);
}

TEST_F(ColorBoxDrawTest, LeavesColourMaterialAndTheArraysOff)
{
    ColorBox box(0.5f, 0.5f, 0.5f);
    // The draw runs once with colour material off and once with it on beforehand, and it must
    // leave colour material and all three client arrays off both times.
    for (bool before : {false, true}) {
        before ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
        box.draw();
        EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    }
    // GL errors pile up across both draws, so this one check covers them all.
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
