#pragma once

#include <atomic>

// Whether the four turning objects turn: off when the program starts. The client thread
// switches it; the display callback reads it once per frame.
extern std::atomic<bool> rotating;

// The one angle of the turning objects, in degrees; the main thread's alone.
extern float rotationAngle;

// Sets the lasting drawing state and light 0 and makes the five objects. Once, with the
// window's OpenGL context current.
void initScene();

// The display callback: draws the frame at the current angle and swaps the buffers, then
// advances the angle while the rotation is on.
void displayScene();

// One frame's step of the rotation: 0.05 degree while it is on; a full turn starts
// again at 0.
void advanceRotation();
