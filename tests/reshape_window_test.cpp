/*
 * These tests call reshapeWindow in a GL window fixture and read back the viewport, the matrix
 * mode and the matrices. From that state they check the viewport covers the window with a
 * 30-degree perspective from 0.1 to 200, and that an identity modelview is left current.
 */
#include "gl_window.h"
#include "reshape_window.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <cmath>

namespace {

// What a perspective projection matrix says about its frustum.
struct Perspective {
    double verticalDegrees, aspect, nearPlane, farPlane;
};

Perspective currentPerspective()
{
    double m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    const double pi = std::acos(-1.0);
    // For a perspective matrix, m[5] = cot(fovy/2), m[0] = m[5]/aspect, m[10] = (f+n)/(n−f) and
    // m[14] = 2fn/(n−f). Hence m[14]/(m[10]−1) = n and m[14]/(m[10]+1) = f.
    return {2 * std::atan(1 / m[5]) * 180 / pi, m[5] / m[0], m[14] / (m[10] - 1),
            m[14] / (m[10] + 1)};
}

using ReshapeWindowTest = WindowTest;

struct Size {
    int width, height;
    double aspect;
};

}  // namespace

TEST_F(ReshapeWindowTest, FitsViewportAndThirtyDegreePerspectiveToTheWindow)
{
    // A zero height is expected to be taken as 1, so 640x0 gives a viewport height of 1 and an
    // aspect of 640.
    const Size sizes[] = {{640, 480, 4.0 / 3}, {1280, 480, 8.0 / 3}, {300, 300, 1},
                          {100, 400, 0.25}, {640, 0, 640}};
    for (const Size& size : sizes) {
        glMatrixMode(GL_MODELVIEW);
        // Translating the modelview before each call shows the translation has no effect on the
        // projection that is read back.
        glTranslatef(1, 2, 3);
        reshapeWindow(size.width, size.height);

        int viewport[4];
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(0, viewport[0]);
        EXPECT_EQ(0, viewport[1]);
        EXPECT_EQ(size.width, viewport[2]);
        EXPECT_EQ(size.height == 0 ? 1 : size.height, viewport[3]);

        Perspective perspective = currentPerspective();
        EXPECT_NEAR(30, perspective.verticalDegrees, 1e-6) << size.width << "x" << size.height;
        EXPECT_NEAR(size.aspect, perspective.aspect, size.aspect * 1e-6);
        EXPECT_NEAR(0.1, perspective.nearPlane, 1e-6);
        // The far plane comes through a division that magnifies rounding, hence the looser
        // tolerance.
        EXPECT_NEAR(200, perspective.farPlane, 0.1);
    }
}

TEST_F(ReshapeWindowTest, LeavesAnIdentityModelviewMatrixCurrent)
{
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    // Leaving the projection mode current shows that reshapeWindow switches back to modelview
    // itself.
    glMatrixMode(GL_PROJECTION);
    reshapeWindow(640, 480);

    int mode;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
    double m[16];
    glGetDoublev(GL_MODELVIEW_MATRIX, m);
    // i % 5 == 0 picks the diagonal elements 0, 5, 10 and 15.
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(i % 5 == 0 ? 1 : 0, m[i]) << "element " << i;
}
