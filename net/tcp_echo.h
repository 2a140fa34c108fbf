#pragma once

constexpr int echoChunkSize = 32;  // bytes taken by one receive

// What a server does with each received chunk before it is echoed.
using ChunkCommand = void (*)(const char* chunk, int length);

// Serves the client whose socket is in cell: each received chunk goes to command (when
// there is one), is sent back, and is printed as a line. Returns 0 once the client has
// closed, a receive failed or the client was gone when its echo was sent; any other failed
// or short echo ends the process.
int echoClient(void* cell, ChunkCommand command);
