#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>

using Clock = std::chrono::steady_clock;

// Starts the threads of a measured slice at one instant, set before they are started and
// far enough ahead for all of them to be running by then, so that no thread's start falls
// inside the measured time. Each waits for that instant on a timer of its own: threads
// that one thread wakes together (all waiting on one lock) crowd the cores near it at
// first, and that cost quirrel a fifth of its rate against xinetd (README.md).
struct StartGate {
    Clock::time_point start;
    Clock::time_point until;
    std::atomic<size_t> late{0};  // threads that came after the start
};

// Called by the measuring thread before it starts the slice's threads.
void closeGate(StartGate& gate, size_t threads, Clock::duration length);

// Called by each thread of the slice: waits for the start, returns the slice's end.
Clock::time_point passGate(StartGate& gate);

// Whether every thread came before the start; once the threads have ended.
bool allOnTime(const StartGate& gate);
