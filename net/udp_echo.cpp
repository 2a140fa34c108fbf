#include "udp_echo.h"

#include "console.h"
#include "failure_exit.h"
#include "server_socket.h"
#include "socket_layer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

static const char receiveFailedMessage[] =
    "\x8e\xf3\x90\x4d\x82\xc9\x8e\xb8\x94\x73";  // 受信に失敗
static const char answerShortMessage[] =
    "\x8e\xf3\x90\x4d\x81\x41\x91\x97\x90\x4d\x92\xb7\x95\x73\x88\xea\x92\x76";  // 受信、送信長不一致

// Whether a datagram's source port is that of a service that may answer every datagram:
// these servers' own port, and the small services echo, daytime, quote, chargen and time.
// Answering such a sender, perhaps forged, could start an echo loop that never ends.
static bool answersEveryDatagram(unsigned short port)
{
    switch (port) {
    case serverPort: case 7: case 13: case 17: case 19: case 37:
        return true;
    }
    return false;
}

void echoDatagram(int socket)
{
    char buffer[datagramSize + 1];  // one more for the terminator
    sockaddr_in echoClntAddr;
    socklen_t cliLen = sizeof echoClntAddr;
    sockaddr* sender = reinterpret_cast<sockaddr*>(&echoClntAddr);
    int length = recvfrom(socket, buffer, datagramSize, 0, sender, &cliLen);
    if (length < 0)
        exitWithSocketError(receiveFailedMessage);
    buffer[length] = '\0';
    printLine("%s: %s", inet_ntoa(echoClntAddr.sin_addr), buffer);
    if (answersEveryDatagram(ntohs(echoClntAddr.sin_port)))
        return;  // printed, but not answered
    int sent = sendto(socket, buffer, length, MSG_NOSIGNAL, sender, sizeof echoClntAddr);
    if (sent < 0 && senderUnreachable())
        return;  // printed, but nobody can be answered there
    if (sent != length)
        exitWithSocketError(answerShortMessage);
}
