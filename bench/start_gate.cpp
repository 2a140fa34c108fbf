#include "start_gate.h"

#include <thread>

// Ample time to start a slice's threads, even on a busy machine.
static const auto leadTime = std::chrono::milliseconds(20);
static const auto leadPerThread = std::chrono::microseconds(200);

void closeGate(StartGate& gate, size_t threads, Clock::duration length)
{
    gate.start = Clock::now() + leadTime + threads * leadPerThread;
    gate.until = gate.start + length;
}

Clock::time_point passGate(StartGate& gate)
{
    if (Clock::now() >= gate.start)
        gate.late++;
    std::this_thread::sleep_until(gate.start);
    return gate.until;
}

bool allOnTime(const StartGate& gate)
{
    return gate.late == 0;
}
