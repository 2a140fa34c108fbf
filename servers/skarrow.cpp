// skarrow: UDP echo server on port 8000 that answers every datagram on a second thread.

#include "console.h"
#include "failure_exit.h"
#include "japanese_messages.h"
#include "server_socket.h"
#include "socket_cell.h"
#include "udp_echo.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

static int receiveThread(void* cell)
{
    int server = takeSocket(cell);
    for (;;)
        echoDatagram(server);
}

int main()
{
    failureExitCode = 1;
    failureExitAwaitsInput = true;
    prepareConsole();
    int server = openSocket(SOCK_DGRAM, IPPROTO_UDP, socketFailedMessage);
    bindServerAddress(server, bindFailedMessage);
    long threadID;
    if (!startSocketThread(receiveThread, server, threadID))
        exitWithSocketError("pthread_create() failed");
    printLine("with thread %ld", threadID);
    // The receiving thread does all the work; this one only keeps the process alive.
    for (;;)
        pause();
}
