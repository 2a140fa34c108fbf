#pragma once

// The routines that each physics scene server brings to the start-up and frame timer of
// scene_server.cpp; this folder's CMakeLists.txt names the groups that give them.

// Adds the static ground to the world; called once, on the main thread, before any client.
void createGround();

// Drops one box into the world; called on the client thread, with worldMutex held.
void spawnBox();

// Sets the OpenGL state of the window's context and builds what the frames draw; called
// once, on the main thread, before the world exists.
void initGraphics();

// The display callback: draws the awake bodies of the world and swaps the buffers.
void displayScene();

// Body draws of displayScene since the process started, counted up to the display's
// print limit: the draws below it print a line.
extern int drawCount;

// The thread of the one client served; cell holds its socket. Returns 0 once it is gone.
int clientThread(void* cell);
