// The fault seam itself: the Nth call, or calls of one kind, fail with the chosen error.
#include <gtest/gtest.h>

#include <cerrno>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"

namespace {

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

TEST(FaultTest, ResetClearsThePlanAndTheCount) {
    FaultGuard guard;
    platform::fault::FailNthCall(1, EIO);
    platform::fault::Reset();
    EXPECT_TRUE(platform::GetEntryInfo(u"/"));
    EXPECT_FALSE(platform::fault::Delivered());
    EXPECT_EQ(platform::fault::CallCount(), 1);
    EXPECT_STREQ(platform::CallName(platform::Call::Rename), "renameat2");
}

}  // namespace
