/*
 * Runs a built program as a child with its standard streams on pipes and watches it from the test.
 * The constructor forks and starts a reader thread for each collected stream; each appends to its
 * string under mutex and notifies changed, and the wait methods sleep on that condition variable.
 * closedStreams counts streams that will not grow any more, an uncollected stdout included, so
 * waitForExit can wait for it to reach two. The other checks read the child's entries under /proc.
 */
#include "server_process.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// How long a stream must stay unchanged to count as settled.
static const auto settleTime = 300ms;

std::string programPath(const std::string& name)
{
    return std::string(BIN_DIR) + "/" + name;
}

ServerProcess::ServerProcess(const std::string& program, std::vector<std::string> environment,
                             Output outputTo, std::vector<int> closed)
{
    int input[2], output[2], error[2];
    if (pipe(input) || pipe(output) || pipe(error))
        abort();
    // For readerGone, closing the read end before the fork leaves no process holding it, so the
    // program writes into a pipe with no reader; an uncollected stdout has no reader thread, so it
    // is counted as closed here.
    if (outputTo != Output::collected) {
        close(output[0]);
        closedStreams++;
    }
    if (outputTo == Output::limitedFile) {
        char path[] = "/tmp/server-output-XXXXXX";
        close(output[1]);
        // The write end of the pipe is replaced by a fresh temporary file; mkstemp fills in the
        // X's, and the name is kept so that the destructor can unlink it.
        output[1] = mkstemp(path);
        outputPath = path;
    }
    childPid = fork();
    if (childPid == 0) {
        dup2(input[0], 0);
        dup2(output[1], 1);
        dup2(error[1], 2);
        // The limit holds for every file the child writes, not only its stdout file.
        rlimit fileSize = {outputFileLimit, outputFileLimit};
        if (outputTo == Output::limitedFile)
            setrlimit(RLIMIT_FSIZE, &fileSize);
        // Closes every inherited pipe end, so the child holds only its three standard streams; in
        // particular, a copy of the input pipe's write end would keep its standard input from ever
        // reaching end of file.
        for (int fd = 3; fd < 1024; fd++)
            close(fd);
        for (int fd : closed)
            close(fd);  // its pipe's reader then finds it at its end at once
        // putenv keeps the pointer it is given, which stays valid because environment lives until
        // exec replaces the process.
        for (std::string& entry : environment)
            putenv(entry.data());
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(input[0]);
    // The parent closes the child's ends, so each reader reaches end of file once the child's
    // copies are closed.
    close(output[1]);
    close(error[1]);
    inputFd = input[1];
    if (outputTo == Output::collected)
        stdoutReader = std::thread(&ServerProcess::collect, this, output[0], std::ref(stdoutText));
    stderrReader = std::thread(&ServerProcess::collect, this, error[0], std::ref(stderrText));
}

ServerProcess::~ServerProcess()
{
    if (running()) {
        // Killed and reaped before the joins, so that the readers reach end of file and the joins
        // can return.
        kill(childPid, SIGKILL);
        waitForExit();
    }
    closeInput();
    if (stdoutReader.joinable())
        stdoutReader.join();
    stderrReader.join();
    if (!outputPath.empty())
        unlink(outputPath.c_str());
}

void ServerProcess::collect(int fd, std::string& into)
{
    char chunk[4096];
    ssize_t length;
    // Each chunk is appended and waiters are woken at once, so waitForText sees partial output;
    // read returning 0 or an error ends the loop.
    while ((length = read(fd, chunk, sizeof chunk)) > 0) {
        std::lock_guard<std::mutex> lock(mutex);
        into.append(chunk, length);
        changed.notify_all();
    }
    close(fd);
    std::lock_guard<std::mutex> lock(mutex);
    closedStreams++;
    changed.notify_all();
}

bool ServerProcess::waitUntilListening(bool udp, std::chrono::milliseconds timeout)
{
    // Ask the kernel, not the port: a probing connection would be the server's first client.
    const char* table = udp ? "/proc/self/net/udp" : "/proc/self/net/tcp";
    const std::string state = udp ? " 07 " : " 0A ";
    auto deadline = Clock::now() + timeout;
    // The socket table is read afresh on each pass, every 10 ms.
    while (Clock::now() < deadline) {
        std::ifstream sockets(table);
        std::string line;
        while (std::getline(sockets, line))
            if (line.find(":1F40 ") != std::string::npos && line.find(state) != std::string::npos)
                return true;
        if (!running())
            return false;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// How many times text stands in collected, without overlaps.
static int occurrences(const std::string& collected, const std::string& text)
{
    int found = 0;
    // Searching on past the end of each match keeps overlaps out: "aa" counts once in "aaa".
    for (size_t at = collected.find(text); at != std::string::npos;
         at = collected.find(text, at + text.size()))
        found++;
    return found;
}

bool ServerProcess::waitForText(const std::string& stream, const std::string& text, int count,
                                std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(mutex);
    const std::string& collected = stream == "out" ? stdoutText : stderrText;
    // The predicate is checked under the lock before any waiting, so text that has already been
    // collected returns at once.
    return changed.wait_for(lock, timeout,
                            [&] { return occurrences(collected, text) >= count; });
}

bool ServerProcess::waitForOutput(const std::string& text, std::chrono::milliseconds timeout)
{
    return waitForText("out", text, 1, timeout);
}

bool ServerProcess::waitForError(const std::string& text, std::chrono::milliseconds timeout)
{
    return waitForText("err", text, 1, timeout);
}

bool ServerProcess::waitForOutput(const std::string& text, int count,
                                  std::chrono::milliseconds timeout)
{
    return waitForText("out", text, count, timeout);
}

bool ServerProcess::waitForError(const std::string& text, int count,
                                 std::chrono::milliseconds timeout)
{
    return waitForText("err", text, count, timeout);
}

std::string ServerProcess::settled(const std::string& stream)
{
    std::unique_lock<std::mutex> lock(mutex);
    const std::string& collected = stream == "out" ? stdoutText : stderrText;
    // A stream that never settles is taken as it is at the deadline.
    auto deadline = Clock::now() + waitDeadline;
    size_t seen;
    do
        seen = collected.size();
    // Each pass waits up to settleTime for growth; a quiet settleTime ends the loop, and output
    // that keeps growing is taken as it is at the deadline.
    while (changed.wait_for(lock, settleTime, [&] { return collected.size() != seen; }) &&
           Clock::now() < deadline);
    return collected;
}

std::string ServerProcess::settledOutput()
{
    return settled("out");
}

std::string ServerProcess::settledError()
{
    return settled("err");
}

std::string ServerProcess::outputFile()
{
    std::ifstream file(outputPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

std::string ServerProcess::output()
{
    std::lock_guard<std::mutex> lock(mutex);
    return stdoutText;
}

std::string ServerProcess::error()
{
    std::lock_guard<std::mutex> lock(mutex);
    return stderrText;
}

void ServerProcess::writeInput(const std::string& bytes)
{
    if (write(inputFd, bytes.data(), bytes.size()) < 0)
        perror("write to child");
}

void ServerProcess::closeInput()
{
    if (inputFd >= 0)
        close(inputFd);
    inputFd = -1;
}

int ServerProcess::waitForExit(std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (exitStatus == -1 && Clock::now() < deadline) {
        int status;
        // WNOHANG makes this a check every 5 ms; once the child is reaped, exitStatus is cached
        // and later calls return it without calling waitpid.
        if (waitpid(childPid, &status, WNOHANG) == childPid) {
            exitStatus = status;
            // Let the readers take the last output before it is looked at.
            std::unique_lock<std::mutex> lock(mutex);
            // Waits up to waitDeadline for both readers to reach end of file.
            changed.wait_for(lock, waitDeadline, [this] { return closedStreams == 2; });
            break;
        }
        std::this_thread::sleep_for(5ms);
    }
    return exitStatus;
}

// Whether every thread of process is stopped by a signal.
static bool allThreadsStopped(pid_t process)
{
    for (const auto& thread :
         std::filesystem::directory_iterator("/proc/" + std::to_string(process) + "/task")) {
        std::ifstream stat(thread.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The state follows the name, which may hold blanks.
        size_t nameEnd = line.rfind(')');
        // rfind finds the last ')', so a name that holds ')' is passed over whole; a state of T
        // means stopped.
        if (nameEnd == std::string::npos || line.compare(nameEnd, 3, ") T") != 0)
            return false;
    }
    return true;
}

bool ServerProcess::stop(std::chrono::milliseconds timeout)
{
    kill(childPid, SIGSTOP);
    auto deadline = Clock::now() + timeout;
    while (!allThreadsStopped(childPid)) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

void ServerProcess::resume()
{
    kill(childPid, SIGCONT);
}

bool ServerProcess::running()
{
    return waitForExit(0ms) == -1;
}

bool ServerProcess::waitForThreadCount(int count, std::chrono::milliseconds timeout)
{
    auto deadline = Clock::now() + timeout;
    while (threadCount() != count && Clock::now() < deadline)
        std::this_thread::sleep_for(10ms);
    // Checked once more after the loop, so a count reached right at the deadline still counts.
    return threadCount() == count;
}

int ServerProcess::openDescriptorCount()
{
    std::filesystem::directory_iterator descriptors("/proc/" + std::to_string(childPid) + "/fd");
    return std::distance(begin(descriptors), end(descriptors));
}

int ServerProcess::threadCount()
{
    std::ifstream status("/proc/" + std::to_string(childPid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Threads:", 0) == 0)
            return std::stoi(line.substr(8));
    return -1;
}

std::chrono::milliseconds ServerProcess::cpuTime()
{
    std::ifstream stat("/proc/" + std::to_string(childPid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // User and kernel time are fields 14 and 15; the name, field 2, may hold blanks.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int skipped = 0; skipped < 11; skipped++)
        fields >> field;
    long userTicks = 0, kernelTicks = 0;
    fields >> userTicks >> kernelTicks;
    // Ticks become milliseconds through the tick rate: 250 ticks at 100 a second give 2500 ms.
    return std::chrono::milliseconds((userTicks + kernelTicks) * 1000 / sysconf(_SC_CLK_TCK));
}

std::vector<std::string> failingCall(const std::string& call, int error, int passes,
                                     int failures)
{
    // The shim is loaded before the sanitizer runtime in sanitizer builds.
    std::string asanOptions = "ASAN_OPTIONS=verify_asan_link_order=0";
    // Any ASAN_OPTIONS that the test itself runs with are kept, after the link-order option.
    if (const char* inherited = getenv("ASAN_OPTIONS"))
        asanOptions += std::string(":") + inherited;
    std::vector<std::string> environment = {
        "LD_PRELOAD=" FAILING_CALLS_SHIM, "FAIL_CALL=" + call,
        "FAIL_ERRNO=" + std::to_string(error), "FAIL_AFTER=" + std::to_string(passes),
        asanOptions};
    if (failures >= 0)
        environment.push_back("FAIL_TIMES=" + std::to_string(failures));
    return environment;
}
