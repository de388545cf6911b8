// A conversion killed before any of its operating-system calls is finished or undone by
// the next run, which then converts the project: the result is byte for byte that of one
// uninterrupted run, and the next run says what it did with the interrupted one.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "conversion_fixture.h"
#include "support/kill_sweep.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

bool Logged(const std::vector<std::u16string>& lines, std::u16string_view line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

void SweepConversion(const std::function<void(const fs::path&)>& make) {
    ConversionMessages messages;
    TempFolder folder;
    const fs::path project = folder.Path() / "Project.mdpj";
    const std::u16string path = ToU16(project);

    make(project);
    LogRecorder uninterrupted;
    ASSERT_TRUE(conversion::ConvertProject(path, uninterrupted).Succeeded());
    const TreeSnapshot converted = SnapshotTree(project);

    const std::int64_t calls = SweepKills({
        [&] {
            fs::remove_all(project);
            make(project);
        },
        SweptRun::Conversion,
        path,
        [&](std::int64_t, bool ended) {
            const bool recorded = fs::exists(project / ".own" / "Vermuta.patching") ||
                                  fs::exists(project / ".own" / "Vermuta.renaming");
            LogRecorder next;
            EXPECT_TRUE(conversion::ConvertProject(path, next).Succeeded());
            EXPECT_EQ(SnapshotTree(project), converted);
            if (recorded) {
                EXPECT_TRUE(Logged(next.lines, u"T306") || Logged(next.lines, u"T307"))
                    << "the next run says what it did with the interrupted one";
            }
            EXPECT_TRUE(ended || !recorded) << "a run that ended has removed its record";
        },
    });
    EXPECT_GT(calls, 100);
}

TEST(ConvertKillTest, AKilledConversionOfASmallProjectIsMadeGood) {
    SweepConversion([](const fs::path& project) { fixtures::MakeVersion4Project(project, 6); });
}

TEST(ConvertKillTest, AKilledConversionOfTheSampleIsMadeGood) {
    const fs::path sample = fs::path(QUORVEL_SOURCE_DIR) / "samples" / "Version4.mdpj";
    SweepConversion(
        [&](const fs::path& project) { fs::copy(sample, project, fs::copy_options::recursive); });
}

}  // namespace
