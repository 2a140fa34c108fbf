#pragma once

// Hands a socket to the thread that serves it: the creating thread fills a new cell and
// passes it as the thread's argument; the new thread takes the socket out, which frees
// the cell, before anything else.
void* newSocketCell(int socket);
int takeSocket(void* cell);
