#pragma once

#include "deadline.h"

#include <chrono>
#include <netinet/in.h>
#include <optional>
#include <string>
#include <sys/types.h>

// A TCP connection to 127.0.0.1:8000, or -1.
int connectTcp();

void sendAll(int socket, const std::string& bytes);

// Sends bytes on a connection and returns as many bytes as come back within the timeout.
std::string echoOf(int socket, const std::string& bytes,
                   std::chrono::milliseconds timeout = waitDeadline);

// Sends from a client that reads nothing until the server waits in its echo: no more bytes
// go for a while, and a thread of the server process is in a send (a server that is only
// slow, on a busy machine, is waited for). Gives up after waitDeadline. Returns the bytes
// sent, letters and digits in a pattern whose place in the stream shows.
std::string sendUntilServerWaits(int socket, pid_t server);

// Reads until count bytes have arrived, the peer closes or the timeout passes.
std::string receiveBytes(int socket, size_t count,
                         std::chrono::milliseconds timeout = waitDeadline);

// Whether the peer closes the connection within the timeout (reading and dropping data).
bool peerCloses(int socket, std::chrono::milliseconds timeout = waitDeadline);

// Closes with a reset instead of an orderly close.
void resetConnection(int socket);

// Resets the connection and waits until the server's end has taken the reset, that is
// until no socket of the connection is left in this network namespace; false on timeout.
bool resetReachesServer(int socket, std::chrono::milliseconds timeout = waitDeadline);

// Whether the server's end of a closed connection on port 8000 waits out its last state
// (TIME-WAIT), which it does for a minute when the server closed first.
bool serverPortWaitsOutAConnection();

// A socket of the given type (SOCK_STREAM or SOCK_DGRAM) that holds port 8000 of every
// interface, so that a server cannot bind it; -1 when the port is taken already.
int holdServerPort(int type);

// A UDP socket of its own for datagrams to and from 127.0.0.1:8000, or -1.
int openUdp();

// Sends bytes as one datagram to 127.0.0.1:8000.
void sendDatagram(int socket, const std::string& bytes);

// Sends bytes as one datagram to 127.0.0.1:8000 that seems to come from a source address
// and port of the caller's choice (an address of this host, host order; any port, 0 too),
// which only a raw socket can do (it takes the network administrator's right); false when
// it could not.
bool sendForgedDatagram(const std::string& bytes, in_addr_t sourceHost,
                        unsigned short sourcePort);

struct Datagram {
    std::string bytes;
    unsigned short senderPort;
};

// The next datagram that reaches socket, or nothing when none comes within the timeout.
std::optional<Datagram> receiveDatagram(int socket,
                                        std::chrono::milliseconds timeout = waitDeadline);
