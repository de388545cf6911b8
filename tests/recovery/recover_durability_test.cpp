// What a recovery changes reaches the disk before the step that makes it count: each
// record's undo before the replay's mark moves past it, a journal's records before the
// journal is deleted, a new key file's bytes before it takes the key file's place, and
// everything before the success.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "recovery_fixture.h"
#include "support/change_log.h"
#include "support/damaged_project.h"
#include "tools/fixtures/DamagedProject.h"

namespace {

namespace fs = std::filesystem;
using platform::Call;

TEST(RecoverDurabilityTest, EachStepThatMakesChangesCountComesAfterTheirFlush) {
    RecoveryMessages messages;
    TempFolder folder;
    const fs::path project = folder.Path() / "Project.mdpj";
    fixtures::MakeJournalledProject(project);
    ChangeLog log;
    LogRecorder run;
    ASSERT_TRUE(recovery::RecoverProject(ToU16(project), run).Succeeded());

    const auto& entries = log.Entries();
    int marks = 0;
    int journals = 0;
    int keys = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ChangeLog::Entry& entry = entries[i];
        const bool markMoves = entry.kind == Call::Write && entry.path.ends_with("Salvane.replay");
        const bool journalGoes = entry.kind == Call::Unlink && entry.path.ends_with(".m");
        const bool keyReplaced = entry.kind == Call::Replace && entry.target.ends_with(".k");
        if (!markMoves && !journalGoes && !keyReplaced) {
            continue;
        }
        marks += markMoves;
        journals += journalGoes;
        keys += keyReplaced;
        std::vector<std::string> unflushed = log.UnflushedBefore(i);
        if (keyReplaced) {
            // The new key file's bytes count; the owner folder is flushed once at the end.
            const bool bytesFlushed =
                std::find(unflushed.begin(), unflushed.end(), entry.path) == unflushed.end();
            EXPECT_TRUE(bytesFlushed) << entry.path;
            continue;
        }
        // The journal's own emptying needs no flush: the deletion supersedes it.
        std::erase(unflushed, entry.path);
        EXPECT_EQ(unflushed, std::vector<std::string>{})
            << "before " << entry.path << ":" << DescribePaths(unflushed);
    }
    EXPECT_GE(marks, 10) << "a mark per record, at least";
    EXPECT_EQ(journals, 4);
    EXPECT_EQ(keys, 1) << "the new key file of a/1.vhpi";
    EXPECT_EQ(log.Unflushed(), std::vector<std::string>{}) << DescribePaths(log.Unflushed());
}

}  // namespace
