#include "clients.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

static sockaddr_in loopbackServer()
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(8000);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

int connectTcp()
{
    int client = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in server = loopbackServer();
    if (connect(client, reinterpret_cast<sockaddr*>(&server), sizeof server) < 0) {
        close(client);
        return -1;
    }
    return client;
}

void sendAll(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size()) {
        ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += n;
    }
}

// Waits until socket is readable; false on timeout.
static bool readable(int socket, std::chrono::steady_clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0)
        return false;
    pollfd waiting = {socket, POLLIN, 0};
    return poll(&waiting, 1, left.count()) > 0;
}

std::string receiveBytes(int socket, size_t count, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    char chunk[4096];
    while (received.size() < count && readable(socket, deadline)) {
        ssize_t n = recv(socket, chunk, std::min(sizeof chunk, count - received.size()), 0);
        if (n <= 0)
            break;
        received.append(chunk, n);
    }
    return received;
}

bool peerCloses(int socket, std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    char chunk[4096];
    while (readable(socket, deadline))
        if (recv(socket, chunk, sizeof chunk, 0) <= 0)
            return true;
    return false;
}

void resetConnection(int socket)
{
    linger abortive = {1, 0};
    setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    close(socket);
}
