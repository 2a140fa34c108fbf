#pragma once

#include <chrono>
#include <string>

using namespace std::chrono_literals;

// A TCP connection to 127.0.0.1:8000, or -1.
int connectTcp();

void sendAll(int socket, const std::string& bytes);

// Reads until count bytes have arrived, the peer closes or the timeout passes.
std::string receiveBytes(int socket, size_t count, std::chrono::milliseconds timeout = 5s);

// Whether the peer closes the connection within the timeout (reading and dropping data).
bool peerCloses(int socket, std::chrono::milliseconds timeout = 5s);

// Closes with a reset instead of an orderly close.
void resetConnection(int socket);
