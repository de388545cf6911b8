// The table through which the platform layer reaches the operating system, on both
// systems: a planned fault stops a call before the table; a close under a fault still
// releases the file through it; and the tests' own view of open files sees what is held.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/platform_call_log.h"
#include "support/temp_folder.h"

namespace {

using platform::Call;

bool Has(const std::vector<Call>& calls, Call kind) {
    return std::find(calls.begin(), calls.end(), kind) != calls.end();
}

class CallTableTest : public ::testing::Test {
  protected:
    void SetUp() override { WriteBytes(folder_.Path() / "a.txt", "alpha"); }

    TempFolder folder_;
    FaultGuard faults_;
};

TEST_F(CallTableTest, APlannedFaultNeverReachesTheTable) {
    PlatformCallLog log;
    platform::fault::FailCalls(Call::Open, EIO);
    EXPECT_EQ(platform::OpenFile(folder_.U16("a.txt"), platform::kReadShared),
              platform::kInvalidHandle);
    EXPECT_EQ(platform::LastError(), EIO);
    EXPECT_FALSE(Has(log.Calls(), Call::Open));
}

TEST_F(CallTableTest, ACloseUnderAFaultReportsItAndStillReleasesTheFile) {
    const platform::Handle file = platform::OpenFile(folder_.U16("a.txt"), platform::kReadShared);
    ASSERT_NE(file, platform::kInvalidHandle);
    ASSERT_EQ(FilesOpenIn(folder_.Path()).size(), 1u);
    PlatformCallLog log;
    platform::fault::FailCalls(Call::Close, EIO);
    EXPECT_FALSE(platform::CloseFile(file));
    EXPECT_EQ(platform::LastError(), EIO);
    EXPECT_TRUE(Has(log.Calls(), Call::Close));
    EXPECT_EQ(FilesOpenIn(folder_.Path()), std::vector<std::string>{});
}

TEST_F(CallTableTest, FilesOpenInSeesFilesHeldInSubfoldersAndOnlyThose) {
    WriteBytes(folder_.Path() / "sub" / "b.txt", "beta");
    const platform::Handle held =
        platform::OpenFile(folder_.U16("sub/b.txt"), platform::kUpdateExclusive);
    ASSERT_NE(held, platform::kInvalidHandle);
    const std::vector<std::string> open = FilesOpenIn(folder_.Path());
    ASSERT_EQ(open.size(), 1u);
    EXPECT_TRUE(open[0].ends_with("sub/b.txt")) << open[0];
    EXPECT_EQ(CloseFilesOpenIn(folder_.Path() / "sub"), 1u);
#if defined(_WIN32)
    // Only the opener can release a handle there.
    platform::CloseFile(held);
#endif
    EXPECT_EQ(FilesOpenIn(folder_.Path()), std::vector<std::string>{});
}

}  // namespace
