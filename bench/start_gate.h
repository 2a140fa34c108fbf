#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <shared_mutex>

using Clock = std::chrono::steady_clock;

// A slice with a late thread is run again, at most this many times in all, and this and
// the later slices get twice the lead: a machine that is merely busy has its threads
// going well within it.
constexpr int sliceAttempts = 6;

// Starts the threads of a measured slice at one instant, set only once every one of
// them is running and has said so, a short lead ahead. The threads learn it together,
// none waiting for another to take a lock after it, and each then waits for the instant
// on a timer of its own, so that they do not crowd the cores near one waker at the start.
// A thread that still comes after it makes the slice late: its figures do not count.
struct StartGate {
    size_t threads = 0;
    Clock::duration length{};
    Clock::duration lead{};
    std::mutex arrivals;
    std::condition_variable allArrived;  // the measuring thread waits for the last one
    size_t arrived = 0;
    std::shared_mutex closed;  // held by the measuring thread until the start is set
    Clock::time_point start;
    Clock::time_point until;
    std::atomic<size_t> late{0};  // threads that came after the start
};

// Called by the measuring thread before it starts the slice's threads.
void closeGate(StartGate& gate, size_t threads, Clock::duration length);

// Called by the measuring thread once it has started them: sets the start when every
// one is running.
void openGate(StartGate& gate);

// Called by each thread of the slice: waits for the start, returns the slice's end.
Clock::time_point passGate(StartGate& gate);

// Called once the threads have ended: returns whether every thread came before the start.
// When one did not, it doubles the lead of the slices after it.
bool endSlice(const StartGate& gate);
