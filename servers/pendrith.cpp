// pendrith: TCP echo server on port 8000 that serves one client after the other.

#include "console.h"
#include "failure_exit.h"
#include "japanese_messages.h"
#include "socket_layer.h"
#include "tcp_echo.h"
#include "tcp_listener.h"

#include <arpa/inet.h>
#include <sys/socket.h>

static const ListenerMessages pendrithMessages = {
    socketFailedMessage,
    bindFailedMessage,
    "\x83\x8a\x83\x62\x83\x58\x83\x93\x8b\x4e\x93\xae\x82\xc9\x8e\xb8\x94\x73",  // リッスン起動に失敗
    "\x83\x41\x83\x4e\x83\x5a\x83\x76\x83\x67\x82\xc9\x8e\xb8\x94\x73",  // アクセプトに失敗
};
static const char echoShortMessage[] =  // 送信と受信バイト数不一致
    "\x91\x97\x90\x4d\x82\xc6\x8e\xf3\x90\x4d\x83\x6f"
    "\x83\x43\x83\x67\x90\x94\x95\x73\x88\xea\x92\x76";

// Prints and echoes every chunk the client sends, until it closes, a receive fails or
// the client is gone when its echo is sent.
static void serveClient(int client)
{
    char echoBuffer[echoChunkSize + 1];  // one more for the terminator
    int bytesWaiting = 0;  // the client's, known to wait behind the chunk in hand
    int length;
    while ((length = recv(client, echoBuffer, echoChunkSize, 0)) > 0) {
        echoBuffer[length] = '\0';
        printLine("Received: %s", echoBuffer);
        int sent = echoChunk(client, echoBuffer, length, bytesWaiting);
        if (sent < 0 && peerHasGone())
            return;
        if (sent != length)
            exitWithSocketError(echoShortMessage);
    }
}

int main()
{
    prepareConsole();
    int listener = openTcpListener(pendrithMessages);
    for (;;) {
        sockaddr_in cliantAddr;
        int client = acceptClient(listener, cliantAddr, pendrithMessages);
        printLine("Accepted %s", inet_ntoa(cliantAddr.sin_addr));
        serveClient(client);
        printLine("Closed");
        closeSocket(client);
    }
}
