// quirrel: TCP echo server on port 8000 that serves each client on a thread of its own.

#include "console.h"
#include "tcp_echo.h"
#include "tcp_listener.h"

static int clientThread(void* cell)
{
    return echoClient(cell, nullptr);
}

int main()
{
    prepareConsole();
    int listener = openTcpListener();
    for (;;)
        serveNextClient(listener, clientThread);
}
