// The converter's check: its verdict and log on sound, converted, damaged and blocked
// projects; that it changes nothing (contents, modes, names, times) and makes no call
// that writes; and that a conversion run afterwards does what the check foretold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "conversion/Conversion.h"
#include "conversion/ConversionRecord.h"
#include "conversion/ErrorLines.h"
#include "conversion_fixture.h"
#include "platform/testing/fault.h"
#include "storage/OwnerLock.h"
#include "support/check_watch.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

namespace fs = std::filesystem;
using basics::CheckVerdict;

struct Project {
    TempFolder temp;
    fs::path Path() const { return temp.Path() / "Notes.mdpj"; }
    std::u16string P(std::string_view relative = {}) const {
        return relative.empty() ? ToU16(Path()) : ToU16(Path() / relative);
    }
};

struct CheckCase {
    const char* name;
    std::function<void(const Project&)> prepare;
    CheckVerdict verdict;
    // The error report a run would log, for a check that foresees a failure.
    std::function<std::u16string(const Project&)> report;
};

// A case prints as its name, in the test's report and in its name in ctest.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

void Convert(const Project& project) {
    LogRecorder run;
    ASSERT_TRUE(conversion::ConvertProject(project.P(), run).Succeeded());
}

// An interrupted run's patching stage: its record written, table 4 moved to its backup
// and a part of its patched copy in its place.
void InterruptPatching(const Project& project) {
    conversion::StoreFiles files;
    ASSERT_TRUE(conversion::CollectStoreFiles(storage::TheDisk(), project.P(), files).empty());
    ASSERT_TRUE(conversion::WriteConversionRecord(storage::TheDisk(), project.P(), files));
    fs::rename(project.Path() / "4.vhtb", project.Path() / "4.vhod");
    fixtures::WriteFile(project.Path() / "4.vhtb", fixtures::MakeBytes(100, 5));
}

// A run interrupted after its commit: every name given, the marker renamed, the record at
// its renaming stage, and a backup left to delete.
void InterruptAfterCommit(const Project& project) {
    Convert(project);
    conversion::StoreFiles files;
    ASSERT_TRUE(conversion::CollectStoreFiles(storage::TheDisk(), project.P(), files).empty());
    ASSERT_TRUE(conversion::WriteConversionRecord(storage::TheDisk(), project.P(), files));
    fs::rename(project.Path() / ".own/Vermuta.patching", project.Path() / ".own/Vermuta.renaming");
    fixtures::WriteFile(project.Path() / "4.vhod", {1});
}

void SetByte(const fs::path& path, std::size_t at, std::uint8_t value) {
    fixtures::Bytes bytes = fixtures::ReadFile(path);
    bytes.at(at) = value;
    fixtures::WriteFile(path, bytes);
}

std::u16string Report(int line, unsigned number, const std::vector<std::u16string>& paths,
                      unsigned cause = 0) {
    return ErrorReport(line, number, paths, cause);
}

const CheckCase kCases[] = {
    {"SoundProject", nullptr, CheckVerdict::WorkToDo, nullptr},
    {"ConvertedProject", Convert, CheckVerdict::NothingToDo, nullptr},
    {"InterruptedWhilePatching", InterruptPatching, CheckVerdict::WorkToDo, nullptr},
    {"InterruptedAfterCommit", InterruptAfterCommit, CheckVerdict::WorkToDo, nullptr},
    {"NoMarker", [](const Project& p) { fs::remove(p.Path() / "0.vhtb"); }, CheckVerdict::WouldFail,
     [](const Project& p) {
         return Report(conversion::line::kNoVersion4Marker, 253, {p.P("0.vhtb")});
     }},
    {"DamagedVersionByte",
     // The first record of table 4 begins after a prefix of 16 bytes; byte 37 must be 0.
     [](const Project& p) { SetByte(p.Path() / "4.vhtb", 16 + 37, 1); }, CheckVerdict::WouldFail,
     [](const Project& p) {
         return Report(conversion::line::kVersionValue, 250, {p.P("4.vhtb")});
     }},
    {"TableShorterThanIndex",
     [](const Project& p) { fs::resize_file(p.Path() / "notes/14.vhtb", 100); },
     CheckVerdict::WouldFail,
     [](const Project& p) {
         return Report(conversion::line::kRecordRead, 250,
                       {p.P("notes/14.vhtb"), p.P("notes/14.vhix")});
     }},
    {"Version5TableNameTaken",
     [](const Project& p) { fixtures::WriteFile(p.Path() / "notes/7.vhpt", {1}); },
     CheckVerdict::WouldFail,
     [](const Project& p) {
         return Report(conversion::line::kTableRename, 258,
                       {p.P("notes/7.vhtb"), p.P("notes/7.vhpt")}, 277);
     }},
    {"Version5IndexNameTaken",
     [](const Project& p) { fs::create_directory(p.Path() / "media/3.vhpi"); },
     CheckVerdict::WouldFail,
     [](const Project& p) {
         return Report(conversion::line::kIndexRename, 258,
                       {p.P("media/3.vhix"), p.P("media/3.vhpi")}, 277);
     }},
    {"BackupNameTaken", [](const Project& p) { fixtures::WriteFile(p.Path() / "4.vhod", {1}); },
     CheckVerdict::WouldFail,
     [](const Project& p) {
         return Report(conversion::line::kBackupRename, 258, {p.P("4.vhtb"), p.P("4.vhod")}, 277);
     }},
    {"ReadOnlyTable",
     [](const Project& p) {
         fs::permissions(p.Path() / "notes/7.vhtb", fs::perms::owner_read | fs::perms::group_read);
     },
     CheckVerdict::WouldFail,
     [](const Project& p) {
         return Report(conversion::line::kFileAccess, 251, {p.P("notes/7.vhtb")}, 272);
     }},
    {"NoOwnerFolder", [](const Project& p) { fs::remove_all(p.Path() / ".own"); },
     CheckVerdict::WouldFail,
     [](const Project& p) {
         return Report(conversion::line::kNoOwnerFolder, 257, {p.P(".own")}, 276);
     }},
};

