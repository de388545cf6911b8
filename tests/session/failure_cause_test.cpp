// The operating system's cause of a failure, told in plain words after the run's message:
// in the log, in the error box, and by the check; a file of the runs' own is never named.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "basics/FormatString.h"
#include "basics/MessageText.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/testing/fault.h"
#include "platform/testing/small_file_system.h"
#include "session/ConversionSession.h"
#include "session/RecoverySession.h"
#include "shell/ResourceLibrary.h"
#include "support/damaged_project.h"
#include "support/fault_guard.h"
#include "support/log_recorder.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;

namespace {

std::u16string Text(unsigned number) {
    return basics::FindMessageText(number).value_or(u"?");
}

// An error number the fault plan gives a call, and the message of the line that tells it.
struct CauseCase {
    const char* name;
    int error;
    unsigned cause;
};

const CauseCase kCauses[] = {
    {"no space", ENOSPC, 270},       {"read-only disk", EROFS, 271},
    {"permission", EACCES, 272},     {"held by another program", EBUSY, 273},
    {"too long", ENAMETOOLONG, 274}, {"input/output", EIO, 275},
    {"vanished", ENOENT, 276},
};

// The library of a program for one test, taken away at its end.
class Library {
  public:
    explicit Library(std::u16string_view fileName) {
        shell::InstallMessageLibrary(ShippedEnglishLibrary(fileName));
    }
    ~Library() { shell::InstallMessageLibrary(nullptr); }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
};

// The recovery's first write is its replay's mark, a file of its own: the log and the box
// name the project and the cause, never the mark.
TEST(FailureCause, ARecoveryThatCannotWriteItsMarkTellsTheProjectAndTheCause) {
    const Library library(u"SalvaneRes.txt");
    for (const CauseCase& c : kCauses) {
        SCOPED_TRACE(c.name);
        DamagedProject project;
        LogRecorder log;
        session::RecoverySession recovery(log);
        session::RunOutcome outcome;
        {
            FaultGuard guard;
            platform::fault::FailCalls(platform::Call::Write, c.error, 1);
            outcome = recovery.Start(project.P());
            EXPECT_TRUE(platform::fault::Delivered());
        }
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(log.lines, (std::vector<std::u16string>{Text(300), project.P(), Text(251),
                                                          project.P(), Text(c.cause)}));
        EXPECT_EQ(outcome.errorText,
                  basics::FormatString(Text(260), project.P()) + u"\n" + Text(c.cause));
    }
}

// The conversion's first rename moves a record table to its backup: the report names the
// table and its backup, then the cause, and the undo leaves the project as it was.
TEST(FailureCause, AConversionTellsTheCauseAfterItsReport) {
    const Library library(u"VermutaRes.txt");
    for (const CauseCase& c : kCauses) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path project = folder.Path() / "Old.mdpj";
        fixtures::MakeVersion4Project(project, 3);
        const TreeSnapshot before = SnapshotTree(project);
        LogRecorder log;
        session::ConversionSession conversion(log);
        {
            FaultGuard guard;
            // A rename that another program seems to hold is tried again (on Windows): the
            // fault lasts through every try, as a long hold would.
            const bool held = c.error == EBUSY || c.error == EACCES;
            platform::fault::FailCalls(platform::Call::Rename, c.error, 1,
                                       held ? platform::kTriesWhileHeld : 1);
            EXPECT_FALSE(conversion.Convert(project.u16string()).succeeded);
            EXPECT_TRUE(platform::fault::Delivered());
        }
        const auto report = std::find_if(log.lines.begin(), log.lines.end(), [](const auto& line) {
            return line.starts_with(u"Error:");
        });
        ASSERT_NE(report, log.lines.end());
        EXPECT_TRUE(report->ends_with(u"\r\n  " + Text(c.cause))) << platform::ToUtf8(*report);
        EXPECT_EQ(log.lines.back(), Text(302));
        EXPECT_EQ(SnapshotTree(project), before);
    }
}

