#include "support/kill_sweep.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/process.h"
#include "platform/testing/fault.h"
#include "support/child_wait.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

constexpr int kStartAttempts = 3;

// Runs the child program to its end: its exit code, or nothing when it could not be
// started or did not end within a minute (it is then ended).
std::optional<int> RunChild(const KillSweep& sweep, std::int64_t nth,
                            const std::u16string& countFile) {
    const std::u16string program = platform::FromNative(QUORVEL_KILL_SWEEP_CHILD);
    const std::u16string kind = sweep.run == SweptRun::Conversion ? u"convert" : u"recover";
    const std::vector<std::u16string> arguments = {
        program, kind, sweep.project, platform::FromNative(std::to_string(nth)), countFile};
    // Wine now and then fails to start a process, about once in a few thousand starts.
    // Starting the child is not what the sweep tests, so a failed start is tried again a
    // moment later, and said.
    std::optional<platform::ProcessId> child;
    for (int attempt = 1; !child && attempt <= kStartAttempts; ++attempt) {
        child = platform::StartProcess(program, arguments, {});
        if (!child) {
            std::cerr << "kill sweep: the child did not start (error " << platform::LastError()
                      << "), attempt " << attempt << " of " << kStartAttempts << "\n";
            std::this_thread::sleep_for(200ms);
        }
    }
    if (!child) {
        ADD_FAILURE() << "cannot start the child: error " << platform::LastError();
        return std::nullopt;
    }
    const platform::ChildStatus status = WaitForChild(*child, 60s);
    if (status.state != platform::ChildState::Exited) {
        ADD_FAILURE() << "the child did not end by itself within a minute, or was killed";
        return std::nullopt;
    }
    return status.code;
}

}  // namespace

std::int64_t SweepKills(const KillSweep& sweep) {
    TempFolder scratch;
    const std::filesystem::path countFile = scratch.Path() / "calls";
    sweep.make();
    if (RunChild(sweep, 0, ToU16(countFile)) != 0) {
        ADD_FAILURE() << "the uninterrupted run in the child failed";
        return 0;
    }
    const std::int64_t calls = std::stoll("0" + ReadBytes(countFile));
    std::int64_t killed = 0;
    for (std::int64_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("killed before call " + std::to_string(nth) + " of " + std::to_string(calls));
        sweep.make();
        const std::optional<int> status = RunChild(sweep, nth, u"");
        EXPECT_TRUE(status == platform::fault::kEndedExitStatus || status == 0)
            << status.value_or(-1);
        killed += status == platform::fault::kEndedExitStatus ? 1 : 0;
        sweep.check(nth, status == platform::fault::kEndedExitStatus);
        if (::testing::Test::HasFatalFailure()) {
            break;
        }
    }
    EXPECT_GT(killed, calls / 2) << "the child ends where the plan says";
    return calls;
}
