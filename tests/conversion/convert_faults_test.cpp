// Each operating-system call of a small conversion fails in turn. Whatever call fails,
// the run reports it and leaves the project exactly as it was, or, when the failure
// comes after the commit, converted, with what it could not clean up left for the next
// run, which removes it.
#include <gtest/gtest.h>

#include <cerrno>

#include "conversion_fixture.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

bool IsErrorReport(const std::u16string& line) {
    return line.starts_with(u"Error:VermutaDlg(") || line.starts_with(u"T256");
}

TEST(ConvertFaultsTest, EveryFailingCallLeavesTheProjectWholeOrConverted) {
    FaultGuard guard;
    ConversionMessages messages;
    TempFolder folder;
    const fs::path project = folder.Path() / "Small.mdpj";
    fixtures::MakeVersion4Project(project, 6);
    const TreeSnapshot original = SnapshotTree(project);
    const std::u16string path = ToU16(project);

    const std::int64_t calls = CountPlatformCalls([&] {
        LogRecorder run;
        ASSERT_TRUE(conversion::ConvertProject(path, run).Succeeded());
    });
    std::string converted;
    ASSERT_TRUE(IsConversionOf(original, SnapshotTree(project), converted)) << converted;

    int failures = 0;
    for (std::int64_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("failing call " + std::to_string(nth));
        fs::remove_all(project);
        fixtures::MakeVersion4Project(project, 6);
        LogRecorder run;
        platform::fault::Reset();
        platform::fault::FailNthCall(nth, EIO);
        const int result = conversion::ConvertProject(path, run).Succeeded() ? 1 : 0;
        platform::fault::Reset();
        const TreeSnapshot after = SnapshotTree(project);

        if (result == 0) {
            ++failures;
            ASSERT_FALSE(run.lines.empty());
            EXPECT_TRUE(IsErrorReport(run.lines.back())) << "the failure is reported last";
            EXPECT_EQ(after, original) << "a failed run changes nothing";
            continue;
        }
        std::string problem;
        TreeSnapshot withoutLeftover = after;
        // What failed after the commit is named in the log: a backup that could not be
        // deleted, the run's record, or a folder whose entries could not be flushed. The
        // record stays with any of them.
        for (std::size_t i = 2; i + 1 < run.lines.size(); i += 2) {
            EXPECT_EQ(run.lines[i], u"T251");
            const fs::path relative =
                fs::path(run.lines[i + 1]).lexically_relative(project).lexically_normal();
            const bool backup = relative.string().ends_with(".vhod");
            const bool record = relative == fs::path(".own/Vermuta.renaming");
            const bool folder = fs::is_directory(project / relative);
            EXPECT_TRUE(backup || record || folder) << relative;
            if (!folder) {
                withoutLeftover.erase(relative.generic_string());
            }
        }
        if (run.lines.size() > 2) {
            withoutLeftover.erase(".own/Vermuta.renaming");
        }
        EXPECT_TRUE(IsConversionOf(original, withoutLeftover, problem)) << problem;

        // The next run removes what this one left and finds the project converted.
        LogRecorder next;
        EXPECT_TRUE(conversion::ConvertProject(path, next).Succeeded());
        EXPECT_TRUE(IsConversionOf(original, SnapshotTree(project), problem)) << problem;
    }
    EXPECT_GT(failures, calls / 2) << "most calls matter to the run";
}

}  // namespace
