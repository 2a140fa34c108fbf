#include "socket_layer.h"

#include <cerrno>
#include <future>
#include <system_error>
#include <thread>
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

bool startThread(ThreadRoutine routine, void* argument, long& threadID)
{
    std::promise<long> started;
    std::future<long> startedID = started.get_future();
    try {
        std::thread([routine, argument, started = std::move(started)]() mutable {
            started.set_value(gettid());
            routine(argument);
        }).detach();
    } catch (const std::system_error& failure) {
        errno = failure.code().value();
        return false;
    }
    threadID = startedID.get();
    return true;
}
