#include "socket_layer.h"

#include <cerrno>
#include <pthread.h>
#include <semaphore.h>
#include <unistd.h>

int lastSocketError()
{
    return errno;
}

bool peerHasGone()
{
    return errno == EPIPE || errno == ECONNRESET;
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
