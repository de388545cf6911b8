// Patched tables are flushed a batch at a time, all of a batch at once: a project with
// more record tables than a batch holds is converted with every table flushed before the
// renaming stage, and a table whose flush fails is named and the run undone, in any batch.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "conversion_fixture.h"
#include "platform/testing/fault.h"
#include "storage/Paths.h"
#include "support/change_log.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;
using platform::Call;

constexpr int kTables = 150;  // more than two batches

// Whether the log holds the report of a table that could not be flushed, naming `table`.
bool NamesFailedFlush(const std::vector<std::u16string>& lines, const std::u16string& table) {
    for (const std::u16string& line : lines) {
        if (line.starts_with(u"Error:VermutaDlg(599)\r\n  T251\r\n  " + table + u"\r\n")) {
            return true;
        }
    }
    return false;
}

std::string TableStem(int table) {
    char name[16];
    std::snprintf(name, sizeof name, "t%03d4", table);
    return name;
}

// A version-4 project of many small record tables, in the order the run patches them.
void MakeManyTables(const fs::path& project) {
    fs::create_directories(project / ".own");
    fixtures::WriteFile(project / "0.vhtb", fixtures::MakeBytes(300, 1));
    fixtures::WriteFile(project / "0.vhix", fixtures::MakeIndex(0, {150, 300}));
    for (int t = 0; t < kTables; ++t) {
        const auto seed = static_cast<std::uint32_t>(500 + t);
        const fixtures::TableImage image =
            fixtures::MakeRecordTable({2, 45, 60, 39 + static_cast<std::size_t>(t)}, 8, 4, seed);
        fixtures::WriteFile(project / (TableStem(t) + ".vhtb"), image.table);
        fixtures::WriteFile(project / (TableStem(t) + ".vhix"), image.index);
    }
}

class ConvertFlushTest : public ::testing::Test {
  protected:
    void SetUp() override {
        MakeManyTables(project_);
        original_ = SnapshotTree(project_);
    }

    std::u16string TablePath(int table) const {
        return storage::JoinPath(ToU16(project_), ToU16(fs::path(TableStem(table) + ".vhtb")));
    }

    ConversionMessages messages_;
    TempFolder folder_;
    const fs::path project_ = folder_.Path() / "Many.mdpj";
    TreeSnapshot original_;
};

TEST_F(ConvertFlushTest, EveryTableOfEveryBatchIsFlushedBeforeTheRenamingStage) {
    ChangeLog log;
    LogRecorder run;
    ASSERT_TRUE(conversion::ConvertProject(ToU16(project_), run).Succeeded());

    const auto stage = log.Find(Call::Rename, "Vermuta.renaming");
    ASSERT_TRUE(stage);
    EXPECT_EQ(log.UnflushedBefore(*stage), std::vector<std::string>{})
        << DescribePaths(log.UnflushedBefore(*stage));
    std::string problem;
    EXPECT_TRUE(IsConversionOf(original_, SnapshotTree(project_), problem)) << problem;
}

TEST_F(ConvertFlushTest, AFailedFlushInAnyBatchNamesItsTableAndUndoesTheRun) {
    FaultGuard guard;
    const std::u16string path = ToU16(project_);
    // The flushes that come before the first table's: those of the run's record.
    std::int64_t first = 0;
    for (std::int64_t nth = 1; first == 0 && nth < 10; ++nth) {
        LogRecorder run;
        platform::fault::FailCalls(Call::Sync, EIO, nth);
        const bool succeeded = conversion::ConvertProject(path, run).Succeeded();
        platform::fault::Reset();
        ASSERT_FALSE(succeeded);
        ASSERT_EQ(SnapshotTree(project_), original_);
        if (NamesFailedFlush(run.lines, TablePath(0))) {
            first = nth;
        }
    }
    ASSERT_NE(first, 0) << "no failed flush named the first table";

    // The first and last of the first batch, the first of the next, and the very last.
    for (const int table : {0, 63, 64, 100, kTables - 1}) {
        SCOPED_TRACE("table " + std::to_string(table));
        LogRecorder run;
        platform::fault::FailCalls(Call::Sync, EIO, first + table);
        const bool succeeded = conversion::ConvertProject(path, run).Succeeded();
        platform::fault::Reset();
        EXPECT_FALSE(succeeded);
        EXPECT_TRUE(NamesFailedFlush(run.lines, TablePath(table)))
            << "the table whose flush failed is named";
        EXPECT_EQ(SnapshotTree(project_), original_) << "a failed run changes nothing";
    }
}

}  // namespace
