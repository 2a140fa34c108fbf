#pragma once

constexpr int echoChunkSize = 32;  // bytes taken by one receive

// Sends a received chunk back whole, at once unless more of the client's bytes wait to be
// received: then it goes out with the chunks that follow, so that a long message comes
// back in a few segments and not a chunk in each. bytesWaiting is what is known of those
// bytes, kept by the call from chunk to chunk: 0 at a connection's start. Returns what
// sendWhole returns.
int echoChunk(int client, const char* chunk, int length, int& bytesWaiting);

// What a server does with each received chunk before it is echoed.
using ChunkCommand = void (*)(const char* chunk, int length);

// Serves the client whose socket is in cell: each received chunk goes to command (when
// there is one), is sent back, and is printed as a line. Returns 0 once the client has
// closed, a receive failed or the client was gone when its echo was sent; any other failed
// or short echo ends the process.
int echoClient(void* cell, ChunkCommand command);
