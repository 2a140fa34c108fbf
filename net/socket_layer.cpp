#include "socket_layer.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <semaphore.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

int lastSocketError()
{
    return errno;
}

bool peerHasGone()
{
    switch (errno) {
    // Linux fails a connection with its peer's reset, its own timeout, the error of an ICMP
    // message that its network sent back (unreachable, parameter problem: EPROTO, source
    // route failed: EOPNOTSUPP), or ECONNABORTED when it is aborted here (ss -K). A send on
    // a TCP socket gives none of these for a fault of the server's own.
    case EPIPE: case ECONNRESET: case ETIMEDOUT: case ECONNREFUSED: case EHOSTUNREACH:
    case ENETUNREACH: case EHOSTDOWN: case ENOPROTOOPT: case ENONET: case EPROTO:
    case EOPNOTSUPP: case ECONNABORTED:
        return true;
    }
    return false;
}

bool senderUnreachable()
{
    switch (errno) {
    case EINVAL: case EACCES: case EPERM: case ENETUNREACH: case EHOSTUNREACH:
        return true;
    }
    return false;
}

bool acceptedConnectionLost()
{
    // Linux hands the new connection's pending network errors to accept.
    switch (errno) {
    case ECONNABORTED: case ENETDOWN: case EPROTO: case ENOPROTOOPT: case EHOSTDOWN:
    case ENONET: case EHOSTUNREACH: case EOPNOTSUPP: case ENETUNREACH:
        return true;
    }
    return false;
}

bool outOfResources()
{
    return errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM;
}

void closeSocket(int socket)
{
    close(socket);
}

int bytesToReceive(int socket)
{
    int waiting = 0;
    if (ioctl(socket, FIONREAD, &waiting) < 0)
        return 0;
    return waiting;
}

int sendWhole(int socket, const char* bytes, int length, bool more)
{
    // MSG_NOSIGNAL: a peer that has gone makes a failed send, not a SIGPIPE.
    int flags = MSG_NOSIGNAL | (more ? MSG_MORE : 0);
    int sent = 0;
    while (sent < length) {
        ssize_t part = send(socket, bytes + sent, length - sent, flags);
        if (part < 0 && errno == EINTR)
            continue;
        if (part < 0)
            return -1;
        sent += part;
    }
    return sent;
}

void bindPastOldConnections(int listener)
{
    int on = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
}

void watchIdleConnection(int socket)
{
    // The probes' times are the system's own (net.ipv4.tcp_keepalive_*).
    int on = 1;
    setsockopt(socket, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
}

void sendWithoutDelay(int socket)
{
    int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

namespace {

// What a new thread needs to start, and how it tells its id to the thread that starts it.
struct ThreadStart {
    ThreadRoutine routine;
    void* argument;
    long threadID;
    sem_t started;
};

void* runThread(void* start)
{
    ThreadStart* threadStart = static_cast<ThreadStart*>(start);
    ThreadRoutine routine = threadStart->routine;
    void* argument = threadStart->argument;
    threadStart->threadID = gettid();
    sem_post(&threadStart->started);  // from here on threadStart may be gone
    routine(argument);
    return nullptr;
}

}  // namespace

bool startThread(ThreadRoutine routine, void* argument, long& threadID)
{
    ThreadStart start = {routine, argument, 0, {}};
    sem_init(&start.started, 0, 0);
    pthread_t thread;
    int error = pthread_create(&thread, nullptr, runThread, &start);
    if (error != 0) {
        sem_destroy(&start.started);
        errno = error;
        return false;
    }
    pthread_detach(thread);
    while (sem_wait(&start.started) != 0)
        continue;  // only a signal ends the wait early; the thread posts once
    sem_destroy(&start.started);
    threadID = start.threadID;
    return true;
}
