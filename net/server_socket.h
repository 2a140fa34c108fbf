#pragma once

// The server's own socket, bound to port 8000 of every local IPv4 interface.

constexpr unsigned short serverPort = 8000;

// A new IPv4 socket of the given type and protocol; exits with failure on error.
int openSocket(int type, int protocol, const char* failure);

// Binds the socket to port 8000 of every local IPv4 interface; exits with failure on error.
void bindServerAddress(int socket, const char* failure);
