// Preloaded into a server under test to make one call fail on demand, for failures that
// no client can provoke. FAIL_CALL names the call; FAIL_ERRNO is the error it reports.
// "send:short" and "sendto:short" send one byte less than asked instead of failing (but
// never nothing); with a FAIL_ERRNO other than 0, the call right after a short one fails.
// FAIL_AFTER=n lets the named call through n times before it fails; FAIL_TIMES=m lets it
// through again after m failures.

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <pthread.h>
#include <sys/socket.h>

namespace {

bool failing(const char* call)
{
    const char* chosen = getenv("FAIL_CALL");
    if (!chosen || strcmp(chosen, call) != 0)
        return false;
    static std::atomic<int> calls{0};
    int made = calls++;
    const char* after = getenv("FAIL_AFTER");
    const char* times = getenv("FAIL_TIMES");
    int passes = after ? atoi(after) : 0;
    return made >= passes && (!times || made < passes + atoi(times));
}

int failureError()
{
    const char* error = getenv("FAIL_ERRNO");
    return error ? atoi(error) : EIO;
}

int fail()
{
    errno = failureError();
    return -1;
}

std::atomic<bool> sentShort{false};

// Cuts length by one byte when the named short call is chosen.
void shorten(const char* call, size_t& length)
{
    if (failing(call) && length > 1) {
        length--;
        sentShort = true;
    }
}

bool failsAfterShort()
{
    return sentShort.exchange(false) && failureError() != 0;
}

template <typename Call>
Call next(const char* name)
{
    return reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int socket(int domain, int type, int protocol)
{
    if (failing("socket"))
        return fail();
    return next<int (*)(int, int, int)>("socket")(domain, type, protocol);
}

int bind(int fd, const sockaddr* address, socklen_t length)
{
    if (failing("bind"))
        return fail();
    return next<int (*)(int, const sockaddr*, socklen_t)>("bind")(fd, address, length);
}

int listen(int fd, int backlog)
{
    if (failing("listen"))
        return fail();
    return next<int (*)(int, int)>("listen")(fd, backlog);
}

int accept(int fd, sockaddr* address, socklen_t* length)
{
    if (failing("accept"))
        return fail();
    return next<int (*)(int, sockaddr*, socklen_t*)>("accept")(fd, address, length);
}

ssize_t send(int fd, const void* bytes, size_t length, int flags)
{
    if (failing("send") || failsAfterShort())
        return fail();
    shorten("send:short", length);
    return next<ssize_t (*)(int, const void*, size_t, int)>("send")(fd, bytes, length, flags);
}

ssize_t sendto(int fd, const void* bytes, size_t length, int flags, const sockaddr* to,
               socklen_t toLength)
{
    if (failing("sendto") || failsAfterShort())
        return fail();
    shorten("sendto:short", length);
    return next<ssize_t (*)(int, const void*, size_t, int, const sockaddr*, socklen_t)>(
        "sendto")(fd, bytes, length, flags, to, toLength);
}

ssize_t recvfrom(int fd, void* bytes, size_t length, int flags, sockaddr* from,
                 socklen_t* fromLength)
{
    if (failing("recvfrom"))
        return fail();
    return next<ssize_t (*)(int, void*, size_t, int, sockaddr*, socklen_t*)>("recvfrom")(
        fd, bytes, length, flags, from, fromLength);
}

int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                   void* argument)
{
    if (failing("pthread_create")) {
        const char* error = getenv("FAIL_ERRNO");
        return error ? atoi(error) : EAGAIN;
    }
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    return next<Create>("pthread_create")(thread, attributes, routine, argument);
}

}
