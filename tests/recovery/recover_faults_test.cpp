// Each operating-system call of a recovery fails in turn, and a clean run then recovers
// the project to exactly the tree of one uninterrupted run. A fault that stops the replay
// changes only the entries the journal's records name, and the replay's mark, and leaves
// the journal in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "basics/Failure.h"
#include "platform/native_text.h"
#include "platform/testing/fault.h"
#include "recovery_fixture.h"
#include "support/damaged_project.h"
#include "support/fault_guard.h"

using namespace basics;

namespace {

namespace fs = std::filesystem;

// Whether an entry is one the journal's records name (or lies inside one).
bool NamedByTheJournal(const std::string& path) {
    static const std::set<std::string> kNamed = {
        "archive",      "archive.old",      "drafts",      "notes/new.vhpt",
        "notes/4.vhpt", "notes/4.vhpt.old", "media/3.vhpt"};
    for (const std::string& named : kNamed) {
        if (path == named || path.starts_with(named + "/")) {
            return true;
        }
    }
    return false;
}

TreeSnapshot Unnamed(const TreeSnapshot& tree) {
    TreeSnapshot rest;
    for (const auto& [path, entry] : tree) {
        // The journal without a trailer may or may not come first in the listing; the mark
        // of a replay that stopped part-way stays for the next run.
        if (!NamedByTheJournal(path) && path != ".rcv/0.m" && path != ".rcv/Salvane.replay") {
            rest[path] = entry;
        }
    }
    return rest;
}

TEST(RecoverFaultsTest, EveryFailingCallIsRecoveredByACleanRun) {
    FaultGuard guard;
    RecoveryMessages messages;
    DamagedProject project;
    const TreeSnapshot damaged = SnapshotTree(project.Path());
    const TreeSnapshot recovered = RecoveredTree();

    LogRecorder clean;
    const std::int64_t calls = CountPlatformCalls(
        [&] { ASSERT_TRUE(recovery::RecoverProject(project.P(), clean).Succeeded()); });

    for (std::int64_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("failing call " + std::to_string(nth));
        project.Reset();
        LogRecorder run;
        platform::fault::Reset();
        platform::fault::FailNthCall(nth, EIO);
        const RunResult result = recovery::RecoverProject(project.P(), run);
        platform::fault::Reset();

        // A failure of the journal replay names the file it stopped at.
        if (!result.Succeeded() && !result.failure->FileName().empty()) {
            const TreeSnapshot after = SnapshotTree(project.Path());
            EXPECT_EQ(Unnamed(after), Unnamed(damaged));
            EXPECT_EQ(after.at(".rcv/1.m"), damaged.at(".rcv/1.m")) << "the journal stays whole";
        }
        LogRecorder again;
        const RunResult clean = recovery::RecoverProject(project.P(), again);
        EXPECT_TRUE(clean.Succeeded())
            << "the clean run stopped: " << platform::ToUtf8(clean.failure->FileName());
        EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(project.Path())), recovered);
    }
}

}  // namespace
