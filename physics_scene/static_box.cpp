/*
 * Holds fixed vertex, normal and colour tables for a box of edge 2 and passes all three, with
 * their shared count of 24 vertices, to drawColoredQuads. The same face order runs through all
 * three tables, so row v of each describes the same vertex.
 */
#include "static_box.h"

#include "color_box.h"

// In each group of four, one coordinate stays at 1 or -1 and names the face; the other two go
// round the square's corners.
const float boxVertices[boxVertexCount * 3] = {
    -1, -1, 1,  1, -1, 1,   1, 1, 1,   -1, 1, 1,    // +Z
    1, -1, 1,   1, -1, -1,  1, 1, -1,  1, 1, 1,     // +X
    -1, -1, -1, -1, 1, -1,  1, 1, -1,  1, -1, -1,   // -Z
    -1, -1, -1, -1, -1, 1,  -1, 1, 1,  -1, 1, -1,   // -X
    -1, 1, 1,   1, 1, 1,    1, 1, -1,  -1, 1, -1,   // +Y
    -1, -1, 1,  -1, -1, -1, 1, -1, -1, 1, -1, 1,    // -Y
};

const float boxNormals[boxVertexCount * 3] = {
    0, 0, 1,   0, 0, 1,   0, 0, 1,   0, 0, 1,
    1, 0, 0,   1, 0, 0,   1, 0, 0,   1, 0, 0,
    0, 0, -1,  0, 0, -1,  0, 0, -1,  0, 0, -1,
    -1, 0, 0,  -1, 0, 0,  -1, 0, 0,  -1, 0, 0,
    0, 1, 0,   0, 1, 0,   0, 1, 0,   0, 1, 0,
    0, -1, 0,  0, -1, 0,  0, -1, 0,  0, -1, 0,
};

// All four vertices of a face share one colour, so each face is drawn in a single flat colour.
const float boxColors[boxVertexCount * 3] = {
    0, 0, 1,  0, 0, 1,  0, 0, 1,  0, 0, 1,  // blue
    1, 0, 0,  1, 0, 0,  1, 0, 0,  1, 0, 0,  // red
    0, 1, 1,  0, 1, 1,  0, 1, 1,  0, 1, 1,  // cyan
    1, 1, 0,  1, 1, 0,  1, 1, 0,  1, 1, 0,  // yellow
    0, 1, 0,  0, 1, 0,  0, 1, 0,  0, 1, 0,  // green
    1, 0, 1,  1, 0, 1,  1, 0, 1,  1, 0, 1,  // magenta
};

void drawBox()
{
    drawColoredQuads(boxVertices, boxNormals, boxColors, boxVertexCount);
}
