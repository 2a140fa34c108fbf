/*
 * Builds a box out of six flat-colored quads and draws it from client-side arrays. The constructor
 * expands the fixed face table into three parallel arrays of positions, normals and colors, three
 * floats per corner, in table order. draw hands those arrays to drawColoredQuads, which draws them
 * as GL_QUADS.
 */
#include "color_box.h"

#include <GL/gl.h>

namespace {

struct Face {
    float corners[4][3];  // the signs of each corner's coordinates, counter-clockwise from outside
    float normal[3];
    float color[3];
};

// Each normal points outward along its face's axis, and each corner list runs counter-clockwise
// from outside, which is OpenGL's default front face.
const Face faces[] = {
    {{{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}}, {0, 0, 1}, {0, 0, 1}},        // +Z blue
    {{{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}}, {1, 0, 0}, {1, 0, 0}},        // +X red
    {{{-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}, {1, -1, -1}}, {0, 0, -1}, {0, 1, 1}},   // -Z cyan
    {{{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}}, {-1, 0, 0}, {1, 1, 0}},   // -X yellow
    {{{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}}, {0, 1, 0}, {0, 1, 0}},        // +Y green
    {{{-1, -1, 1}, {-1, -1, -1}, {1, -1, -1}, {1, -1, 1}}, {0, -1, 0}, {1, 0, 1}},   // -Y magenta
};

}  // namespace

// The arguments are half extents: with ColorBox(1, 2, 0.5), the +Z corner {-1, -1, 1} becomes (-1,
// -2, 0.5).
ColorBox::ColorBox(float x, float y, float z)
{
    const float halfExtents[3] = {x, y, z};
    float* vertex = vertices;
    float* normal = normals;
    float* color = colors;
    for (const Face& face : faces)
        for (const auto& corner : face.corners)
            for (int i = 0; i < 3; i++) {
                *vertex++ = corner[i] * halfExtents[i];
                *normal++ = face.normal[i];
                *color++ = face.color[i];
            }
}

void ColorBox::draw()
{
    glEnable(GL_COLOR_MATERIAL);
    drawColoredQuads(vertices, normals, colors, vertexCount);
    glDisable(GL_COLOR_MATERIAL);
}

// count is in vertices, four per quad. The client states are turned off again afterwards so that
// later draws do not read these arrays.
void drawColoredQuads(const float* vertices, const float* normals, const float* colors,
                      int count)
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, vertices);
    glNormalPointer(GL_FLOAT, 0, normals);
    glColorPointer(3, GL_FLOAT, 0, colors);
    glDrawArrays(GL_QUADS, 0, count);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
}
