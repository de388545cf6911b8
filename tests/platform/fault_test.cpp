// The fault seam itself: the Nth call, or calls of one kind, fail with the chosen error.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"

namespace {

// With the plan set on the second call, only the second GetEntryInfo fails, with EROFS. The third
// succeeds again, and the count stands at 3.
TEST(FaultTest, NthCallFailsOnceWithItsError) {
    FaultGuard guard;
    platform::fault::FailNthCall(2, EROFS);
    EXPECT_TRUE(platform::GetEntryInfo(u"/"));   // call 1
    EXPECT_FALSE(platform::GetEntryInfo(u"/"));  // call 2
    EXPECT_EQ(platform::LastError(), EROFS);
    EXPECT_TRUE(platform::fault::Delivered());
    EXPECT_TRUE(platform::GetEntryInfo(u"/"));  // call 3
    EXPECT_EQ(platform::fault::CallCount(), 3);
}

// Without a number, every call of that kind fails. With 2, only the second Environment call fails,
// and the third succeeds again.
TEST(FaultTest, CallsOfOneKindFailEveryTimeOrOnlyTheNth) {
    FaultGuard guard;
    platform::fault::FailCalls(platform::Call::LinkStat, EACCES);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(platform::GetEntryInfo(u"/"));
        EXPECT_EQ(platform::LastError(), EACCES);
    }
    platform::fault::Reset();
    platform::fault::FailCalls(platform::Call::Environment, EIO, 2);
    EXPECT_TRUE(platform::GetEnvironmentVariable(u"PATH").has_value());
    EXPECT_FALSE(platform::GetEnvironmentVariable(u"PATH").has_value());
    EXPECT_TRUE(platform::GetEnvironmentVariable(u"PATH").has_value());
}

// Reset drops a plan that never fired, so the next call succeeds and Delivered stays false, and it
// restarts the count, which this call makes 1. The same test checks the name each system gives the
// rename call.
TEST(FaultTest, ResetClearsThePlanAndTheCount) {
    FaultGuard guard;
    platform::fault::FailNthCall(1, EIO);
    platform::fault::Reset();
    EXPECT_TRUE(platform::GetEntryInfo(u"/"));
    EXPECT_FALSE(platform::fault::Delivered());
    EXPECT_EQ(platform::fault::CallCount(), 1);
#if defined(_WIN32)
    EXPECT_STREQ(platform::CallName(platform::Call::Rename), "MoveFileExW");
#else
    EXPECT_STREQ(platform::CallName(platform::Call::Rename), "renameat2");
#endif
}

// The worker's second LinkStat call is held before it is made. After the pause is reached and 20
// ms more, only the first call has finished. Resume lets the other two through, and once nothing
// is held, WaitUntilPaused answers false.
TEST(FaultTest, APausedCallWaitsUntilResumed) {
    FaultGuard guard;
    platform::fault::PauseAtCall(platform::Call::LinkStat, 2);
    std::atomic<int> done{0};
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(platform::GetEntryInfo(u"/"));
            ++done;
        }
    });
    ASSERT_TRUE(platform::fault::WaitUntilPaused(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(done.load(), 1) << "the second call is held before it is made";
    platform::fault::Resume();
    worker.join();
    EXPECT_EQ(done.load(), 3);
    EXPECT_FALSE(platform::fault::WaitUntilPaused(0.01)) << "nothing is held any more";
}

}  // namespace
