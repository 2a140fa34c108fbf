#pragma once

#include "socket_layer.h"

#include <netinet/in.h>

constexpr unsigned short serverPort = 8000;

// Every local IPv4 interface, port 8000.
sockaddr_in serverAddress();

// A new socket of the given type and protocol; exits with failure on error.
int openSocket(int type, int protocol, const char* failure);

// Binds the socket to the server address; exits with failure on error.
void bindServerAddress(int socket, const char* failure);

// The failure messages of the TCP listener and its accept.
struct ListenerMessages {
    const char* socketFailed;
    const char* bindFailed;
    const char* listenFailed;
    const char* acceptFailed;
};
extern const ListenerMessages listenerMessages;

// A TCP socket listening on the server address.
int openTcpListener(const ListenerMessages& messages = listenerMessages);

// Waits for the next client; stores its address and returns its socket. A connection
// lost before it was taken is passed over, and while descriptors or memory run short the
// accept is tried again every moment; any other failure ends the process.
int acceptClient(int listener, sockaddr_in& clientAddress,
                 const ListenerMessages& messages = listenerMessages);

// Accepts the next client and starts clientThread on it, with the client's socket
// handed over in a socket cell. A client for whom no thread can start is turned away
// (its connection closed), and the next one is taken.
void serveNextClient(int listener, ThreadRoutine clientThread);
