#pragma once

// An axis-aligned box centred at the origin, with one flat colour and one normal per face,
// drawn from client-side vertex, normal and colour arrays in a single call.
class ColorBox {
public:
    static constexpr int vertexCount = 24;  // six quads

    // x, y, z: the half-extents; the box spans -x to x, -y to y, -z to z.
    ColorBox(float x, float y, float z);

    // Draws the box at the current modelview transform. The face colours drive the lit
    // material while it draws; GL_COLOR_MATERIAL is off afterwards.
    void draw();

    // Vertex v of face f is vertex 4f + v; component i of vertex v is element 3v + i.
    float vertices[vertexCount * 3];
    float normals[vertexCount * 3];
    float colors[vertexCount * 3];
};

// Draws count vertices as quads from packed vertex, normal and colour arrays, three floats
// a vertex; the client arrays are off again afterwards.
void drawColoredQuads(const float* vertices, const float* normals, const float* colors,
                      int count);
