// A program with windows lets go of a console that Windows opened for it alone, and keeps
// one that it shares with the prompt that started it.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/testing/console.h"
#include "platform/testing/fault.h"
#include "support/child_wait.h"
#include "support/fault_guard.h"

namespace {

constexpr char16_t kChildVariable[] = u"QUORVEL_CONSOLE_CHILD";

TEST(OwnConsoleTest, AConsoleOfItsOwnIsLeft) {
    ASSERT_TRUE(platform::testing::OpenOwnConsole());
    ASSERT_EQ(platform::testing::ConsoleProcessCount(), 1u);
    EXPECT_TRUE(platform::LeaveOwnConsole());
    EXPECT_EQ(platform::testing::ConsoleProcessCount(), 0u);
    EXPECT_TRUE(platform::LeaveOwnConsole()) << "without a console there is nothing to leave";
}

// Run as a child by the test below, on its parent's console: leaves it if it were its own,
// and ends with the number of processes on the console it has then.
TEST(OwnConsoleTest, Child) {
    if (!platform::GetEnvironmentVariable(kChildVariable)) {
        GTEST_SKIP() << "only run as the child of AConsoleSharedWithItsStarterStays";
    }
    ASSERT_TRUE(platform::LeaveOwnConsole());
    std::exit(static_cast<int>(platform::testing::ConsoleProcessCount()));
}

TEST(OwnConsoleTest, AConsoleSharedWithItsStarterStays) {
    ASSERT_TRUE(platform::testing::OpenOwnConsole());
    const std::optional<std::u16string> self = platform::GetModulePath();
    ASSERT_TRUE(self);
    const std::optional<platform::ProcessId> child =
        platform::StartProcess(*self, {*self, u"--gtest_filter=OwnConsoleTest.Child"},
                               {std::u16string(kChildVariable) + u"=1"});
    ASSERT_TRUE(child) << platform::LastError();
    const platform::ChildStatus status = WaitForChild(*child, std::chrono::seconds(60));
    ASSERT_EQ(status.state, platform::ChildState::Exited);
    EXPECT_EQ(status.code, 2) << "the child and this test share the console";
    EXPECT_EQ(platform::testing::ConsoleProcessCount(), 1u);
    EXPECT_TRUE(platform::LeaveOwnConsole());
}

TEST(OwnConsoleTest, FailuresAreToldAndTheConsoleStays) {
    for (const platform::Call call : {platform::Call::ConsoleList, platform::Call::LeaveConsole}) {
        SCOPED_TRACE(platform::CallName(call));
        ASSERT_TRUE(platform::testing::OpenOwnConsole());
        FaultGuard faults;
        platform::fault::FailCalls(call, EIO);
        EXPECT_FALSE(platform::LeaveOwnConsole());
        EXPECT_EQ(platform::LastError(), EIO);
        platform::fault::Reset();
        EXPECT_EQ(platform::testing::ConsoleProcessCount(), 1u);
        EXPECT_TRUE(platform::LeaveOwnConsole());
    }
}

}  // namespace
