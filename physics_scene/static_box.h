#pragma once

constexpr int boxVertexCount = 24;  // six quads

// The box of edge 2 centred at the origin that tessaly1 and tessaly draw for every body:
// faces +Z, +X, -Z, -X, +Y, -Y, four vertices each, counter-clockwise from outside, with
// the face's normal and colour at each vertex. Component i of vertex v is element 3v + i.
extern const float boxVertices[boxVertexCount * 3];
extern const float boxNormals[boxVertexCount * 3];
extern const float boxColors[boxVertexCount * 3];

// Draws the box at the current modelview transform; the face colours drive the lit
// material only where colour material is on.
void drawBox();
