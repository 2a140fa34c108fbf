#pragma once

// Three lines from the origin: red along x, green along y, blue along z.
class Axes {
public:
    explicit Axes(float length);

    // Draws the lines at the current modelview transform; GL_COLOR_MATERIAL is off afterwards.
    void draw();

    float length;  // of each line, in model units
};
