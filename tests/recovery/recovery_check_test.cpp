// The recovery tool's check: its verdict and log on the damaged sample, a recovered
// project and damaged or blocked ones; that it changes nothing (contents, modes, names,
// times) and makes no call that writes; and that a recovery afterwards does what the
// check foretold, failing with the very lines the check gave.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "basics/Failure.h"
#include "platform/testing/fault.h"
#include "recovery/Recovery.h"
#include "recovery/ReplayProgress.h"
#include "recovery_fixture.h"
#include "storage/CrcFile.h"
#include "storage/OwnerLock.h"
#include "support/check_watch.h"
#include "support/damaged_project.h"
#include "support/fault_guard.h"
#include "tools/fixtures/JournalBuilder.h"

namespace {

namespace fs = std::filesystem;
using basics::CheckVerdict;

void Recover(const DamagedProject& project) {
    LogRecorder run;
    ASSERT_TRUE(recovery::RecoverProject(project.P(), run).Succeeded());
}

// Replaces the sample's journals with one holding `journal`.
void OnlyJournal(const DamagedProject& project, const fixtures::JournalBuilder& journal,
                 fixtures::JournalFraming framing = fixtures::JournalFraming::Intact) {
    fs::remove_all(project.Path() / ".rcv");
    journal.WriteTo(project.Path() / ".rcv" / "7.m", framing);
}

struct CheckCase {
    const char* name;
    std::function<void(const DamagedProject&)> prepare;
    CheckVerdict verdict;
    // The message, path and cause a recovery would stop with.
    std::function<std::vector<std::u16string>(const DamagedProject&)> stop;
};

// A case prints as its name, in the test's report and in its name in ctest.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

const CheckCase kCases[] = {
    {"DamagedSample", nullptr, CheckVerdict::WorkToDo, nullptr},
    {"RecoveredProject", Recover, CheckVerdict::NothingToDo, nullptr},
    {"NotAProject", [](const DamagedProject& p) { fs::remove(p.Path() / "0.vhpt"); },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T253", p.P()};
     }},
    {"JournalWithWrongCRC",
     [](const DamagedProject& p) {
         OnlyJournal(p, fixtures::JournalBuilder().FileCreated(u"\\notes\\new.vhpt"),
                     fixtures::JournalFraming::WrongCRC);
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T250", p.P(".rcv/7.m")};
     }},
    {"RestoreWithoutItsBackup",
     [](const DamagedProject& p) {
         OnlyJournal(p, fixtures::JournalBuilder().FileReplaced(u"\\notes\\gone.vhpt"));
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T253", p.P("notes/gone.vhpt.old")};
     }},
    // The older record needs the backup that the newer one's undo has used up: only a
    // view of the project after each undo tells.
    {"SecondRestoreOfOneFile",
     [](const DamagedProject& p) {
         fixtures::WriteFile(p.Path() / "notes" / "twice.vhpt.old", {1, 2});
         OnlyJournal(p, fixtures::JournalBuilder()
                            .FileReplaced(u"\\notes\\twice.vhpt")
                            .FileReplaced(u"\\notes\\twice.vhpt"));
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T253", p.P("notes/twice.vhpt.old")};
     }},
    // A mark of the journal whose end lies inside a record, where the bytes saved for a
    // type-5 record read as a record that removes a file beside the project.
    {"MarkInsideARecord",
     [](const DamagedProject& p) {
         fixtures::WriteFile(p.Path().parent_path() / "outside" / "a.txt", {1});
         const fixtures::Bytes hidden = fixtures::MakeJournalRecord(
             fixtures::JournalRecordType::FileCreated, u"\\..\\outside\\a.txt");
         fixtures::JournalBuilder journal;
         journal.BytesChanged(u"\\notes\\changed.vhpt", 0, 0, hidden);
         OnlyJournal(p, journal);
         const fixtures::Bytes file = journal.File();
         const std::size_t crcAt = file.size() - storage::kCRCTrailerSize;
         const recovery::JournalIdentity identity{
             u"7.m", file.size(), static_cast<std::uint16_t>(file[crcAt] | file[crcAt + 1] << 8)};
         recovery::ReplayProgress progress(storage::TheDisk());
         ASSERT_TRUE(progress.Begin(p.P(), identity, journal.Payload().size() - 8, std::nullopt));
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         // The mark is the recovery's own file: the project is named.
         return std::vector<std::u16string>{u"T250", p.P()};
     }},
    // A folder made and a file made in it: undone newest first, both go.
    {"FileInACreatedFolder",
     [](const DamagedProject& p) {
         fixtures::WriteFile(p.Path() / "made" / "inside.vhpt", {1});
         OnlyJournal(p, fixtures::JournalBuilder().FolderCreated(u"\\made").FileCreated(
                            u"\\made\\inside.vhpt"));
     },
     CheckVerdict::WorkToDo, nullptr},
    // The replay holds its journal open without sharing: removing its folder fails there.
    {"JournalThatRemovesItsOwnFolder",
     [](const DamagedProject& p) {
         fixtures::RawRecord unknown;
         unknown.type = 6;
         unknown.name = u"\\a.txt";
         OnlyJournal(p, fixtures::JournalBuilder().Raw(unknown).FolderCreated(u"\\.rcv"));
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T251", p.P(".rcv"), u"T273"};
     }},
    // A folder where the backup of a file would go back keeps the backup out.
    {"RestoreOverAFolder",
     [](const DamagedProject& p) {
         fixtures::WriteFile(p.Path() / "notes" / "x.vhpt.old", {1});
         fs::create_directories(p.Path() / "notes" / "x.vhpt");
         OnlyJournal(p, fixtures::JournalBuilder().FileReplaced(u"\\notes\\x.vhpt"));
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T251", p.P("notes/x.vhpt"), u"T277"};
     }},
    // Without saved bytes the offset is never used, so none makes the replay fail.
    {"NoSavedBytesAtANegativeOffset",
     [](const DamagedProject& p) {
         OnlyJournal(
             p, fixtures::JournalBuilder().BytesChanged(u"\\media\\3.vhpt", 10, 0xFFFFFFF0u, {}));
     },
     CheckVerdict::WorkToDo, nullptr},
    {"ReadOnlyFile",
     [](const DamagedProject& p) {
         fs::permissions(p.Path() / "media/3.vhpt", fs::perms::owner_read);
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T251", p.P("media/3.vhpt"), u"T272"};
     }},
    // The key of P/..$outside$x.vhpi leads back up out of the project, to an index file
    // whose number is none of the project's.
    {"KeyLeadingUpOutOfTheProject",
     [](const DamagedProject& p) {
         fixtures::WriteFile(p.Path() / "..$outside$x.vhpi", fixtures::MakeBytes(8, 2));
         fixtures::WriteFile(p.Path().parent_path() / "outside" / "x.vhpi",
                             fixtures::MakeBytes(28, 3));
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T251", p.P("../outside/x.vhpi")};
     }},
    {"IndexTooShortForARewrittenKey",
     [](const DamagedProject& p) {
         fixtures::WriteFile(p.Path() / "media" / "3.vhpi", fixtures::MakeBytes(12, 1));
     },
     CheckVerdict::WouldFail,
     [](const DamagedProject& p) {
         return std::vector<std::u16string>{u"T250", p.P("media/3.vhpi")};
     }},
};

