// udp_echo_floor: the least a single-threaded UDP echo server does for each datagram, as
// a reference for ours: receive it, send it back, print it with one write.
//
//   udp_echo_floor PORT
//
// Listens on 127.0.0.1:PORT and prints each datagram as "ADDRESS: TEXT" on a line.

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

static const size_t datagramSize = 64;  // as much as our UDP servers take of a datagram

static int bindLoopback(unsigned short port)
{
    int server = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (server < 0 || bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
        return -1;
    return server;
}

// The answer leaves before the line is printed, so the sender never waits on the output.
static void echoDatagram(int server)
{
    char text[datagramSize];
    sockaddr_in sender;
    socklen_t senderLength = sizeof sender;
    ssize_t length = recvfrom(server, text, sizeof text, 0,
                              reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (length < 0)
        return;
    sendto(server, text, length, 0, reinterpret_cast<sockaddr*>(&sender), senderLength);
    char address[INET_ADDRSTRLEN];
    inet_ntop(AF_INET, &sender.sin_addr, address, sizeof address);
    char line[sizeof address + datagramSize + 3];
    int lineLength = snprintf(line, sizeof line, "%s: %.*s\n", address,
                              static_cast<int>(length), text);
    write(STDOUT_FILENO, line, lineLength);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: udp_echo_floor PORT\n");
        return 2;
    }
    int server = bindLoopback(atoi(argv[1]));
    if (server < 0) {
        perror("udp_echo_floor: bind");
        return 1;
    }
    for (;;)
        echoDatagram(server);
}
