#pragma once

constexpr int windowWidth = 640;
constexpr int windowHeight = 480;

// Starts GLUT with the command line and opens the window of a scene server: 640 by 480,
// double-buffered RGB with a depth buffer, titled "glDrawArray". The window is GLUT's
// current one afterwards and its OpenGL context is current on the calling thread.
void openSceneWindow(int& argc, char** argv);
