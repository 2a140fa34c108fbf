#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <shared_mutex>

using Clock = std::chrono::steady_clock;

// Holds the threads of a measured slice until every one of them runs, so that no thread's
// start falls inside the measured time. The slice's end is set as the gate opens.
struct StartGate {
    std::shared_mutex closed;  // held by the measuring thread until every thread has come
    std::atomic<size_t> arrived{0};
    Clock::time_point until;
};

// Called by the measuring thread before it starts the slice's threads.
void closeGate(StartGate& gate);

// Called by each thread of the slice: waits for the gate to open, returns the slice's end.
Clock::time_point passGate(StartGate& gate);

// Waits until threads threads have come to the gate, then lets them go for length.
void openGate(StartGate& gate, size_t threads, Clock::duration length);
