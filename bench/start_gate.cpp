#include "start_gate.h"

#include <algorithm>
#include <thread>

// From the moment the last thread says it runs to the start: time for each to take its
// wake-up and set its own timer.
static const auto leadTime = std::chrono::milliseconds(5);
static const auto leadPerThread = std::chrono::microseconds(20);
static const int mostDoublings = sliceAttempts;

// How often the lead has been doubled: a machine busy enough to make one slice late
// would make the next one late too, so the later slices keep the longer lead.
static int leadDoublings = 0;

void closeGate(StartGate& gate, size_t threads, Clock::duration length)
{
    gate.threads = threads;
    gate.length = length;
    gate.lead = (leadTime + threads * leadPerThread) * (1 << leadDoublings);
    gate.closed.lock();
}

void openGate(StartGate& gate)
{
    std::unique_lock<std::mutex> hold(gate.arrivals);
    gate.allArrived.wait(hold, [&] { return gate.arrived == gate.threads; });
    gate.start = Clock::now() + gate.lead;
    gate.until = gate.start + gate.length;
    gate.closed.unlock();
}

Clock::time_point passGate(StartGate& gate)
{
    {
        std::lock_guard<std::mutex> hold(gate.arrivals);
        if (++gate.arrived == gate.threads)
            gate.allArrived.notify_one();
    }
    std::shared_lock<std::shared_mutex> open(gate.closed);
    if (Clock::now() >= gate.start)
        gate.late++;
    open.unlock();
    std::this_thread::sleep_until(gate.start);
    return gate.until;
}

bool endSlice(const StartGate& gate)
{
    if (gate.late == 0)
        return true;
    leadDoublings = std::min(leadDoublings + 1, mostDoublings);
    return false;
}
