#pragma once

#include <chrono>

using namespace std::chrono_literals;

// How long a test waits at most for what a program or a peer should do: ample on a busy
// machine, and spent in full only by a test that fails.
constexpr std::chrono::milliseconds waitDeadline = 20s;
