// An observer that asks a run to stop once the run has made a given number of operating-
// system calls (counted by the fault plan since its last reset), so that a test can stop a
// run before each of its calls in turn.
#pragma once

#include <cstdint>

#include "platform/testing/fault.h"
#include "support/log_recorder.h"

class StopAtCall final : public basics::RunObserver {
  public:
    explicit StopAtCall(std::int64_t calls) : calls_(calls) {}

    void Log(const basics::LogLine& line) override { log.Log(line); }
    bool StopRequested() override { return platform::fault::CallCount() >= calls_; }

    LogRecorder log;

  private:
    std::int64_t calls_;
};
