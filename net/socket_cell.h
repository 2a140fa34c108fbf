#pragma once

#include "socket_layer.h"

// Hands a socket to the thread that serves it: the creating thread fills a new cell and
// passes it as the thread's argument; the new thread takes the socket out, which frees
// the cell, before anything else.
void* newSocketCell(int socket);
int takeSocket(void* cell);

// Starts routine on a new thread with socket handed over in a new cell, and stores the
// thread's id in threadID. Returns false, with the cell freed again and the reason as the
// last socket error, when no thread could be started.
bool startSocketThread(ThreadRoutine routine, int socket, long& threadID);
