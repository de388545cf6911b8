// The table through which the platform layer reaches the operating system, on both
// systems: a planned fault stops a call before the table; a close under a fault still
// releases the file through it; and the tests' own views of it (open files, writing
// calls) see what they are for, so that a check held to them cannot pass by blindness.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/platform_call_log.h"
#include "support/temp_folder.h"

namespace {

using platform::Call;

// True when the log holds at least one call of that kind.
bool Has(const std::vector<Call>& calls, Call kind) {
    return std::find(calls.begin(), calls.end(), kind) != calls.end();
}

class CallTableTest : public ::testing::Test {
  protected:
    // Each test begins with a.txt, holding alpha, in its own temporary folder.
    void SetUp() override { WriteBytes(folder_.Path() / "a.txt", "alpha"); }

    TempFolder folder_;
    FaultGuard faults_;
};

// The log records the calls that reach the table. A fault planned for Open makes OpenFile fail
// with EIO while no Open is recorded, so the fault acts before the table.
TEST_F(CallTableTest, APlannedFaultNeverReachesTheTable) {
    PlatformCallLog log;
    platform::fault::FailCalls(Call::Open, EIO);
    EXPECT_EQ(platform::OpenFile(folder_.U16("a.txt"), platform::kReadShared),
              platform::kInvalidHandle);
    EXPECT_EQ(platform::LastError(), EIO);
    EXPECT_FALSE(Has(log.Calls(), Call::Open));
}

// The log starts after the open, so it sees only the close. CloseFile reports the planned EIO, yet
// the Close call was made and no file stays open in the folder.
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

// FilesOpenIn looks into subfolders and lists only the held file, not the closed a.txt.
// CloseFilesOpenIn, aimed at the subfolder, is expected to close that one file.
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

// Reading leaves the writing log empty. Creating, writing, moving, deleting, and making and
// removing a folder each appear once, in order: the open under its own label and the rest by their
// call names.
TEST_F(CallTableTest, TheWritingLogSeesEveryChangeAndNoRead) {
    WritingCallLog log;
    const platform::Handle reading =
        platform::OpenFile(folder_.U16("a.txt"), platform::kReadShared);
    ASSERT_NE(reading, platform::kInvalidHandle);
    // Five bytes, the length of alpha.
    char buffer[5];
    std::uint32_t done = 0;
    ASSERT_TRUE(platform::ReadFile(reading, buffer, sizeof buffer, done));
    ASSERT_TRUE(platform::CloseFile(reading));
    EXPECT_EQ(log.Writes(), std::vector<std::string>{}) << "reading changes nothing";

    const platform::Handle made =
        platform::OpenFile(folder_.U16("b.txt"), platform::kCreateExclusive);
    ASSERT_NE(made, platform::kInvalidHandle);
    ASSERT_TRUE(platform::WriteFile(made, "beta", 4, done));
    ASSERT_TRUE(platform::CloseFile(made));
    ASSERT_TRUE(platform::MoveFile(folder_.U16("b.txt"), folder_.U16("c.txt")));
    ASSERT_TRUE(platform::DeleteFile(folder_.U16("c.txt")));
    ASSERT_TRUE(platform::CreateFolder(folder_.U16("d")));
    ASSERT_TRUE(platform::RemoveFolder(folder_.U16("d")));
    // The open for writing is logged under a label of its own, not a call name.
    const std::vector<std::string> expected = {
        "open for writing",
        platform::CallName(Call::Write),
        platform::CallName(Call::Rename),
        platform::CallName(Call::Unlink),
        platform::CallName(Call::MakeFolder),
        platform::CallName(Call::RemoveFolder),
    };
    EXPECT_EQ(log.Writes(), expected);
}

}  // namespace
