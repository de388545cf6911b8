// The recovery run: its checks, the owner lock, the journals, the purge, the key files,
// its log, and what each failure leaves behind.
#include <gtest/gtest.h>

#include <cerrno>

#include "basics/Failure.h"
#include "platform/testing/fault.h"
#include "recovery_fixture.h"
#include "storage/File.h"
#include "support/damaged_project.h"
#include "support/fault_guard.h"
#include "tools/fixtures/JournalBuilder.h"

using namespace storage;
using namespace basics;

namespace {

namespace fs = std::filesystem;

// Each test gets a fresh damaged project, the recovery's messages and one log recorder; every
// Recover call appends to run_.lines, so a test that runs recovery more than once clears those
// lines first.
class RecoverProjectTest : public ::testing::Test {
  protected:
    basics::RunResult Recover(const std::u16string& path) {
        return recovery::RecoverProject(path, run_);
    }
    basics::RunResult Recover() { return Recover(project_.P()); }
    // P gives a filesystem path inside the project (the project folder itself for ""), while U
    // gives the same place as the UTF-16 text that log lines and failures carry.
    fs::path P(const char* relative = "") const { return project_.Path() / relative; }
    std::u16string U(const char* relative) const { return project_.P(relative); }
    std::vector<std::u16string> Lines(std::initializer_list<std::u16string> lines) const {
        return lines;
    }
    // The run failed after its start lines with `message`, `path` and the line of its
    // cause, if it has one, and changed nothing.
    void ExpectFailedUnchanged(const TreeSnapshot& before, const std::u16string& message,
                               const std::u16string& path, const std::u16string& cause = {}) {
        // A run that gets past its checks logs T300 and the project path first; for a read-only
        // file, for example, the lines are T300, project, T251, the file, T272.
        std::vector<std::u16string> expected = Lines({u"T300", project_.P(), message, path});
        if (!cause.empty()) {
            expected.push_back(cause);
        }
        EXPECT_EQ(run_.lines, expected);
        // Comparing the whole project's snapshot with the one taken before the run is what shows
        // that nothing was changed.
        EXPECT_EQ(SnapshotTree(P()), before);
    }