class ConversionCheckTest : public ::testing::TestWithParam<CheckCase> {
  protected:
    ConversionCheckTest() { fixtures::MakeVersion4Project(project_.Path(), 40); }

    Project project_;
    ConversionMessages messages_;
    FaultGuard faults_;
};

TEST_P(ConversionCheckTest, ChangesNothingAndForetellsTheRun) {
    const CheckCase& c = GetParam();
    if (c.prepare) {
        c.prepare(project_);
    }
    const TreeStamps before = StampTree(project_.temp.Path());
    LogRecorder check;
    const WatchedCheck watched =
        WatchCheck([&] { return conversion::CheckConversion(project_.P(), check); });
    EXPECT_EQ(watched.verdict, c.verdict);
    EXPECT_TRUE(watched.writes.empty()) << watched.writes.front();
    EXPECT_EQ(StampTree(project_.temp.Path()), before);
    ASSERT_FALSE(check.lines.empty());

    LogRecorder run;
    const int converted = conversion::ConvertProject(project_.P(), run).Succeeded() ? 1 : 0;
    switch (c.verdict) {
        case CheckVerdict::NothingToDo:
            EXPECT_EQ(converted, 1);
            EXPECT_EQ(StampTree(project_.temp.Path()), before);
            break;
        case CheckVerdict::WorkToDo: {
            EXPECT_EQ(converted, 1);
            EXPECT_EQ(check.lines.back(), u"T325");
            EXPECT_NE(StampTree(project_.temp.Path()), before);
            break;
        }
        case CheckVerdict::Cancelled:
            ADD_FAILURE() << "nothing asked the check to stop";
            break;
        case CheckVerdict::WouldFail:
            EXPECT_EQ(converted, 0);
            ASSERT_GE(check.lines.size(), 2u);
            EXPECT_EQ(check.lines.back(), u"T326");
            EXPECT_EQ(check.lines[check.lines.size() - 2], c.report(project_));
            // The run fails with the very report the check gave.
            EXPECT_NE(std::find(run.lines.begin(), run.lines.end(), c.report(project_)),
                      run.lines.end());
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversionCheckTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConversionCheck, LogsEveryRecordTableAndThePlan) {
    Project project;
    fixtures::MakeVersion4Project(project.Path(), 40);
    ConversionMessages messages;
    LogRecorder check;
    ASSERT_EQ(conversion::CheckConversion(project.P(), check), CheckVerdict::WorkToDo);
    // Of the 40, 26 and 13 records of the three tables, the empty ones (the CRC alone)
    // are not patched.
    EXPECT_EQ(check.lines, (std::vector<std::u16string>{
                               u"T320", project.P(), u"T323 " + project.P("4.vhtb") + u" 34",
                               u"T323 " + project.P("notes/14.vhtb") + u" 22",
                               u"T323 " + project.P("notes/archive/105.vhtb") + u" 11",
                               u"T324 67 3 6 6", u"T325"}));
}

TEST(ConversionCheck, InterruptedRunIsNamedAndItsBackupChecked) {
    Project project;
    fixtures::MakeVersion4Project(project.Path(), 40);
    InterruptPatching(project);
    // The backup holds the table the undo puts back in its place; its damage stops a run
    // there, at the table.
    SetByte(project.Path() / "4.vhod", 16 + 38, 9);
    ConversionMessages messages;
    LogRecorder check;
    ASSERT_EQ(conversion::CheckConversion(project.P(), check), CheckVerdict::WouldFail);
    EXPECT_EQ(check.lines,
              (std::vector<std::u16string>{
                  u"T320", project.P(), u"T322",
                  Report(conversion::line::kVersionValue, 250, {project.P("4.vhtb")}), u"T326"}));
}

TEST(ConversionCheck, HeldLockFailsTheCheckAndIsLeftHeld) {
    Project project;
    fixtures::MakeVersion4Project(project.Path(), 10);
    ConversionMessages messages;
    storage::OwnerLock other;
    ASSERT_TRUE(other.Take(project.P()));
    LogRecorder check;
    EXPECT_EQ(conversion::CheckConversion(project.P(), check), CheckVerdict::WouldFail);
    EXPECT_EQ(check.lines[check.lines.size() - 2],
              Report(conversion::line::kOwnerLocked, 257, {project.P(".own")}, 273));
    EXPECT_TRUE(other.IsHeld());
}

TEST(ConversionCheck, LetsItsLockGoSoThatARunCanTakeIt) {
    Project project;
    fixtures::MakeVersion4Project(project.Path(), 10);
    ConversionMessages messages;
    LogRecorder check;
    ASSERT_EQ(conversion::CheckConversion(project.P(), check), CheckVerdict::WorkToDo);
    storage::OwnerLock lock;
    EXPECT_TRUE(lock.Take(project.P()));
}

// Whatever call fails, a check neither writes nor changes the project, and reports
// either its verdict of a clean check or a failure.
TEST(ConversionCheck, FaultSweepChangesNothing) {
    Project project;
    fixtures::MakeVersion4Project(project.Path(), 12);
    ConversionMessages messages;
    ExpectCheckChangesNothingUnderFaults(project.temp.Path(), [&] {
        LogRecorder check;
        return conversion::CheckConversion(project.P(), check);
    });
}

}  // namespace