// A disk that is full: the recovery refuses before its first change, says so in the log
// and the box, and its check had said the same beforehand.
TEST(FailureCause, AFullDiskIsNamedByTheCheckTheLogAndTheBox) {
    const Library library(u"SalvaneRes.txt");
    TempFolder mount;
    const platform::testing::SmallFileSystem small(mount.Path().string(), 1 << 20);
    if (!small.Made()) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    DamagedProject sample;
    const fs::path path = mount.Path() / "Damaged.mdpj";
    fs::copy(sample.Path(), path, fs::copy_options::recursive);
    // The unfinished journal would be emptied first and give back its room; without it the
    // replay's mark is the first thing written. Every byte of room is taken.
    fs::remove(path / ".rcv" / "0.m");
    WriteBytes(mount.Path() / "filler", std::string(fs::space(mount.Path()).available, 'f'));
    ASSERT_EQ(fs::space(mount.Path()).available, 0u);
    const TreeSnapshot before = SnapshotTree(path);

    LogRecorder checkLog;
    session::RecoverySession check(checkLog);
    EXPECT_EQ(check.Check(path.u16string()).verdict, basics::CheckVerdict::WouldFail);
    const std::u16string amounts = basics::FormatString(Text(262), 0u, 1u, 0u, 0u);
    const std::vector<std::u16string> stop = {Text(261), path.u16string(), amounts};
    EXPECT_NE(std::search(checkLog.lines.begin(), checkLog.lines.end(), stop.begin(), stop.end()),
              checkLog.lines.end());

    LogRecorder runLog;
    session::RecoverySession run(runLog);
    const session::RunOutcome outcome = run.Start(path.u16string());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_NE(std::search(runLog.lines.begin(), runLog.lines.end(), stop.begin(), stop.end()),
              runLog.lines.end());
    EXPECT_EQ(outcome.errorText, Text(261) + u"\n" + path.u16string() + u"\n" + amounts);
    EXPECT_EQ(SnapshotTree(path), before) << "nothing was changed";
}

// A conversion needs room for a second copy of its tables until its commit: on a disk
// with less, it refuses before its first change, and its check says the same.
TEST(FailureCause, AConversionWithoutRoomForItsCopiesChangesNothing) {
    const Library library(u"VermutaRes.txt");
    TempFolder mount;
    const platform::testing::SmallFileSystem small(mount.Path().string(), 16 << 20);
    if (!small.Made()) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    const fs::path path = mount.Path() / "Old.mdpj";
    fixtures::MakeVersion4Project(path, 20000);
    // Room is left for half of the tables' copies.
    std::uint64_t tables = 0;
    for (const auto& entry : fs::recursive_directory_iterator(path)) {
        tables += entry.path().extension() == ".vhtb" ? entry.file_size() : 0;
    }
    const std::uint64_t available = fs::space(mount.Path()).available;
    ASSERT_GT(available, tables);
    WriteBytes(mount.Path() / "filler", std::string(available - tables / 2, 'f'));
    const TreeSnapshot before = SnapshotTree(path);

    LogRecorder checkLog;
    session::ConversionSession check(checkLog);
    EXPECT_EQ(check.Check(path.u16string()).verdict, basics::CheckVerdict::WouldFail);
    LogRecorder runLog;
    session::ConversionSession run(runLog);
    const session::RunOutcome outcome = run.Convert(path.u16string());
    EXPECT_FALSE(outcome.succeeded);
    EXPECT_EQ(SnapshotTree(path), before);
    for (const LogRecorder* log : {&checkLog, &runLog}) {
        const auto report = std::find_if(log->lines.begin(), log->lines.end(), [](const auto& l) {
            return l.starts_with(u"Error:VermutaDlg(578)");
        });
        ASSERT_NE(report, log->lines.end());
        EXPECT_NE(report->find(Text(261)), std::u16string::npos);
    }
    EXPECT_TRUE(outcome.errorText.starts_with(Text(261) + u"\n" + path.u16string() + u"\n"))
        << platform::ToUtf8(outcome.errorText);
}

}  // namespace
