#pragma once

#include "deadline.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using Clock = std::chrono::steady_clock;

// Path of a built program, e.g. programPath("quirrel").
std::string programPath(const std::string& name);

// What becomes of a program's standard output.
enum class Output {
    collected,
    readerGone,  // a pipe whose reader has gone before the program starts
    limitedFile, // a file of its own that may grow to outputFileLimit bytes, no further
};

constexpr long outputFileLimit = 4096;

// A built program started as a child process with its standard streams on pipes.
// Standard output and standard error are collected in the background.
class ServerProcess {
public:
    // environment: extra NAME=VALUE entries, e.g. the failing-calls shim. closed: standard
    // descriptors (0, 1, 2) that the program starts with closed, as a careless service
    // manager may leave them: a closed one's stream reads as empty, and one must not
    // write input to a closed standard input.
    explicit ServerProcess(const std::string& program, std::vector<std::string> environment = {},
                           Output output = Output::collected, std::vector<int> closed = {});
    ~ServerProcess();

    pid_t pid() const { return childPid; }

    // Stops every thread of the process and waits until they all stand still (false on
    // timeout); resume lets them go on. Meanwhile the kernel still takes its traffic.
    bool stop(std::chrono::milliseconds timeout = waitDeadline);
    void resume();

    // Waits until the process listens on TCP (or has bound UDP) port 8000.
    bool waitUntilListening(bool udp = false, std::chrono::milliseconds timeout = waitDeadline);

    // Waits until standard output (or error) holds text; false on timeout.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds timeout = waitDeadline);
    bool waitForError(const std::string& text, std::chrono::milliseconds timeout = waitDeadline);
    // Waits until standard output (or error) holds text count times or more; false on timeout.
    bool waitForOutput(const std::string& text, int count,
                       std::chrono::milliseconds timeout = waitDeadline);
    bool waitForError(const std::string& text, int count,
                      std::chrono::milliseconds timeout = waitDeadline);
    // What standard output (or error) holds so far. A check compares it exactly once a
    // wait has seen what it expects, for the collecting thread may still be behind.
    std::string output();
    std::string error();
    // What standard output (or error) holds once nothing more has come for a short while,
    // for a check that nothing more is written.
    std::string settledOutput();
    std::string settledError();
    // What the program wrote into its limited file.
    std::string outputFile();

    void writeInput(const std::string& bytes);
    void closeInput();

    // Waits for the process to end: its wait status, or -1 on timeout.
    int waitForExit(std::chrono::milliseconds timeout = waitDeadline);
    // Waits until the process has count threads; false on timeout.
    bool waitForThreadCount(int count, std::chrono::milliseconds timeout = waitDeadline);
    int openDescriptorCount();
    bool running();
    int threadCount();
    // Processor time used so far, in user and kernel mode together.
    std::chrono::milliseconds cpuTime();

private:
    bool waitForText(const std::string& stream, const std::string& text, int count,
                     std::chrono::milliseconds timeout);
    std::string settled(const std::string& stream);
    void collect(int fd, std::string& into);

    pid_t childPid = -1;
    int inputFd = -1;
    int exitStatus = -1;
    int closedStreams = 0;
    std::string outputPath;  // the limited file's
    std::mutex mutex;
    std::condition_variable changed;
    std::string stdoutText;
    std::string stderrText;
    std::thread stdoutReader;
    std::thread stderrReader;
};

// The shim environment that makes the named call fail, after letting it through
// passes times, for failures calls (-1: for ever); see failing_calls.cpp.
std::vector<std::string> failingCall(const std::string& call, int error = 5, int passes = 0,
                                     int failures = -1);