    DamagedProject project_;
    RecoveryMessages messages_;
    LogRecorder run_;
};

// The second run finds nothing left to do, so it logs only the start and success lines, and its
// tree equals the first run's byte for byte, key identifiers included.
TEST_F(RecoverProjectTest, RecoversTheDamagedProjectAndASecondRunChangesNothing) {
    ASSERT_TRUE(Recover().Succeeded());
    EXPECT_EQ(run_.lines, Lines({u"T300", project_.P(), u"T301"}));
    const TreeSnapshot recovered = SnapshotTree(P());
    EXPECT_EQ(WithoutKeyIdentifiers(recovered), RecoveredTree());
    EXPECT_EQ(recovered.at(".own/$archive$a$.k"),
              SnapshotTree(fs::path(QUORVEL_SOURCE_DIR) / "samples" / "Damaged.mdpj")
                  .at(".own/$archive$a$.k"))
        << "a key file of 24 bytes is left as it is";

    run_.lines.clear();
    ASSERT_TRUE(Recover().Succeeded());
    EXPECT_EQ(run_.lines, Lines({u"T300", project_.P(), u"T301"}));
    EXPECT_EQ(SnapshotTree(P()), recovered) << "key files byte for byte";
}

// A missing path, a plain file, an empty path, an empty folder and a folder whose 0.vhpt is itself
// a folder are each refused with T253 and the path alone, without the T300 start lines, and the
// temporary folder stays as it was.
TEST_F(RecoverProjectTest, PathsThatAreNoVersion5ProjectAreRefused) {
    WriteBytes(project_.Temp().Path() / "file.mdpj", "x");
    fs::create_directories(project_.Temp().Path() / "Folder.mdpj" / "0.vhpt");
    fs::create_directories(project_.Temp().Path() / "Empty.mdpj");
    const std::u16string paths[] = {
        project_.Temp().U16("Missing.mdpj"), project_.Temp().U16("file.mdpj"), u"",
        project_.Temp().U16("Empty.mdpj"), project_.Temp().U16("Folder.mdpj")};
    for (const std::u16string& path : paths) {
        const TreeSnapshot before = SnapshotTree(project_.Temp().Path());
        run_.lines.clear();
        EXPECT_FALSE(Recover(path).Succeeded());
        EXPECT_EQ(run_.lines, Lines({u"T253", path}));
        EXPECT_EQ(SnapshotTree(project_.Temp().Path()), before);
    }
}

// The four files lie in the owner folder, the journal folder, among the backups and among the
// ordinary files. Each one's read-only flag is cleared again after its run, so each pass tests
// exactly one read-only file.
TEST_F(RecoverProjectTest, ReadOnlyFileAnywhereStopsBeforeTheLock) {
    for (const char* file : {".own/$gone$.k", ".rcv/1.m", "notes/4.vhpt.old", "archive/b.vhpt"}) {
        SCOPED_TRACE(file);
        SetReadOnly(P(file), true);
        const TreeSnapshot before = SnapshotTree(P());
        run_.lines.clear();
        EXPECT_FALSE(Recover().Succeeded());
        ExpectFailedUnchanged(before, u"T251", U(file), u"T272");
        SetReadOnly(P(file), false);
    }
}

// The inner block closes the holder before the second case, so the missing folder gives T276 and
// not the held folder's T273.
TEST_F(RecoverProjectTest, OwnerFolderMissingOrHeldByAnotherProgram) {
    {
        File holder;
        ASSERT_TRUE(holder.Open(U(".own"), platform::kHoldFolder));
        const TreeSnapshot before = SnapshotTree(P());
        EXPECT_FALSE(Recover().Succeeded());
        ExpectFailedUnchanged(before, u"T257", U(".own"), u"T273");
    }
    fs::remove_all(P(".own"));
    const TreeSnapshot before = SnapshotTree(P());
    run_.lines.clear();
    EXPECT_FALSE(Recover().Succeeded());
    ExpectFailedUnchanged(before, u"T257", U(".own"), u"T276");
}

// Both an empty journal folder and a missing one lead to success: backups, including one whose
// journal is gone, are purged, the stale key file is removed and the media index gets a key file
// of 24 bytes.
TEST_F(RecoverProjectTest, WithoutJournalsThePurgeAndTheKeyRepairStillRun) {
    for (const bool keepFolder : {true, false}) {
        SCOPED_TRACE(keepFolder ? "empty journal folder" : "no journal folder");
        project_.Reset();
        fs::remove(P(".rcv/0.m"));
        fs::remove(P(".rcv/1.m"));
        if (!keepFolder) {
            fs::remove(P(".rcv"));
        }
        run_.lines.clear();
        ASSERT_TRUE(Recover().Succeeded());
        EXPECT_EQ(run_.lines, Lines({u"T300", project_.P(), u"T301"}));
        const TreeSnapshot after = SnapshotTree(P());
        EXPECT_EQ(after.count("notes/old-draft.vhpt.old"), 0u);
        EXPECT_EQ(after.count("notes/4.vhpt.old"), 0u) << "a backup whose journal is gone";
        EXPECT_EQ(after.count(".own/$gone$.k"), 0u);
        EXPECT_EQ(after.at(".own/$media$3$.k").bytes.size(), 24u);
    }
}

// The three bodies are ten bytes of 1, the payload with no trailer, and a whole file whose last
// byte is changed. If any of them were replayed, the run would fail on the missing backup; instead
// each run succeeds and deletes the journal.
TEST_F(RecoverProjectTest, JournalsWithoutTrailerAreDiscardedUnread) {
    // A journal that would fail if it were replayed: its backup is missing.
    fixtures::JournalBuilder journal;
    journal.FileReplaced(u"\\nothing-here.vhpt");
    const fixtures::Bytes payload = journal.Payload();
    fixtures::Bytes wrongMarker = journal.File();
    wrongMarker[wrongMarker.size() - 1] = '!';
    for (const fixtures::Bytes& bytes : {fixtures::Bytes(10, 1), payload, wrongMarker}) {
        project_.Reset();
        fixtures::WriteFile(P(".rcv/1.m"), bytes);
        run_.lines.clear();
        ASSERT_TRUE(Recover().Succeeded());
        EXPECT_FALSE(fs::exists(P(".rcv/1.m")));
        EXPECT_TRUE(fs::exists(P("drafts"))) << "nothing of it was replayed";
    }
}

// Removing 0.m leaves 1.m as the only journal; flipping bit 0x40 of its first byte breaks its CRC,
// so the run logs T250 with the journal's path and no cause line.
TEST_F(RecoverProjectTest, JournalWithAWrongCrcStopsTheRunAndStays) {
    fs::remove(P(".rcv/0.m"));
    fixtures::Bytes journal = fixtures::ReadFile(P(".rcv/1.m"));
    journal[0] ^= 0x40;
    fixtures::WriteFile(P(".rcv/1.m"), journal);
    const TreeSnapshot before = SnapshotTree(P());
    EXPECT_FALSE(Recover().Succeeded());
    ExpectFailedUnchanged(before, u"T250", U(".rcv/1.m"));
}

// The second journal's one record names notes/later.vhpt, which exists. The recovered tree has
// neither that file nor 2.m, so both journals were replayed and deleted.
TEST_F(RecoverProjectTest, TwoIntactJournalsAreBothReplayedAndDeleted) {
    fixtures::JournalBuilder second;
    second.FileCreated(u"\\notes\\later.vhpt");
    WriteBytes(P("notes/later.vhpt"), "made after the first journal");
    second.WriteTo(P(".rcv/2.m"));
    ASSERT_TRUE(Recover().Succeeded());
    EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(P())), RecoveredTree());
}

