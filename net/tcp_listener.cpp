/*
 * Opens the servers' TCP listener and runs its accept side: each accepted connection gets
 * keepalive probes and no send delay, then goes to a new detached thread through a socket cell.
 * The failure lines default to listenerMessages; a program passes its own set to change them.
 * serveNextClient returns once a single client has been handed over, so a caller calls it again
 * for every further client.
 */
#include "tcp_listener.h"

#include "console.h"
#include "failure_exit.h"
#include "server_socket.h"
#include "socket_cell.h"

#include <arpa/inet.h>
#include <chrono>
#include <sys/socket.h>
#include <thread>

const ListenerMessages listenerMessages = {
    "socket failed", "bind failed", "listen failed", "accept failed"};

static const int listenBacklog = 5;
static const std::chrono::milliseconds resourceWait(100);

int openTcpListener(const ListenerMessages& messages)
{
    int listener = openSocket(SOCK_STREAM, IPPROTO_TCP, messages.socketFailed);
    // SO_REUSEADDR counts only when set before bind, so it comes first; a restart soon after the
    // last run can then bind port 8000.
    bindPastOldConnections(listener);
    bindServerAddress(listener, messages.bindFailed);
    // Up to listenBacklog (5) finished connections may wait here unaccepted.
    if (listen(listener, listenBacklog) < 0)
        exitWithSocketError(messages.listenFailed);
    return listener;
}

int acceptClient(int listener, sockaddr_in& clientAddress, const ListenerMessages& messages)
{
    bool shortOfResources = false;  // reported once for each stretch of such failures
    for (;;) {
        // Set again on every pass, because accept overwrites it with the address's real length.
        socklen_t clntLen = sizeof clientAddress;
        int client = accept(listener, reinterpret_cast<sockaddr*>(&clientAddress), &clntLen);
        if (client >= 0) {
            watchIdleConnection(client);
            sendWithoutDelay(client);
            return client;
        }
        // Such a failure belongs to one lost connection, so the next one is accepted at once.
        if (acceptedConnectionLost())
            continue;
        if (!outOfResources())
            exitWithSocketError(messages.acceptFailed);
        // Only the first failure of a run is written; the flag stays set until this call returns
        // with a client.
        if (!shortOfResources)
            reportSocketError(messages.acceptFailed);
        shortOfResources = true;
        // The waiting connection stays queued until a client leaves and frees what it needs.
        std::this_thread::sleep_for(resourceWait);
    }
}

void serveNextClient(int listener, ThreadRoutine clientThread)
{
    for (;;) {
        sockaddr_in echoClntAddr;
        int client = acceptClient(listener, echoClntAddr);
        printLine("Handling client %s", inet_ntoa(echoClntAddr.sin_addr));
        long threadID;
        // Once this succeeds, the new thread owns client and this thread must not close it.
        if (startSocketThread(clientThread, client, threadID)) {
            printLine("thread %ld", threadID);
            return;
        }
        reportSocketError("thread create fail");
        closeSocket(client);  // turned away: no thread could serve it
    }
}
