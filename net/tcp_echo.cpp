#include "tcp_echo.h"

#include "failure_exit.h"
#include "socket_cell.h"
#include "socket_layer.h"

#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

// The chunk's text up to its first zero byte, then the newline: two writes straight to
// the descriptor, as stdio's lock would queue every client thread behind the one writing.
// Like all console output here, a failed write is not looked at.
static void printChunk(const char* text)
{
    write(STDOUT_FILENO, text, strlen(text));
    write(STDOUT_FILENO, "\n", 1);
}

int echoClient(void* cell, ChunkCommand command)
{
    int client = takeSocket(cell);
    char echoBuffer[echoChunkSize + 1];  // one more for the terminator
    for (;;) {
        int length = recv(client, echoBuffer, echoChunkSize, 0);
        if (length <= 0)
            break;
        if (command)
            command(echoBuffer, length);
        // MSG_NOSIGNAL: a peer that has gone makes a failed send, not a SIGPIPE.
        if (send(client, echoBuffer, length, MSG_NOSIGNAL) != length)
            exitWithSocketError("send() failed");
        echoBuffer[length] = '\0';
        printChunk(echoBuffer);
    }
    closeSocket(client);
    return 0;
}