// Records are undone newest first, so media/3.vhpt is already back when record 4 finds no backup.
// The log names the missing backup, while the failure names notes/4.vhpt itself.
TEST_F(RecoverProjectTest, ReplayFailureNamesItsFileWithTheJournalInPlace) {
    fs::remove(P(".rcv/0.m"));
    fs::remove_all(P("notes/4.vhpt.old"));  // the backup that record 4 brings back
    const fixtures::Bytes journal = fixtures::ReadFile(P(".rcv/1.m"));
    const TreeSnapshot before = SnapshotTree(P());
    const basics::RunResult result = Recover();
    ASSERT_FALSE(result.Succeeded());
    EXPECT_EQ(result.failure->Message(), 253u);
    EXPECT_EQ(result.failure->FileName(), U("notes/4.vhpt")) << "the error box names the file";
    EXPECT_EQ(run_.lines, Lines({u"T300", project_.P(), u"T253", U("notes/4.vhpt.old")}));
    const TreeSnapshot after = SnapshotTree(P());
    EXPECT_EQ(fixtures::ReadFile(P(".rcv/1.m")), journal) << "neither emptied nor deleted";
    EXPECT_NE(after.at("media/3.vhpt"), before.at("media/3.vhpt")) << "the newer record was undone";
    EXPECT_EQ(after.count("notes/new.vhpt"), 1u) << "older records stay as they were";
    EXPECT_EQ(after.count("notes/old-draft.vhpt.old"), 1u) << "no backup purged";
    EXPECT_EQ(after.at(".own/$gone$.k"), before.at(".own/$gone$.k")) << "no key file touched";
    // Being able to take the folder hold on the owner folder shows that the failed run no longer
    // holds it.
    File lock;
    EXPECT_TRUE(lock.Open(U(".own"), platform::kHoldFolder))
        << "the owner lock was released on the way out";
}

// linked.old is a link ending in .old, so it is removed as a link; neither it nor linked is
// followed, and the files behind both stay untouched.
TEST_F(RecoverProjectTest, BackupsAreRemovedEverywhereButNeverThroughALink) {
    WriteBytes(project_.Temp().Path() / "outside" / "keep.old", "outside");
    WriteBytes(project_.Temp().Path() / "outside" / "deep" / "x.old", "outside");
    fs::create_directory_symlink(project_.Temp().Path() / "outside", P("linked"));
    fs::create_directory_symlink(project_.Temp().Path() / "outside", P("linked.old"));
    ASSERT_TRUE(Recover().Succeeded());
    const TreeSnapshot after = SnapshotTree(P());
    for (const auto& [path, entry] : after) {
        EXPECT_FALSE(path.ends_with(".old") || path.ends_with(".OLD")) << path;
    }
    EXPECT_EQ(after.count("linked"), 1u);
    EXPECT_EQ(ReadBytes(project_.Temp().Path() / "outside" / "keep.old"), "outside");
    EXPECT_EQ(ReadBytes(project_.Temp().Path() / "outside" / "deep" / "x.old"), "outside");
}

// The cases show the order of the steps: the purge runs after every journal has been replayed and
// deleted, and before any key file is touched; the key repair runs after the purge.
TEST_F(RecoverProjectTest, PurgeAndKeyRepairFailuresAreReported) {
    {
        SCOPED_TRACE("a backup that another program holds open");
        File holder;
        // Holding the backup open exclusively makes its removal fail with T251, the backup's path
        // and T273.
        ASSERT_TRUE(holder.Open(U("notes/old-draft.vhpt.old"), platform::kReadExclusive));
        EXPECT_FALSE(Recover().Succeeded());
        EXPECT_EQ(run_.lines,
                  Lines({u"T300", project_.P(), u"T251", U("notes/old-draft.vhpt.old"), u"T273"}));
        EXPECT_FALSE(fs::exists(P(".rcv/1.m"))) << "all journals are gone";
        EXPECT_TRUE(fs::exists(P(".own/$gone$.k"))) << "no key file touched";
    }
    {
        // A 20-byte index fails the key repair with T250 and the index path, after the key file
        // has already been created empty.
        SCOPED_TRACE("an index of 20 bytes");
        project_.Reset();
        run_.lines.clear();
        WriteBytes(P("media/3.vhpi"), std::string(20, 'i'));
        EXPECT_FALSE(Recover().Succeeded());
        EXPECT_EQ(run_.lines, Lines({u"T300", project_.P(), u"T250", U("media/3.vhpi")}));
        const TreeSnapshot after = SnapshotTree(P());
        EXPECT_EQ(after.count("notes/old-draft.vhpt.old"), 0u) << "backups were purged";
        EXPECT_EQ(after.at(".own/$media$3$.k").bytes, "") << "created empty, then the failure";
    }
}

}  // namespace
