// The conversion run: its checks, the transaction, its log, and what each failure
// leaves behind (always the project as it was).
#include <gtest/gtest.h>

#include <cerrno>

#include "basics/Failure.h"
#include "conversion_fixture.h"
#include "platform/native_text.h"
#include "platform/testing/fault.h"
#include "storage/File.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;

namespace {

namespace fs = std::filesystem;
using fixtures::Bytes;

// Each test starts from a fresh version-4 project in its own temporary folder, with the message
// texts installed and the run's log lines collected in run_. The constructor body runs after every
// member is built, so folder_ already exists when the project is made.
class ConvertProjectTest : public ::testing::Test {
  protected:
    // The tests below rely on what this call lays out: 0.vhtb as marker, record tables 4.vhtb,
    // notes/14.vhtb and notes/archive/105.vhtb, other tables such as notes/7.vhtb and
    // media/3.vhtb, and the .own folder. Tests that rebuild the project repeat this same call.
    ConvertProjectTest() { fixtures::MakeVersion4Project(project(), 40); }

    fs::path project() const { return folder_.Path() / "Notes.mdpj"; }
    // An empty argument gives the project path itself, which a run logs as its second line;
    // otherwise the relative path is joined under the project, so P("0.vhtb") names the project's
    // 0.vhtb.
    std::u16string P(std::string_view relative = {}) const {
        return relative.empty() ? ToU16(project()) : ToU16(project() / relative);
    }
    // run_ keeps its lines across calls, so a test that converts more than once clears run_.lines
    // first.
    bool Convert(const std::u16string& path) {
        return conversion::ConvertProject(path, run_).Succeeded();
    }
    bool Convert() { return Convert(P()); }

    // The run failed with `report` logged after its start lines, and left P as it was.
    void ExpectFailedUnchanged(const TreeSnapshot& before, const std::u16string& report) {
        // Exactly three lines: T300, the project path, then the report. Any further line, such as
        // an undo step that failed, fails this check.
        EXPECT_EQ(run_.lines, (std::vector<std::u16string>{u"T300", P(), report}));
        EXPECT_EQ(SnapshotTree(project()), before);
    }

