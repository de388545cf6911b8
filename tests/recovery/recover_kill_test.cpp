// A recovery killed before any of its operating-system calls is gone on with by the next
// run: the result is the tree of one uninterrupted run (key identifiers aside, which are
// random), however far the killed run got into its journals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "platform/native_text.h"
#include "recovery_fixture.h"
#include "support/damaged_project.h"
#include "support/kill_sweep.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/DamagedProject.h"

namespace {

namespace fs = std::filesystem;

// Runs a recovery; whether it succeeded.
bool Recover(LogRecorder& run, const std::u16string& path) {
    return recovery::RecoverProject(path, run).Succeeded();
}

std::string Log(const LogRecorder& run) {
    std::string text;
    for (const std::u16string& line : run.lines) {
        text += platform::ToUtf8(line) + "\n";
    }
    return text;
}

void SweepRecovery(const std::function<void(const fs::path&)>& make, const TreeSnapshot& expected) {
    RecoveryMessages messages;
    TempFolder folder;
    const fs::path project = folder.Path() / "Project.mdpj";
    const std::u16string path = ToU16(project);

    make(project);
    LogRecorder uninterrupted;
    ASSERT_TRUE(Recover(uninterrupted, path)) << Log(uninterrupted);
    ASSERT_EQ(WithoutKeyIdentifiers(SnapshotTree(project)), expected);

    const std::int64_t calls = SweepKills({
        [&] {
            fs::remove_all(project);
            make(project);
        },
        SweptRun::Recovery,
        path,
        [&](std::int64_t, bool) {
            LogRecorder next;
            EXPECT_TRUE(Recover(next, path)) << Log(next);
            EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(project)), expected);
        },
    });
    EXPECT_GT(calls, 100);
}

TEST(RecoverKillTest, AKilledRecoveryOfTheDamagedSampleIsGoneOnWith) {
    SweepRecovery([](const fs::path& project) { fixtures::MakeDamagedProject(project); },
                  RecoveredTree());
}

TEST(RecoverKillTest, AKilledRecoveryOfFourDependentJournalsIsGoneOnWith) {
    TempFolder reference;
    const fs::path before = reference.Path() / "Before.mdpj";
    fixtures::MakeJournalledProject(reference.Path() / "Work.mdpj", &before);
    // What the recovery must give: the project as it was before the work, with an empty
    // journal folder and the key files of its two indexes.
    TreeSnapshot expected = SnapshotTree(before);
    TempFolder keys;
    fixtures::MakeJournalledProject(keys.Path() / "P.mdpj");
    LogRecorder run;
    RecoveryMessages messages;
    ASSERT_TRUE(Recover(run, ToU16(keys.Path() / "P.mdpj"))) << Log(run);
    for (const auto& [entry, value] : WithoutKeyIdentifiers(SnapshotTree(keys.Path() / "P.mdpj"))) {
        if (entry.starts_with(".own") || entry.starts_with(".rcv")) {
            expected[entry] = value;
        }
    }
    ASSERT_EQ(expected.count(".own/$a$1$.k"), 1u);
    ASSERT_EQ(expected.count(".rcv"), 1u);
    ASSERT_EQ(expected.size(), SnapshotTree(before).size() + 4);

    SweepRecovery([](const fs::path& project) { fixtures::MakeJournalledProject(project); },
                  expected);
}

}  // namespace
