/*
 * Polls the child every 2 ms until it is no longer running or the limit passes. At the deadline
 * the child is ended, and the last Running status is returned without polling again.
 */
#include "support/child_wait.h"

#include <thread>

platform::ChildStatus WaitForChild(platform::ProcessId child, std::chrono::milliseconds limit) {
    // Short naps: most children end within milliseconds.
    constexpr std::chrono::milliseconds kNap(2);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const platform::ChildStatus status = platform::PollChild(child);
        if (status.state != platform::ChildState::Running) {
            return status;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            platform::EndProcess(child);
            return status;
        }
        std::this_thread::sleep_for(kNap);
    }
}
