/*
 * Creates the servers' IPv4 sockets and binds them to the one fixed address; any failure ends the
 * process through exitWithSocketError, so callers only ever get back usable sockets.
 */
#include "server_socket.h"

#include "failure_exit.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>

static sockaddr_in serverAddress()
{
    sockaddr_in address;
    // Zeroing first leaves sin_zero and any unnamed fields unset.
    memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    // Byte order for the network: port 8000 is 0x1F40 and goes out as bytes 0x1F, 0x40.
    address.sin_port = htons(serverPort);
    return address;
}

int openSocket(int type, int protocol, const char* failure)
{
    int newSocket = socket(AF_INET, type, protocol);
    if (newSocket < 0)
        exitWithSocketError(failure);
    return newSocket;
}

void bindServerAddress(int socket, const char* failure)
{
    sockaddr_in address = serverAddress();
    if (bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0)
        exitWithSocketError(failure);
}
