// vintock: UDP echo server on port 8000 that answers every datagram to its sender.

#include "console.h"
#include "failure_exit.h"
#include "japanese_messages.h"
#include "server_socket.h"
#include "udp_echo.h"

#include <netinet/in.h>
#include <sys/socket.h>

int main()
{
    failureExitCode = 1;
    prepareConsole();
    int server = openSocket(SOCK_DGRAM, IPPROTO_UDP, socketFailedMessage);
    bindServerAddress(server, bindFailedMessage);
    for (;;)
        echoDatagram(server);
}
