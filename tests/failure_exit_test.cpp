/*
 * Tests exitWithSocketError and its two settings, failureExitCode and failureExitAwaitsInput, by
 * running each failure in a forked child whose standard input, output and error are pipes or
 * /dev/null. runChild forks, redirects the three streams and runs the failing function; the parent
 * then reads output and error to their end and reaps the child for its exit code. useForm changes
 * the settings only inside the child, so each case starts from the parent's values. The tests
 * cover the "message: errno" line on standard error, the flush of held output, skipped atexit
 * handlers, the calling thread's errno and the wait for input.
 */
#include "failure_exit.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// exitCode stays -1 when the child did not exit normally, for example when killed by a signal.
struct Ended {
    int exitCode;
    std::string output;
    std::string error;
};

// Returns only at end of file, which comes once every write end of the pipe is closed; it closes
// fd itself.
std::string readAll(int fd)
{
    std::string text;
    char chunk[256];
    ssize_t n;
    while ((n = read(fd, chunk, sizeof chunk)) > 0)
        text.append(chunk, n);
    close(fd);
    return text;
}

bool endsWithin(pid_t child, int milliseconds)
{
    // Polls every 10 ms, so 300 ms gives 30 checks; WNOWAIT leaves the child unreaped so
    // runChild's later waitpid still gets its status.
    for (int waited = 0; waited < milliseconds; waited += 10) {
        if (waitpid(child, nullptr, WNOHANG | WNOWAIT) == child)
            return true;
        usleep(10000);
    }
    return false;
}

// Runs failing in a child process with standard input at its end, or on a pipe whose
// writer is handed to feedInput; returns how the child ended.
Ended runChild(const std::function<void()>& failing,
               const std::function<void(pid_t, int)>& feedInput = nullptr)
{
    int input[2], output[2], error[2];
    // The OR of the three results is zero only when all three pipes were made.
    EXPECT_EQ(0, pipe(input) | pipe(output) | pipe(error));
    // Flushed before fork so that output buffered in the parent is not written a second time by
    // the child's copy.
    fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        // Without feedInput, standard input is /dev/null, where a read meets end of file at once.
        dup2(feedInput ? input[0] : open("/dev/null", O_RDONLY), 0);
        dup2(output[1], 1);
        dup2(error[1], 2);
        // Fully buffered, printf output stays in the child's buffer until something flushes it,
        // which is what the flush and atexit tests rely on.
        setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);  // as on a pipe: held until exit
        failing();
        _exit(111);  // the failure exit returned
    }
    // The parent closes its copies of the write ends, or readAll would never see end of file.
    close(input[0]);
    close(output[1]);
    close(error[1]);
    if (feedInput)
        feedInput(child, input[1]);
    // Closing the writer after feedInput gives the child end of file on its input.
    close(input[1]);
    Ended ended{-1, readAll(output[0]), readAll(error[0])};
    int status;
    waitpid(child, &status, 0);
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ended;
}

void useForm(int exitCode, bool awaitsInput)
{
    failureExitCode = exitCode;
    failureExitAwaitsInput = awaitsInput;
}

}  // namespace

TEST(FailureExitTest, EachFormWritesTheLineAndEndsWithItsCode)
{
    struct Form {
        int exitCode;
        bool awaitsInput;
    };
    // The awaiting form gets /dev/null as input here, so it still ends.
    for (Form form : {Form{99, false}, Form{1, false}, Form{1, true}}) {
        Ended ended = runChild([&] {
            useForm(form.exitCode, form.awaitsInput);
            errno = 0;
            exitWithSocketError("bind failed");
        });
        EXPECT_EQ(form.exitCode, ended.exitCode);
        EXPECT_EQ("bind failed: 0\n", ended.error);
        EXPECT_EQ("", ended.output);
    }
}

TEST(FailureExitTest, MessageIsWrittenAsItStandsNeverAsAFormat)
{
    const char* cp932 = "\x83\x6f\x83\x43\x83\x93\x83\x68\x82\xc9\x8e\xb8\x94\x73";  // バインドに失敗
    // "%s" and "%n" would read or write through missing arguments if the message were used as a
    // format; the second entry is a non-ASCII byte string.
    for (std::string message : {"100% %s %n failed", cp932}) {
        Ended ended = runChild([&] {
            errno = 98;
            exitWithSocketError(message.c_str());
        });
        EXPECT_EQ(message + ": 98\n", ended.error);
    }
}

TEST(FailureExitTest, FlushesWhatStandardOutputHeld)
{
    Ended ended = runChild([] {
        printf("held");
        errno = 32;
        exitWithSocketError("send() failed");
    });
    EXPECT_EQ("held", ended.output);
    EXPECT_EQ(99, ended.exitCode);
}

TEST(FailureExitTest, EndsWithoutRunningAtExitHandlers)
{
    // Another thread may still be using what such a handler tears down.
    Ended ended = runChild([] {
        // If exit ran this handler, "torn down" would reach standard output.
        atexit([] { printf("torn down"); });
        errno = 0;
        exitWithSocketError("send() failed");
    });
    EXPECT_EQ("", ended.output);
    EXPECT_EQ(99, ended.exitCode);
}

TEST(FailureExitTest, FailureOnASecondThreadEndsTheProcessWithThatThreadsError)
{
    Ended ended = runChild([] {
        errno = 0;
        // The main thread's errno is 0 and this thread's 104, so the expected ": 104" shows the
        // calling thread's errno is printed.
        std::thread([] {
            errno = 104;
            exitWithSocketError("send() failed");
        }).join();
    });
    EXPECT_EQ("send() failed: 104\n", ended.error);
    EXPECT_EQ(99, ended.exitCode);
}

TEST(FailureExitTest, AwaitingFormEndsOnlyAfterACharacterArrives)
{
    bool endedBeforeInput = true;
    Ended ended = runChild(
        [] {
            useForm(1, true);
            errno = 11;
            exitWithSocketError("pthread_create() failed");
        },
        [&](pid_t child, int input) {
            // Up to 300 ms must pass with the child still running before the byte is written.
            endedBeforeInput = endsWithin(child, 300);
            EXPECT_EQ(1, write(input, "x", 1));
        });
    EXPECT_FALSE(endedBeforeInput);
    EXPECT_EQ("pthread_create() failed: 11\n", ended.error);
    EXPECT_EQ(1, ended.exitCode);
}
