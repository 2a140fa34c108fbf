#pragma once

// The fixed state of the physics scenes' windows: a white background, depth test, and
// light 0 at OpenGL's initial values, with the current colour driving the ambient and
// diffuse reflectance of front faces. Leaves GL_COLOR_MATERIAL on.
void initSceneLight();
