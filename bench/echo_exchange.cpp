#include "echo_exchange.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

// Far beyond any round trip on loopback, a busy machine's included: a server that takes
// longer has stopped answering.
static const timeval echoTimeout = {10, 0};

int openClient(Transport transport, unsigned short port)
{
    bool tcp = transport == Transport::tcp;
    int client = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    if (client < 0)
        return -1;
    // A message leaves at once, whatever is still unacknowledged.
    int on = 1;
    if (tcp)
        setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // A receive gives up after the timeout by itself: no wait of its own for each echo.
    setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &echoTimeout, sizeof echoTimeout);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(port);
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(client, reinterpret_cast<sockaddr*>(&server), sizeof server) < 0) {
        close(client);
        return -1;
    }
    return client;
}

// A datagram comes back whole or not at all; a TCP echo may come back in pieces.
static bool receiveEcho(Transport transport, int socket, char* reply, size_t expected)
{
    if (transport == Transport::udp)
        return recv(socket, reply, datagramEcho + 1, 0) == static_cast<ssize_t>(expected);
    size_t received = 0;
    while (received < expected) {
        ssize_t n = recv(socket, reply + received, expected - received, 0);
        if (n <= 0)
            return false;
        received += n;
    }
    return true;
}

bool echoRoundTrip(Transport transport, int socket, const std::string& message)
{
    if (send(socket, message.data(), message.size(), MSG_NOSIGNAL) !=
        static_cast<ssize_t>(message.size()))
        return false;
    size_t expected = message.size();
    if (transport == Transport::udp)
        expected = std::min(expected, datagramEcho);
    char reply[largestMessage + 1];  // room to see a reply longer than the echo
    return receiveEcho(transport, socket, reply, expected) &&
           memcmp(reply, message.data(), expected) == 0;
}
