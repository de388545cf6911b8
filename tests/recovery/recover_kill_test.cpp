// A recovery killed before any of its operating-system calls is gone on with by the next
// run: the result is the tree of one uninterrupted run (key identifiers aside, which are
// random), however far the killed run got into its journals.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "basics/XeException.h"
#include "platform/native_text.h"
#include "recovery_fixture.h"
#include "support/damaged_project.h"
#include "support/kill_sweep.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/DamagedProject.h"

namespace {

namespace fs = std::filesystem;

// Runs a recovery; a replay failure that leaves the run is a failed run too.
int Recover(RecordingSalvane& run, const std::u16string& path) {
    try {
        return run.RecoverProject(path);
    } catch (const basics::CFileException& error) {
        run.lines.push_back(u"file error at " + error.GetFileName());
        return 0;
    }
}

std::string Log(const RecordingSalvane& run) {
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
    RecordingSalvane uninterrupted;
    ASSERT_EQ(Recover(uninterrupted, path), 1) << Log(uninterrupted);
    ASSERT_EQ(WithoutKeyIdentifiers(SnapshotTree(project)), expected);

    const std::int64_t calls = SweepKills({
        [&] {
            fs::remove_all(project);
            make(project);
        },
        SweptRun::Recovery,
        path,
        [&](std::int64_t, bool) {
            RecordingSalvane next;
            EXPECT_EQ(Recover(next, path), 1) << Log(next);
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
    RecordingSalvane run;
    RecoveryMessages messages;
    ASSERT_EQ(Recover(run, ToU16(keys.Path() / "P.mdpj")), 1) << Log(run);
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
