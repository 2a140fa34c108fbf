#include "tcp_echo.h"

#include "console.h"
#include "failure_exit.h"
#include "socket_cell.h"
#include "socket_layer.h"

#include <sys/socket.h>

int echoChunk(int client, const char* chunk, int length, int& bytesWaiting)
{
    // Nothing is known to wait behind a receive that took less than a whole chunk, and the
    // system is not asked: that chunk goes out at once, as sending it with more could only
    // hold it back. Behind whole chunks, the bytes known to wait are taken chunk by chunk,
    // and the system is asked again only once they are all taken: a long stream costs few
    // more calls than a short message.
    if (length < echoChunkSize)
        bytesWaiting = 0;
    else
        bytesWaiting = bytesWaiting > length ? bytesWaiting - length : bytesToReceive(client);
    return sendWhole(client, chunk, length, bytesWaiting > 0);
}

int echoClient(void* cell, ChunkCommand command)
{
    int client = takeSocket(cell);
    char echoBuffer[echoChunkSize + 1];  // one more for the terminator
    int bytesWaiting = 0;  // the client's, known to wait behind the chunk in hand
    for (;;) {
        int length = recv(client, echoBuffer, echoChunkSize, 0);
        if (length <= 0)
            break;
        if (command)
            command(echoBuffer, length);
        int sent = echoChunk(client, echoBuffer, length, bytesWaiting);
        if (sent < 0 && peerHasGone())
            break;  // its connection ends, as if it had closed
        if (sent != length)
            exitWithSocketError("send() failed");
        echoBuffer[length] = '\0';
        printLine("%s", echoBuffer);  // the text up to its first zero byte
    }
    closeSocket(client);
    return 0;
}
