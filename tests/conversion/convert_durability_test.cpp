// What a conversion writes reaches the disk before the step that makes it count: the
// record before the first change, the patched tables and backups before the record says
// so, every rename before the marker's, which commits, and everything before the success.
#include <gtest/gtest.h>

#include <filesystem>

#include "conversion_fixture.h"
#include "platform/files.h"
#include "support/change_log.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::Call;

TEST(ConvertDurabilityTest, EachStepThatMakesWritesCountComesAfterTheirFlush) {
    ConversionMessages messages;
    TempFolder folder;
    const fs::path project = folder.Path() / "Project.mdpj";
    fixtures::MakeVersion4Project(project, 6);
    ChangeLog log;
    LogRecorder run;
    ASSERT_TRUE(conversion::ConvertProject(ToU16(project), run).Succeeded());

    const auto firstBackup = log.Find(Call::Rename, ".vhod");
    const auto stage = log.Find(Call::Rename, "Vermuta.renaming");
    const auto commit = log.Find(Call::Rename, "/0.vhpt");
    ASSERT_TRUE(firstBackup && stage && commit);
    EXPECT_LT(*firstBackup, *stage);
    EXPECT_LT(*stage, *commit);
    EXPECT_EQ(log.UnflushedBefore(*firstBackup), std::vector<std::string>{})
        << "the record is flushed before the first change:"
        << DescribePaths(log.UnflushedBefore(*firstBackup));
    EXPECT_EQ(log.UnflushedBefore(*stage), std::vector<std::string>{})
        << DescribePaths(log.UnflushedBefore(*stage));
    EXPECT_EQ(log.UnflushedBefore(*commit), std::vector<std::string>{})
        << DescribePaths(log.UnflushedBefore(*commit));
    EXPECT_EQ(log.Unflushed(), std::vector<std::string>{}) << DescribePaths(log.Unflushed());
}

TEST(ConvertDurabilityTest, TheChangeLogSeesAChangeThatIsNotFlushed) {
    TempFolder folder;
    ChangeLog log;
    WriteBytes(folder.Path() / "unrelated", "x");  // not through the platform layer
    ASSERT_TRUE(platform::CreateFolder(folder.U16("made")));
    EXPECT_EQ(log.Unflushed(), std::vector<std::string>{ChangeLog::LoggedPath(folder.Path())});
    ASSERT_TRUE(platform::SyncFolder(folder.U16()));
    EXPECT_EQ(log.Unflushed(), std::vector<std::string>{});
}

}  // namespace
