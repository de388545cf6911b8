// Clears planned platform faults when a test scope ends, also when an assertion fails.
#pragma once

#include <cstdint>

#include "platform/testing/fault.h"

class FaultGuard {
  public:
    FaultGuard() { platform::fault::Reset(); }
    ~FaultGuard() { platform::fault::Reset(); }
    FaultGuard(const FaultGuard&) = delete;
    FaultGuard& operator=(const FaultGuard&) = delete;
};

// Counts the platform calls that `run` makes when nothing fails.
template <typename Run>
std::int64_t CountPlatformCalls(Run&& run) {
    platform::fault::Reset();
    run();
    const std::int64_t calls = platform::fault::CallCount();
    platform::fault::Reset();
    return calls;
}
