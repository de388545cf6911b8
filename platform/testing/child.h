// A forked copy of the test process, for tests that end a process in the middle of its
// work and look at what it left behind.
#pragma once

#include <functional>

namespace platform::testing {

// Runs `work` in a forked copy of this process, which then ends with status 0, and waits
// for its end. Returns its exit status, or -1 when it could not be started or was killed
// by a signal.
int RunInChildProcess(const std::function<void()>& work);

// The same, with the child running as the unprivileged user "nobody" (65534) when this
// process runs as root; otherwise as this process's user. `work` ends the child with the
// status that it returns.
int RunAsUnprivilegedChild(const std::function<int()>& work);

// Sends `process` the interrupt a terminal's Ctrl+C sends (SIGINT); false when it could
// not be sent.
bool InterruptProcess(int process);

}  // namespace platform::testing
