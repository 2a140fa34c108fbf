#include "start_gate.h"

#include <mutex>
#include <thread>

static const auto arrivalCheck = std::chrono::microseconds(200);

void closeGate(StartGate& gate)
{
    gate.closed.lock();
}

Clock::time_point passGate(StartGate& gate)
{
    gate.arrived++;
    // Shared: once the gate opens, every thread passes at once, none after another.
    std::shared_lock<std::shared_mutex> passing(gate.closed);
    return gate.until;
}

void openGate(StartGate& gate, size_t threads, Clock::duration length)
{
    while (gate.arrived < threads)
        std::this_thread::sleep_for(arrivalCheck);
    gate.until = Clock::now() + length;
    gate.closed.unlock();
}