    TempFolder folder_;
    ConversionMessages messages_;
    LogRecorder run_;
};

// A clean run logs only its two start lines, with nothing after them.
TEST_F(ConvertProjectTest, ConvertsTheWholeTreeAndLogsItsStart) {
    const TreeSnapshot before = SnapshotTree(project());
    ASSERT_TRUE(Convert());
    EXPECT_EQ(run_.lines, (std::vector<std::u16string>{u"T300", P()}));
    std::string problem;
    EXPECT_TRUE(IsConversionOf(before, SnapshotTree(project()), problem)) << problem;
}

// The second run logs a single line, T305 with the project path as its %s argument, and changes no
// byte.
TEST_F(ConvertProjectTest, ConvertedProjectIsReportedAndLeftAlone) {
    ASSERT_TRUE(Convert());
    const TreeSnapshot converted = SnapshotTree(project());
    run_.lines.clear();
    EXPECT_TRUE(Convert());
    EXPECT_EQ(run_.lines, (std::vector<std::u16string>{u"T305 " + P()}));
    EXPECT_EQ(SnapshotTree(project()), converted);
}

// None of these paths is a version-4 project: it is missing, is a file, is empty, or is a folder
// without 0.vhtb. Each is refused with one report and no start lines, so these checks come before
// T300. The whole temporary folder is snapshotted, so nothing may appear beside the project
// either.
TEST_F(ConvertProjectTest, PathsThatAreNoVersion4ProjectAreRefused) {
    fixtures::WriteFile(folder_.Path() / "file.mdpj", Bytes(3, 1));
    fs::create_directories(folder_.Path() / "Empty.mdpj");
    struct Case {
        const char* name;
        std::u16string path;
        std::u16string report;
    };
    // For the folder without a marker, the report names Empty.mdpj/0.vhtb, not the folder itself.
    const Case cases[] = {
        {"missing", folder_.U16("Missing.mdpj"),
         ErrorReport(534, 253, {folder_.U16("Missing.mdpj")})},
        {"a file", folder_.U16("file.mdpj"), ErrorReport(534, 253, {folder_.U16("file.mdpj")})},
        {"empty path", u"", ErrorReport(534, 253, {u""})},
        {"no marker", folder_.U16("Empty.mdpj"),
         ErrorReport(529, 253, {folder_.U16("Empty.mdpj/0.vhtb")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeSnapshot before = SnapshotTree(folder_.Path());
        run_.lines.clear();
        EXPECT_FALSE(Convert(c.path));
        EXPECT_EQ(run_.lines, std::vector<std::u16string>{c.report});
        EXPECT_EQ(SnapshotTree(folder_.Path()), before);
    }
}

// A folder named 0.vhpt is not taken as a version-5 marker, so the run goes on. It fails at the
// rename of 0.vhtb onto that name with cause 277, and the undo brings the tree back to its
// snapshot.
TEST_F(ConvertProjectTest, Version5MarkerThatIsAFolderDoesNotStopTheRun) {
    fs::create_directories(project() / "0.vhpt");
    const TreeSnapshot before = SnapshotTree(project());
    // The folder stands where table 0 goes, so the run fails at that rename, and undoes.
    EXPECT_FALSE(Convert());
    ASSERT_GE(run_.lines.size(), 3u);
    EXPECT_EQ(run_.lines[0], u"T300");
    EXPECT_EQ(run_.lines[2], ErrorReport(691, 258, {P("0.vhtb"), P("0.vhpt")}, 277));
    EXPECT_EQ(SnapshotTree(project()), before);
}

// A read-only file in .own, in a nested folder or among other files fails the run with cause 272,
// naming that file. The flag is cleared after each case, so only one file is read-only at a time.
TEST_F(ConvertProjectTest, ReadOnlyFileAnywhereStopsBeforeTheLock) {
    for (const char* file : {".own/$0$.k", "notes/7.vhix", "media/cover.png"}) {
        SCOPED_TRACE(file);
        SetReadOnly(project() / file, true);
        const TreeSnapshot before = SnapshotTree(project());
        run_.lines.clear();
        EXPECT_FALSE(Convert());
        ExpectFailedUnchanged(before, ErrorReport(169, 251, {P(file)}, 272));
        SetReadOnly(project() / file, false);
    }
}

TEST_F(ConvertProjectTest, OwnerFolderMissingOrHeldElsewhere) {
    {
        SCOPED_TRACE("held by another program");
        // holder keeps .own held while the run is tried and closes at the end of this block,
        // before the next case removes the folder.
        File holder;
        ASSERT_TRUE(holder.Open(P(".own"), platform::kHoldFolder));
        const TreeSnapshot before = SnapshotTree(project());
        EXPECT_FALSE(Convert());
        ExpectFailedUnchanged(before, ErrorReport(566, 257, {P(".own")}, 273));
    }
    {
        SCOPED_TRACE("missing");
        fs::remove_all(project() / ".own");
        const TreeSnapshot before = SnapshotTree(project());
        run_.lines.clear();
        EXPECT_FALSE(Convert());
        ExpectFailedUnchanged(before, ErrorReport(551, 257, {P(".own")}, 276));
    }
}

// The rebuilt project has no …4.vhtb or …5.vhtb table, so nothing is patched. An upper-case suffix
// (sub/7.VHTB) and an index without a table (lonely.vhix) are still renamed.
TEST_F(ConvertProjectTest, ProjectWithoutRecordTablesIsConvertedByRenames) {
    fs::remove_all(project());
    fixtures::WriteFile(project() / "0.vhtb", fixtures::MakeBytes(100, 1));
    fixtures::WriteFile(project() / "0.vhix", fixtures::MakeIndex(0, {100}));
    fixtures::WriteFile(project() / "sub" / "7.VHTB", fixtures::MakeBytes(10, 2));
    fixtures::WriteFile(project() / "sub" / "lonely.vhix", fixtures::MakeIndex(0, {}));
    fs::create_directories(project() / ".own");
    const TreeSnapshot before = SnapshotTree(project());
    ASSERT_TRUE(Convert());
    const TreeSnapshot after = SnapshotTree(project());
    std::string problem;
    EXPECT_TRUE(IsConversionOf(before, after, problem)) << problem;
    EXPECT_EQ(after.count("sub/7.vhpt"), 1u) << "the stem keeps its case, the suffix is new";
}

TEST_F(ConvertProjectTest, UpperCaseRecordTableIsPatched) {
    // The index keeps its name: a record table's index is its stem + ".vhix".
    fs::rename(project() / "4.vhtb", project() / "4.VHTB");
    const TreeSnapshot before = SnapshotTree(project());
    ASSERT_TRUE(Convert());
    const TreeSnapshot after = SnapshotTree(project());
    ASSERT_EQ(after.count("4.vhpt"), 1u);
    // The patched table must differ from the original. Its records are checked against the
    // original index, read under its old name from before, since converting only renames the
    // index.
    EXPECT_NE(after.at("4.vhpt").bytes, before.at("4.VHTB").bytes);
    std::string problem;
    EXPECT_TRUE(IsVersion5Table(
        Bytes(after.at("4.vhpt").bytes.begin(), after.at("4.vhpt").bytes.end()),
        Bytes(before.at("4.vhix").bytes.begin(), before.at("4.vhix").bytes.end()), &problem))
        << problem;
}

// The patched table is a new file written from its backup: it takes the backup's
// permissions, not the ones new files get.
TEST_F(ConvertProjectTest, PatchedTablesKeepTheirPermissions) {
    using fs::perms;
    const struct {
        const char* table;
        const char* converted;
        perms mode;
    } cases[] = {
        {"4.vhtb", "4.vhpt", perms::owner_read | perms::owner_write | perms::group_read},
        {"notes/14.vhtb", "notes/14.vhpt", perms::owner_read | perms::owner_write},
        {"notes/archive/105.vhtb", "notes/archive/105.vhpt", perms::all},
    };
    // perms::all also sets group and other bits, so the run must copy the mode exactly, not just
    // the owner's part.
    for (const auto& c : cases) {
        fs::permissions(project() / c.table, c.mode);
    }
    ASSERT_TRUE(Convert());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        EXPECT_EQ(fs::status(project() / c.converted).permissions(), c.mode);
    }
}

// A damaged record in the first, second or third record table (in collection order:
// 4, notes/14, notes/archive/105) fails phase A; every table is restored.
TEST_F(ConvertProjectTest, FailureWhilePatchingRestoresEveryTable) {
    const fs::path tables[] = {"4.vhtb", "notes/14.vhtb", "notes/archive/105.vhtb"};
    for (const fs::path& table : tables) {
        SCOPED_TRACE(table.string());
        fs::remove_all(project());
        fixtures::MakeVersion4Project(project(), 40);
        Bytes bytes = fixtures::ReadFile(project() / table);
        const Bytes index =
            fixtures::ReadFile(project() / fs::path(table).replace_extension(".vhix"));
        // Builds a three-byte little-endian value from the bytes 28, 27 and 26 before the index's
        // end, taken as the start of the table's last record. Damaging that record lets the run
        // patch earlier records, and earlier tables, before it fails.
        const std::size_t lastRecordStart =
            static_cast<std::size_t>(index[index.size() - 28] | index[index.size() - 27] << 8 |
                                     index[index.size() - 26] << 16);
        bytes.at(lastRecordStart + 38) = 9;
        fixtures::WriteFile(project() / table, bytes);
        const TreeSnapshot before = SnapshotTree(project());
        run_.lines.clear();
        EXPECT_FALSE(Convert());
        // The report names the damaged table's full path and has no cause argument.
        ExpectFailedUnchanged(before, ErrorReport(646, 250, {ToU16(project() / table)}));
    }
}

// The stale notes/14.vhod, 77 bytes, blocks that table's backup rename. By then 4.vhtb has already
// been patched and must be restored.
TEST_F(ConvertProjectTest, StaleBackupFailsTheBackupRenameAndReplacesTheTable) {
    const Bytes stale = fixtures::MakeBytes(77, 5);
    fixtures::WriteFile(project() / "notes" / "14.vhod", stale);
    const TreeSnapshot before = SnapshotTree(project());
    EXPECT_FALSE(Convert());
    EXPECT_EQ(run_.lines.at(2),
              ErrorReport(587, 258, {P("notes/14.vhtb"), P("notes/14.vhod")}, 277));
    // An interrupted conversion leaves such a backup: it holds the table as it was.
    TreeSnapshot expected = before;
    // After the run, notes/14.vhtb holds the 77 stale bytes and the .vhod is gone: the undo moved
    // the stale backup over the table.
    expected["notes/14.vhtb"] = before.at("notes/14.vhod");
    expected.erase("notes/14.vhod");
    EXPECT_EQ(SnapshotTree(project()), expected);
}

TEST_F(ConvertProjectTest, StrayVersion5NameFailsTheRenameAndStaysAsItWas) {
    struct Case {
        const char* stray;
        std::u16string report;
    };
    // A stray .vhpt blocks a table's rename in phase B; a stray .vhpi blocks an index's rename in
    // phase C. Each is reported with cause 277 and left as found, then removed before the next
    // case.
    const Case cases[] = {
        {"notes/7.vhpt", ErrorReport(691, 258, {P("notes/7.vhtb"), P("notes/7.vhpt")}, 277)},
        {"notes/7.vhpi", ErrorReport(698, 258, {P("notes/7.vhix"), P("notes/7.vhpi")}, 277)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stray);
        fixtures::WriteFile(project() / c.stray, Bytes(5, 7));
        const TreeSnapshot before = SnapshotTree(project());
        run_.lines.clear();
        EXPECT_FALSE(Convert());
        EXPECT_EQ(run_.lines.at(2), c.report);
        EXPECT_EQ(SnapshotTree(project()), before);
        fs::remove(project() / c.stray);
    }
}

TEST_F(ConvertProjectTest, RenameFailuresInPhaseBAndCAreUndone) {
    FaultGuard guard;
    struct Case {
        const char* name;
        std::int64_t failingRename;  // counted over the whole run
        std::u16string_view report;
    };
    // Phase A renames three record tables to their backups, the run's record then moves to
    // its renaming stage, phase B renames the 5 tables other than the marker, phase C the
    // 6 indexes, and the commit renames the marker.
    const Case cases[] = {{"first table rename", 5, u"Error:VermutaDlg(691)"},
                          {"last table rename", 9, u"Error:VermutaDlg(691)"},
                          {"first index rename", 10, u"Error:VermutaDlg(698)"},
                          {"last index rename", 15, u"Error:VermutaDlg(698)"},
                          {"the marker's rename", 16, u"Error:VermutaDlg(691)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeSnapshot before = SnapshotTree(project());
        run_.lines.clear();
        // Reset both before and after, so a fault that is still pending can hit neither the
        // snapshot nor the next case.
        platform::fault::Reset();
        platform::fault::FailCalls(platform::Call::Rename, EIO, c.failingRename);
        EXPECT_FALSE(Convert());
        platform::fault::Reset();
        ASSERT_GE(run_.lines.size(), 3u);
        EXPECT_TRUE(run_.lines[2].starts_with(c.report)) << platform::ToUtf8(run_.lines[2]);
        EXPECT_EQ(SnapshotTree(project()), before);
    }
}

}  // namespace

namespace {

// Puts a file under a version-4 name as soon as the failure is logged, before the undo
// runs, as another program might.
class IntrudingLog final : public basics::RunObserver {
  public:
    explicit IntrudingLog(fs::path intruder) : intruder_(std::move(intruder)) {}
    // Every line is kept. Each line that starts with "Error:" also writes the intruder file, so it
    // exists before any undo step that follows the report.
    void Log(const basics::LogLine& line) override {
        lines.emplace_back(line.text);
        if (line.text.starts_with(u"Error:")) {
            WriteBytes(intruder_, "intruder");
        }
    }
    std::vector<std::u16string> lines;

  private:
    fs::path intruder_;
};

TEST_F(ConvertProjectTest, AnUndoStepThatFailsIsLoggedAndTheUndoGoesOn) {
    FaultGuard guard;
    // Rename 10 is the first index rename, so every table is already under its version-5 name. The
    // intruder then takes notes/7.vhtb, and undoing notes/7.vhpt cannot rename it back.
    IntrudingLog run(P("notes/7.vhtb"));
    platform::fault::FailCalls(platform::Call::Rename, EIO, 10);  // the first index rename
    EXPECT_FALSE(conversion::ConvertProject(P(), run).Succeeded());
    platform::fault::Reset();
    // Six lines: the two start lines, the report, and three lines for the one undo step that
    // failed (T251, the path, its cause). No other undo step may log.
    ASSERT_EQ(run.lines.size(), 6u);
    EXPECT_TRUE(run.lines[2].starts_with(u"Error:VermutaDlg(698)"));
    EXPECT_TRUE(run.lines[2].ends_with(u"T275")) << "the rename's cause: an input/output error";
    EXPECT_EQ(run.lines[3], u"T251");
    EXPECT_EQ(run.lines[4], P("notes/7.vhpt")) << "the file that kept its new name";
    EXPECT_EQ(run.lines[5], u"T277") << "its old name is taken";
    EXPECT_EQ(ReadBytes(project() / "notes" / "7.vhtb"), "intruder") << "never deleted by the undo";
    EXPECT_TRUE(fs::exists(project() / "media" / "3.vhtb")) << "the other renames were undone";
    EXPECT_FALSE(fs::exists(project() / "media" / "3.vhpt"));
    EXPECT_TRUE(fs::exists(project() / ".own" / "Vermuta.renaming"))
        << "the record stays, so that the next run ends the undo";
}

// Only texts 300 and 251 are installed, so logging message 250 throws MissingTextError out of
// Convert. The tree must still match the damaged snapshot, so the undo runs before the exception
// leaves the run.
TEST_F(ConvertProjectTest, AnErrorWithoutItsTextStillUndoesTheRun) {
    const TreeSnapshot before = SnapshotTree(project());
    Bytes bytes = fixtures::ReadFile(project() / "notes" / "14.vhtb");
    bytes.at(38) = 9;  // the first record is damaged: message 250, which the library lacks
    fixtures::WriteFile(project() / "notes" / "14.vhtb", bytes);
    const TreeSnapshot damaged = SnapshotTree(project());
    ScopedTestMessages withoutDamage({{300, u"T300"}, {251, u"T251"}});
    EXPECT_THROW(Convert(), MissingTextError);
    EXPECT_EQ(SnapshotTree(project()), damaged) << "4.vhtb, patched first, is restored";
    // Proves that the damage was written, so the comparison above is not trivially met by the
    // original tree.
    EXPECT_NE(damaged, before);
}

}  // namespace