class RecoveryCheckTest : public ::testing::TestWithParam<CheckCase> {
  protected:
    DamagedProject project_;
    RecoveryMessages messages_;
    FaultGuard faults_;
};

TEST_P(RecoveryCheckTest, ChangesNothingAndForetellsTheRecovery) {
    const CheckCase& c = GetParam();
    if (c.prepare) {
        c.prepare(project_);
    }
    const TreeStamps before = StampTree(project_.Temp().Path());
    const TreeSnapshot contents = SnapshotTree(project_.Temp().Path());
    LogRecorder check;
    const WatchedCheck watched =
        WatchCheck([&] { return recovery::CheckRecovery(project_.P(), check); });
    EXPECT_EQ(watched.verdict, c.verdict);
    EXPECT_TRUE(watched.writes.empty()) << watched.writes.front();
    EXPECT_EQ(StampTree(project_.Temp().Path()), before);
    ASSERT_GE(check.lines.size(), 2u);

    LogRecorder run;
    const int recovered = recovery::RecoverProject(project_.P(), run).Succeeded() ? 1 : 0;
    switch (c.verdict) {
        case CheckVerdict::NothingToDo:
            EXPECT_EQ(recovered, 1);
            EXPECT_EQ(check.lines.back(), u"T334");
            // The run's write probe touches the folders' times; their contents stay.
            EXPECT_TRUE(SnapshotTree(project_.Temp().Path()) == contents);
            break;
        case CheckVerdict::WorkToDo:
            EXPECT_EQ(recovered, 1);
            EXPECT_EQ(check.lines.back(), u"T325");
            EXPECT_FALSE(SnapshotTree(project_.Temp().Path()) == contents);
            break;
        case CheckVerdict::Cancelled:
            ADD_FAILURE() << "nothing asked the check to stop";
            break;
        case CheckVerdict::WouldFail: {
            EXPECT_EQ(recovered, 0);
            const std::vector<std::u16string> stop = c.stop(project_);
            ASSERT_GE(check.lines.size(), stop.size() + 1);
            EXPECT_EQ(check.lines.back(), u"T326");
            const auto stopAt = check.lines.end() - 1 - static_cast<std::ptrdiff_t>(stop.size());
            EXPECT_EQ(std::vector<std::u16string>(stopAt, check.lines.end() - 1), stop);
            EXPECT_NE(std::search(run.lines.begin(), run.lines.end(), stop.begin(), stop.end()),
                      run.lines.end());
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, RecoveryCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecoveryCheck, ListsWhatARecoveryOfTheSampleWouldDo) {
    DamagedProject project;
    RecoveryMessages messages;
    LogRecorder check;
    ASSERT_EQ(recovery::CheckRecovery(project.P(), check), CheckVerdict::WorkToDo);
    // The replay puts archive.old and notes/4.vhpt.old back in place, so the purge
    // would find only the other backups, folder by folder in the order of their names.
    EXPECT_EQ(check.lines,
              (std::vector<std::u16string>{
                  u"T320", project.P(), u"T328 " + project.P(".rcv/0.m"),
                  u"T327 " + project.P(".rcv/1.m") + u" 5", u"T330 " + project.P(".own/stale.old"),
                  u"T330 " + project.P("media/thumbs.OLD"),
                  u"T330 " + project.P("notes/old-draft.vhpt.old"),
                  u"T333 " + project.P(".own/$gone$.k"), u"T331 " + project.P(".own/$media$3$.k"),
                  u"T332 " + project.P(".own/$notes$4$.k"), u"T325"}));
}

TEST(RecoveryCheck, HeldLockFailsTheCheckAndIsLeftHeld) {
    DamagedProject project;
    RecoveryMessages messages;
    storage::OwnerLock other;
    ASSERT_TRUE(other.Take(project.P()));
    LogRecorder check;
    EXPECT_EQ(recovery::CheckRecovery(project.P(), check), CheckVerdict::WouldFail);
    EXPECT_EQ(check.lines, (std::vector<std::u16string>{u"T320", project.P(), u"T257",
                                                        project.P(".own"), u"T273", u"T326"}));
    EXPECT_TRUE(other.IsHeld());
}

// Whatever call fails, a check neither writes nor changes the project.
TEST(RecoveryCheck, FaultSweepChangesNothing) {
    DamagedProject project;
    RecoveryMessages messages;
    ExpectCheckChangesNothingUnderFaults(project.Temp().Path(), [&] {
        LogRecorder check;
        return recovery::CheckRecovery(project.P(), check);
    });
}

}  // namespace

namespace {

// Leaves a mark of a replay of `journal` that stopped with the records up to `end` to undo.
void LeaveMark(const DamagedProject& project, const std::string& journal, std::uint64_t end) {
    const fixtures::Bytes bytes = fixtures::ReadFile(project.Path() / ".rcv" / journal);
    const std::size_t crcAt = bytes.size() - storage::kCRCTrailerSize;
    const auto crc = static_cast<std::uint16_t>(bytes.at(crcAt) | bytes.at(crcAt + 1) << 8);
    recovery::ReplayProgress progress(storage::TheDisk());
    ASSERT_TRUE(progress.Begin(project.P(), {ToU16(fs::path(journal)), bytes.size(), crc}, end,
                               std::nullopt));
}

TEST(RecoveryCheck, ReplayThatWasInterruptedGoesOnFromItsMark) {
    DamagedProject project;
    RecoveryMessages messages;
    fixtures::WriteFile(project.Path() / "a.vhpt", {1});
    fixtures::WriteFile(project.Path() / "b.vhpt", {2});
    const fixtures::JournalBuilder journal =
        fixtures::JournalBuilder().FileCreated(u"\\a.vhpt").FileCreated(u"\\b.vhpt");
    OnlyJournal(project, journal);
    // b's record was undone (the file is gone); a's is still to undo.
    fs::remove(project.Path() / "b.vhpt");
    LeaveMark(
        project, "7.m",
        fixtures::MakeJournalRecord(fixtures::JournalRecordType::FileCreated, u"\\a.vhpt").size());
    LogRecorder check;
    ASSERT_EQ(recovery::CheckRecovery(project.P(), check), CheckVerdict::WorkToDo);
    const std::u16string journalPath = project.P(".rcv/7.m");
    EXPECT_NE(std::find(check.lines.begin(), check.lines.end(), u"T329 " + journalPath),
              check.lines.end());
    EXPECT_NE(std::find(check.lines.begin(), check.lines.end(), u"T327 " + journalPath + u" 1"),
              check.lines.end());
}

TEST(RecoveryCheck, MarkWithoutItsJournalWouldBeRemoved) {
    DamagedProject project;
    RecoveryMessages messages;
    OnlyJournal(project, fixtures::JournalBuilder().FileCreated(u"\\gone.vhpt"));
    LeaveMark(project, "7.m", 10);
    fs::remove(project.Path() / ".rcv" / "7.m");
    LogRecorder check;
    ASSERT_EQ(recovery::CheckRecovery(project.P(), check), CheckVerdict::WorkToDo);
    EXPECT_NE(std::find(check.lines.begin(), check.lines.end(),
                        u"T335 " + recovery::ReplayMarkPath(project.P())),
              check.lines.end());
}

}  // namespace
