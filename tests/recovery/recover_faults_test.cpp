// Each operating-system call of a recovery fails in turn, and a clean run then recovers
// the project to exactly the tree of one uninterrupted run. A fault that stops the replay
// changes only the entries the journal's records name, and the replay's mark, and leaves
// the journal in place.
#include <gtest/gtest.h>

#include <cerrno>
#include <set>

#include "basics/XeException.h"
#include "platform/native_text.h"
#include "platform/testing/fault.h"
#include "recovery_fixture.h"
#include "support/damaged_project.h"
#include "support/fault_guard.h"

using namespace storage;
using namespace basics;

namespace {

namespace fs = std::filesystem;

// Notes the platform calls at which the replay of the journal began and ended.
class WatchedRun : public RecordingSalvane {
  public:
    void ReplayJournal(XeCRCFileTmpl32& journal, const std::u16string& project) override {
        replayBegin = platform::fault::CallCount() + 1;
        SalvaneRun::ReplayJournal(journal, project);
        replayEnd = platform::fault::CallCount();
    }
    std::int64_t replayBegin = -1;
    std::int64_t replayEnd = -1;
};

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

    WatchedRun clean;
    const std::int64_t calls =
        CountPlatformCalls([&] { ASSERT_EQ(clean.RecoverProject(project.P()), 1); });
    ASSERT_GT(clean.replayBegin, 0);

    for (std::int64_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("failing call " + std::to_string(nth));
        project.Reset();
        WatchedRun run;
        bool replayFailed = false;
        platform::fault::Reset();
        platform::fault::FailNthCall(nth, EIO);
        try {
            run.RecoverProject(project.P());
        } catch (const CFileException&) {
            replayFailed = true;
        } catch (...) {
            ADD_FAILURE() << "only a replay failure may leave the run";
        }
        platform::fault::Reset();

        if (replayFailed) {
            ASSERT_GE(nth, clean.replayBegin);
            ASSERT_LE(nth, clean.replayEnd);
            const TreeSnapshot after = SnapshotTree(project.Path());
            EXPECT_EQ(Unnamed(after), Unnamed(damaged));
            EXPECT_EQ(after.at(".rcv/1.m"), damaged.at(".rcv/1.m")) << "the journal stays whole";
        }
        RecordingSalvane again;
        try {
            EXPECT_EQ(again.RecoverProject(project.P()), 1);
        } catch (const CFileException& error) {
            ADD_FAILURE() << "the clean run stopped at " << platform::ToUtf8(error.GetFileName());
        }
        EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(project.Path())), recovered);
    }
}

}  // namespace
