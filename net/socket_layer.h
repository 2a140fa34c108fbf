#pragma once

// The thin layer between the servers and the platform's sockets and threads.
// Sockets are plain descriptors; a negative one is a failed call.

// The calling thread's last socket error.
int lastSocketError();

// What the last failed socket call of the calling thread says of its cause. A server
// goes on after these: each is the fault of one client or passes, not of the server.
// A send found the connection lost on the peer's side or on the way to it: closed or reset
// by the peer, reported unreachable, refused or not passed on by its network, timed out,
// or aborted on this host.
bool peerHasGone();
// An answer could not be addressed to its datagram's sender (port 0, an address it may not
// go to, no route to it).
bool senderUnreachable();
// An accept found the connection gone, or a network error pending on it.
bool acceptedConnectionLost();
// An accept found no descriptor or memory free, which a client that leaves gives back.
bool outOfResources();

void closeSocket(int socket);

// Sends all length bytes on a connected socket, sending the rest again where a send stopped
// short (a blocking send may return with part of its bytes sent when its wait is cut).
// With more, the bytes may wait for the next send, so that pieces sent one after the
// other go out together; without it they go out at once, with any that wait.
// Returns length, or -1 with the failing call's error as the last socket error.
int sendWhole(int socket, const char* bytes, int length, bool more);

// The bytes that wait to be received on a connected socket; 0 when that cannot be told.
int bytesToReceive(int socket);

// Lets a TCP listener bind its port while connections of a server that listened there
// before wait out their last state (TIME-WAIT), as listeners may on other systems; a port
// that another socket listens on is still refused.
void bindPastOldConnections(int listener);

// Has the system probe an idle connection, so that a peer that vanishes without a word
// ends its receive. Where that cannot be set, the connection is served as it is.
void watchIdleConnection(int socket);

// Sends what a connection is given at once, not only once the peer has acknowledged what
// went before (which a peer may put off by 40 ms); pieces that belong together are sent
// with more. Where that cannot be set, the connection is served as it is.
void sendWithoutDelay(int socket);

using ThreadRoutine = int (*)(void* argument);

// Runs routine(argument) on a new detached thread and stores the kernel's id of that
// thread in threadID. Returns false, with the reason as the last socket error, when no
// thread could be started.
bool startThread(ThreadRoutine routine, void* argument, long& threadID);
