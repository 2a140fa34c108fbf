#pragma once

#include "socket_layer.h"

#include <netinet/in.h>

// The failure messages of the TCP listener and its accept.
struct ListenerMessages {
    const char* socketFailed;
    const char* bindFailed;
    const char* listenFailed;
    const char* acceptFailed;
};
extern const ListenerMessages listenerMessages;

// A TCP socket listening on port 8000 of every local IPv4 interface.
int openTcpListener(const ListenerMessages& messages = listenerMessages);

// Waits for the next client; stores its address and returns its socket. A connection
// lost before it was taken is passed over; while descriptors or memory run short, the
// accept failure line is written once and the accept is tried again every moment; any
// other failure ends the process.
int acceptClient(int listener, sockaddr_in& clientAddress,
                 const ListenerMessages& messages = listenerMessages);

// Accepts the next client and starts clientThread on it, with the client's socket
// handed over in a socket cell. A client for whom no thread can start is turned away
// (its connection closed, with the thread failure line), and the next one is taken.
void serveNextClient(int listener, ThreadRoutine clientThread);
