/*
 * Runs the skarrow program as a child process and checks its output, its processor use and its
 * failure exits. One test reads the kernel thread id the program prints and checks that this
 * thread blocks in recvfrom. Another checks that the idle program uses under a tenth of the
 * elapsed time. With pthread_create made to fail through the preloaded shim, the program must
 * write its error and then wait for a character. With UDP port 8000 held and standard input
 * closed, it must exit with 1 at once, after its bind message.
 */
#include "clients.h"
#include "cp932.h"
#include "server_process.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Waits until a thread of the process is blocked in the given system call.
bool waitUntilBlockedIn(pid_t process, long thread, long call)
{
    // /proc/<pid>/task/<tid> is one thread's directory. Its syscall file begins with the number of
    // the call the thread is blocked in.
    std::string path = "/proc/" + std::to_string(process) + "/task/" + std::to_string(thread);
    for (auto deadline = Clock::now() + 5s; Clock::now() < deadline;) {
        std::ifstream syscall(path + "/syscall");  // its number, or "running"
        long number = -1;
        // When the file reads "running" the extraction fails, so the loop polls every 10 ms for up
        // to 5 s.
        if (syscall >> number && number == call)
            return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

}  // namespace

TEST(SkarrowTest, PrintsTheKernelIdOfTheThreadThatReceives)
{
    ServerProcess server(programPath("skarrow"));
    ASSERT_TRUE(server.waitForOutput("\n"));
    std::smatch line;
    std::string output = server.output();
    ASSERT_TRUE(std::regex_match(output, line, std::regex("with thread ([0-9]+)\n"))) << output;
    long threadID = std::stol(line[1]);
    // A process's main thread has a thread id equal to its pid, so a different id shows that
    // another thread receives.
    EXPECT_NE(server.pid(), threadID);
    EXPECT_TRUE(waitUntilBlockedIn(server.pid(), threadID, SYS_recvfrom));
}

TEST(SkarrowTest, IdleServerUsesAlmostNoProcessorTime)
{
    ServerProcess server(programPath("skarrow"));
    ASSERT_TRUE(server.waitForOutput("with thread "));
    std::chrono::milliseconds before = server.cpuTime();
    auto start = Clock::now();
    std::this_thread::sleep_for(1s);
    auto busy = server.cpuTime() - before;
    auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // A thread that spins takes all of a processor, or most of one on a loaded machine.
    EXPECT_LT(busy, elapsed / 10) << busy.count() << " ms of " << elapsed.count() << " ms";
}

TEST(SkarrowTest, FailedThreadStartWritesItsLineThenWaitsForACharacter)
{
    // pthread functions report errors by their return value, so the shim returns 11 instead of
    // setting errno.
    ServerProcess server(programPath("skarrow"), failingCall("pthread_create", 11));
    ASSERT_TRUE(server.waitForError("pthread_create() failed: 11\n"));
    // A result of -1 here means the server is still running after 300 ms.
    EXPECT_EQ(-1, server.waitForExit(300ms)) << "ended before any input";
    server.writeInput("x");
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ("pthread_create() failed: 11\n", server.error());
    EXPECT_EQ("", server.output());
}

TEST(SkarrowTest, FailureWithStandardInputAtItsEndDoesNotWait)
{
    // Holding UDP port 8000 on every interface makes the server's bind fail with 98, which is
    // EADDRINUSE on Linux.
    int holder = holdServerPort(SOCK_DGRAM);
    ASSERT_GE(holder, 0);
    ServerProcess server(programPath("skarrow"));
    // Input is closed before the failure, so the server's wait for a character meets end of input
    // at once.
    server.closeInput();
    int status = server.waitForExit();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "status " << status;
    EXPECT_EQ(cp932("バインドに失敗") + ": 98\n", server.error());
    close(holder);
}
