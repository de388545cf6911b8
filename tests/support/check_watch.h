// What a check (--check) must hold to, for the tests of both checks: it makes no call that
// writes, changes nothing in the tree, and keeps to that whatever platform call fails.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "basics/Run.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/platform_call_log.h"
#include "support/tree_snapshot.h"

struct WatchedCheck {
    basics::CheckVerdict verdict = basics::CheckVerdict::WouldFail;
    std::vector<std::string> writes;  // the writing calls it made, by name
};

// Runs `check` (which gives a verdict) and records its writing calls.
template <typename Check>
WatchedCheck WatchCheck(Check&& check) {
    WritingCallLog log;
    WatchedCheck watched;
    watched.verdict = check();
    watched.writes = log.Writes();
    return watched;
}

// Makes each platform call of `check` fail in turn: every time, no write, no change below
// root, and never "nothing to do" (`check` is run on a project with work to do).
template <typename Check>
void ExpectCheckChangesNothingUnderFaults(const std::filesystem::path& root, Check&& check) {
    const TreeStamps before = StampTree(root);
    const std::int64_t calls = CountPlatformCalls(check);
    ASSERT_GT(calls, 0);
    for (std::int64_t call = 1; call <= calls; ++call) {
        FaultGuard guard;
        platform::fault::FailNthCall(call, EIO);
        const WatchedCheck watched = WatchCheck(check);
        EXPECT_TRUE(watched.writes.empty()) << "call " << call;
        EXPECT_NE(watched.verdict, basics::CheckVerdict::NothingToDo) << "call " << call;
        EXPECT_EQ(StampTree(root), before) << "call " << call;
    }
}
