#pragma once

#include "gl_window.h"

#include <string>

// The last frame that the display callback swapped in, read from the back buffer at the
// swap, where it is still defined, and the number of swaps.
extern Frame swappedFrame;
extern int swaps;

// The graphics, display callback, world and ground of the routines that the test links,
// drawn into the test window with the scene's own projection.
class SceneWindowTest : public WindowTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The pose lines that one call of the display callback prints.
    std::string displayedPoses();

    // The last swapped frame's pixel where the point (x, y, z) of the scene lands.
    Pixel pixelAt(double x, double y, double z);
};

// Lit colours keep their hue: a channel that the colour lacks stays dark, the others show.
void expectHue(bool red, bool green, bool blue, Pixel seen, const char* where);
