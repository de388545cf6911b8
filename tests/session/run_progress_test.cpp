// The progress a run tells: the steps it names in their order, and what is done rising to
// exactly what it planned. (The agreement sweeps hold every generated project to the same.)
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "basics/MessageNumbers.h"
#include "conversion/Conversion.h"
#include "recovery/Recovery.h"
#include "shell/ResourceLibrary.h"
#include "support/damaged_project.h"
#include "support/log_recorder.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"
#include "tools/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;
namespace msg = basics::msg;

namespace {

// A step as the test compares it: its message, number and count.
struct Step {
    unsigned message;
    std::uint64_t number;
    std::uint64_t count;
    bool operator==(const Step&) const = default;
};

std::vector<Step> StepsOf(const LogRecorder& log) {
    std::vector<Step> steps;
    for (const basics::Progress& progress : log.steps) {
        if (progress.step != 0) {
            steps.push_back({progress.step, progress.number, progress.count});
        }
    }
    return steps;
}

void PrintTo(const Step& step, std::ostream* out) {
    *out << step.message << " " << step.number << "/" << step.count;
}

void ExpectEndedAtItsPlan(const LogRecorder& log) {
    EXPECT_EQ(log.plans, 1);
    EXPECT_FALSE(log.wentBack);
    EXPECT_FALSE(log.passedTotal);
    EXPECT_GT(log.last.total, 0u);
    EXPECT_EQ(log.last.done, log.last.total);
}

TEST(RunProgress, ARecoveryGoesThroughItsJournalsThenItsWalks) {
    DamagedProject project;
    LogRecorder log;
    ASSERT_TRUE(recovery::RecoverProject(project.P(), log).Succeeded());
    EXPECT_EQ(StepsOf(log), (std::vector<Step>{{msg::kStepChecking, 0, 0},
                                               {msg::kStepJournal, 1, 2},
                                               {msg::kStepJournal, 2, 2},
                                               {msg::kStepBackups, 0, 0},
                                               {msg::kStepKeyFiles, 0, 0}}));
    ExpectEndedAtItsPlan(log);
}

TEST(RunProgress, AConversionGoesThroughItsTablesThenItsRenames) {
    TempFolder folder;
    const fs::path project = folder.Path() / "Old.mdpj";
    fixtures::MakeVersion4Project(project, 40);
    LogRecorder log;
    ASSERT_TRUE(conversion::ConvertProject(project.u16string(), log).Succeeded());
    const std::vector<Step> steps = StepsOf(log);
    ASSERT_GE(steps.size(), 3u);
    EXPECT_EQ(steps.front(), (Step{msg::kStepChecking, 0, 0}));
    EXPECT_EQ(steps.back(), (Step{msg::kStepRenaming, 0, 0}));
    const std::uint64_t tables = steps.size() - 2;
    for (std::uint64_t i = 1; i <= tables; ++i) {
        EXPECT_EQ(steps[i], (Step{msg::kStepTable, i, tables}));
    }
    ExpectEndedAtItsPlan(log);
}

// A run that fails stops where it is: its progress never passes what it planned.
TEST(RunProgress, AFailedRunStopsShortOfItsPlan) {
    TempFolder folder;
    const fs::path project = folder.Path() / "Old.mdpj";
    fixtures::MakeVersion4Project(project, 40);
    // A version-5 name taken fails the last renames, after every table was patched.
    fs::create_directories(project / "0.vhpt");
    shell::InstallMessageLibrary(ShippedEnglishLibrary(u"VermutaRes.txt"));
    LogRecorder log;
    EXPECT_FALSE(conversion::ConvertProject(project.u16string(), log).Succeeded());
    EXPECT_EQ(log.plans, 1);
    EXPECT_FALSE(log.wentBack);
    EXPECT_LT(log.last.done, log.last.total);
    EXPECT_GT(log.last.done, 0u);
    shell::InstallMessageLibrary(nullptr);
}

}  // namespace
