#pragma once

// The thin layer between the servers and the platform's sockets and threads.
// Sockets are plain descriptors; a negative one is a failed call.

// The calling thread's last socket error.
int lastSocketError();

void closeSocket(int socket);

using ThreadRoutine = int (*)(void* argument);

// Runs routine(argument) on a new detached thread and stores the kernel's id of that
// thread in threadID. Returns false, with the reason as the last socket error, when no
// thread could be started.
bool startThread(ThreadRoutine routine, void* argument, long& threadID);
