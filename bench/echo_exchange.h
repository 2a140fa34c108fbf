#pragma once

#include <string>

// One client of an echo server on 127.0.0.1: a TCP connection or a UDP socket.
enum class Transport { tcp, udp };

constexpr size_t largestMessage = 1024;
constexpr size_t datagramEcho = 64;  // our UDP servers answer a datagram's first 64 bytes

// A socket connected to 127.0.0.1:port (for UDP: that port is its only peer); -1 on failure.
int openClient(Transport transport, unsigned short port);

// Sends message and waits for its echo: the whole message over TCP, its first 64 bytes over
// UDP. False when the echo differs from that or the server closed (errno 0), or when it
// has not come back whole within 10 seconds (errno EAGAIN).
bool echoRoundTrip(Transport transport, int socket, const std::string& message);
