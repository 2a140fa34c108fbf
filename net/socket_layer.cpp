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
