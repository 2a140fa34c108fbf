// file_write_rate: how many writes a second one file takes from threads that share it, as
// a TCP server's client threads share its standard output.
//
//   file_write_rate FILE SECONDS THREADS...
//
// Opens FILE once; each thread writes a line of 33 bytes (a whole echoed chunk and its
// newline) with one write, and again, until its slice ends. The thread counts take turns
// in rounds, each a slice of each round; each gets SECONDS in all. Prints one line per
// count: "THREADS median least greatest again", in writes a second over the rounds, and
// how many of its slices were run again.

#include "start_gate.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <thread>
#include <unistd.h>
#include <vector>

static const int rounds = 5;
static const char line[] = "0a000001" "0a000001" "0a000001" "0a000001" "\n";

static int file = -1;

static void writeLines(StartGate& gate, long& writes)
{
    Clock::time_point until = passGate(gate);
    while (Clock::now() < until)
        if (write(file, line, sizeof line - 1) == sizeof line - 1)
            writes++;
}

// Writes a second in one try of a slice; -1 when a thread came after the start.
static double tryWrites(int threadCount, Clock::duration length)
{
    std::vector<long> writes(threadCount);
    StartGate gate;
    closeGate(gate, threadCount, length);
    std::vector<std::thread> threads;
    for (int i = 0; i < threadCount; i++)
        threads.emplace_back(writeLines, std::ref(gate), std::ref(writes[i]));
    openGate(gate);
    for (std::thread& thread : threads)
        thread.join();
    if (!endSlice(gate))
        return -1;
    long total = 0;
    for (long ofThread : writes)
        total += ofThread;
    return total / std::chrono::duration<double>(length).count();
}

// A slice with a late thread is run again; runAgain counts those tries.
static double writesPerSecond(int threadCount, Clock::duration length, int& runAgain)
{
    double rate = tryWrites(threadCount, length);
    for (int attempt = 1; rate < 0; attempt++) {
        if (attempt == sliceAttempts) {
            fprintf(stderr, "file_write_rate: no try of a slice had every thread on time\n");
            exit(1);
        }
        runAgain++;
        rate = tryWrites(threadCount, length);
    }
    return rate;
}

static bool countsValid(int argc, char** argv)
{
    for (int i = 3; i < argc; i++)
        if (atoi(argv[i]) <= 0)
            return false;
    return argc > 3;
}

int main(int argc, char** argv)
{
    double seconds = argc > 3 ? atof(argv[2]) : 0;
    if (!countsValid(argc, argv) || seconds <= 0) {
        fprintf(stderr, "usage: file_write_rate FILE SECONDS THREADS...\n");
        return 2;
    }
    file = open(argv[1], O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (file < 0) {
        perror("file_write_rate: open");
        return 1;
    }
    auto slice = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(seconds / rounds));
    std::vector<std::vector<double>> rates(argc - 3);
    std::vector<int> runAgain(argc - 3);
    for (int round = 0; round < rounds; round++)
        for (int i = 3; i < argc; i++)
            rates[i - 3].push_back(writesPerSecond(atoi(argv[i]), slice, runAgain[i - 3]));
    for (int i = 3; i < argc; i++) {
        std::vector<double>& ofCount = rates[i - 3];
        std::sort(ofCount.begin(), ofCount.end());
        printf("%s %.0f %.0f %.0f %d\n", argv[i], ofCount[rounds / 2], ofCount.front(),
               ofCount.back(), runAgain[i - 3]);
    }
}
