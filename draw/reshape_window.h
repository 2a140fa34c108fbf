#pragma once

// The reshape callback of every scene window: the viewport fills the window, with a
// 30-degree perspective that keeps the window's aspect. Leaves the modelview matrix current.
void reshapeWindow(int width, int height);
