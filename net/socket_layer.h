#pragma once

// The thin layer between the servers and the platform's sockets and threads.
// Sockets are plain descriptors; a negative one is a failed call.

// The calling thread's last socket error.
int lastSocketError();

// What the last failed socket call of the calling thread says of its cause. A server
// goes on after these: each is the fault of one client or passes, not of the server.
// A send met a peer that had closed or reset the connection.
bool peerHasGone();
// An answer could not be addressed to its datagram's sender (port 0, an address it may not
// go to, no route to it).
bool senderUnreachable();
// An accept found the connection gone, or a network error pending on it.
bool acceptedConnectionLost();
// An accept found no descriptor or memory free, which a client that leaves gives back.
bool outOfResources();

void closeSocket(int socket);

using ThreadRoutine = int (*)(void* argument);

// Runs routine(argument) on a new detached thread and stores the kernel's id of that
// thread in threadID. Returns false, with the reason as the last socket error, when no
// thread could be started.
bool startThread(ThreadRoutine routine, void* argument, long& threadID);
