/*
 * Checks that the static box arrays equal, element by element, what ColorBox(1, 1, 1) computes. It
 * also checks that drawBox restores the colour-material switch and leaves the vertex, normal and
 * colour arrays off.
 */
#include "color_box.h"
#include "gl_window.h"
#include "static_box.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

TEST(StaticBoxTest, ArraysHoldWhatTheColourBoxOfHalfExtentOneComputes)
{
    ColorBox box(1, 1, 1);
    ASSERT_EQ(ColorBox::vertexCount, boxVertexCount);
    // Each array holds three floats per vertex.
    for (int i = 0; i < 3 * boxVertexCount; i++) {
        EXPECT_EQ(box.vertices[i], boxVertices[i]) << "vertex element " << i;
        EXPECT_EQ(box.normals[i], boxNormals[i]) << "normal element " << i;
        EXPECT_EQ(box.colors[i], boxColors[i]) << "colour element " << i;
    }
}

namespace {

using StaticBoxDrawTest = WindowTest;

}  // namespace

TEST_F(StaticBoxDrawTest, LeavesColourMaterialAsItFoundItAndTheArraysOff)
{
    // Both starting states are tried, so a draw that always enables or always disables colour
    // material fails in one of the two rounds.
    for (bool before : {false, true}) {
        before ? glEnable(GL_COLOR_MATERIAL) : glDisable(GL_COLOR_MATERIAL);
        drawBox();
        EXPECT_EQ(before, glIsEnabled(GL_COLOR_MATERIAL));
        EXPECT_FALSE(glIsEnabled(GL_VERTEX_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
        EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    }
    EXPECT_EQ(static_cast<GLenum>(GL_NO_ERROR), glGetError());
}
