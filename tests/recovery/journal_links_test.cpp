// Nothing that the replay does reaches outside the project through a symbolic link: a
// link inside P is an entry of its own, and an entry behind one is none of P's.
#include <gtest/gtest.h>

#include <functional>

#include "journal_fixture.h"
#include "recovery_fixture.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;

namespace fs = std::filesystem;
using fixtures::JournalBuilder;
using Lines = std::vector<std::u16string>;

namespace {

// "outside" holds entries of the same names as those the records name; P/link leads
// there, P/filelink to one of its files.
void MakeLinkedProject(const ReplayProject& project) {
    // The entries written here carry the names that the cases' records reach through "link" (a.txt
    // with its .old backup, sub with sub.old, b.bin). A replay that followed the link would then
    // find something real to delete, rename, cut or overwrite, and the snapshot of outside would
    // show it.
    const fs::path outside = project.Outside();
    WriteBytes(outside / "a.txt", "outside a");
    WriteBytes(outside / "a.txt.old", "outside a old");
    WriteBytes(outside / "sub" / "s.txt", "outside s");
    WriteBytes(outside / "sub.old" / "o.txt", "outside o");
    // At 50 bytes, the type 5 case behind the link (earlier length 10, offset 0, two saved bytes)
    // would visibly cut and rewrite this file if the link were followed.
    WriteBytes(outside / "b.bin", std::string(50, 'b'));
    // One link to a folder and one to a file, so the cases cover both kinds.
    // create_directory_symlink is the call std::filesystem gives for a link whose target is a
    // folder.
    fs::create_directory_symlink(outside, project.Project() / "link");
    fs::create_symlink(outside / "a.txt", project.Project() / "filelink");
}

// Each case runs on a fresh project: MakeLinkedProject first, then setup, then one replay. The
// project is compared with a copy that expectedChange has edited by hand, and the failure's lines
// are compared with expectedLines.
struct LinkCase {
    const char* label;
    // Runs after MakeLinkedProject, so a case can add entries beside the two links or put its own
    // links in P.
    std::function<void(const fs::path&, const fs::path&)> setup;  // P, outside
    // Holds the records in the order they are written. The replay undoes the newest first.
    JournalBuilder journal;
    Lines expectedLines;  // a message, the stored name of the logged path, and any cause
    std::function<void(const fs::path&)> expectedChange;  // applied to a copy of P
};

// Setup for cases that need nothing beyond the two links MakeLinkedProject made.
void Nothing(const fs::path&, const fs::path&) {}
// Expected change for cases where the replay must leave P exactly as it was.
void NoChange(const fs::path&) {}

// A record must only ever act on a link itself, never on what it points to.
TEST(JournalLinksTest, RecordsNeverReachThroughLinks) {
    // The paths that run through \link are treated like missing entries: creation records do
    // nothing, and records that need an existing entry log the same T253 line that
    // journal_replay_test gives for a missing backup or file. The "file on the way" case checks
    // the same for a path that runs through a plain file.
    const std::vector<LinkCase> cases = {
        {"type 4 behind a link to a folder",
         Nothing,
         JournalBuilder().FileCreated(u"\\link\\a.txt"),
         {},
         NoChange},
        {"type 4 deeper behind a link",
         Nothing,
         JournalBuilder().FileCreated(u"\\link\\sub\\s.txt"),
         {},
         NoChange},
        {"type 2 behind a link",
         Nothing,
         JournalBuilder().FolderCreated(u"\\link\\sub"),
         {},
         NoChange},
        {"type 3 behind a link",
         Nothing,
         JournalBuilder().FileReplaced(u"\\link\\a.txt"),
         {u"T253", u"\\link\\a.txt.old"},
         NoChange},
        {"type 1 behind a link",
         Nothing,
         JournalBuilder().FolderReplaced(u"\\link\\sub"),
         {u"T253", u"\\link\\sub.old"},
         NoChange},
        {"type 5 behind a link",
         Nothing,
         JournalBuilder().BytesChanged(u"\\link\\b.bin", 10, 0, {1, 2}),
         {u"T253", u"\\link\\b.bin"},
         NoChange},
        {"type 4 of a link removes the link only",
         Nothing,
         JournalBuilder().FileCreated(u"\\filelink"),
         {},
         [](const fs::path& p) { fs::remove(p / "filelink"); }},
        {"type 2 of a link to a folder leaves it",
         Nothing,
         JournalBuilder().FolderCreated(u"\\link"),
         {},
         NoChange},
        {"type 5 of a link is not opened",
         Nothing,
         JournalBuilder().BytesChanged(u"\\filelink", 2, 0, {'X'}),
         {u"T251", u"\\filelink", u"T280"},
         NoChange},
        {"type 3 whose backup is a link moves the link",
         [](const fs::path& p, const fs::path& outside) {
             // a.txt inside P is a real file, while its backup a.txt.old is a link to the file
             // outside that has the same name.
             WriteBytes(p / "a.txt", "inside a");
             // The expected change moves this link onto a.txt, so undoing type 3 renames the link
             // itself and never touches outside/a.txt.old.
             fs::create_symlink(outside / "a.txt.old", p / "a.txt.old");
         },
         JournalBuilder().FileReplaced(u"\\a.txt"),
         {},
         [](const fs::path& p) {
             // std::filesystem::rename on a symlink renames the link, not its target. The model
             // therefore ends with a.txt as a link into outside, as the replay should leave it.
             fs::remove(p / "a.txt");
             fs::rename(p / "a.txt.old", p / "a.txt");
         }},
        {"type 3 of a link deletes the link",
         [](const fs::path& p, const fs::path&) { WriteBytes(p / "filelink.old", "inside"); },
         JournalBuilder().FileReplaced(u"\\filelink"),
         {},
         [](const fs::path& p) {
             // Only the link filelink is deleted, never outside/a.txt. Then the real backup inside
             // P takes its name.
             fs::remove(p / "filelink");
             fs::rename(p / "filelink.old", p / "filelink");
         }},
        {"type 1 whose backup is a link to a folder",
         [](const fs::path& p, const fs::path& outside) {
             // sub is a real folder, but its backup is a link to a folder outside. The case
             // expects the replay to refuse that backup with T253, as if it were absent, and to
             // leave sub as it is.
             fs::create_directories(p / "sub");
             fs::create_directory_symlink(outside / "sub.old", p / "sub.old");
         },
         JournalBuilder().FolderReplaced(u"\\sub"),
         {u"T253", u"\\sub.old"},
         NoChange},
        {"type 1 of a link to a folder",
         [](const fs::path& p, const fs::path&) { fs::create_directories(p / "link.old"); },
         JournalBuilder().FolderReplaced(u"\\link"),
         {u"T251", u"\\link", u"T277"},
         NoChange},
        {"a file on the way",
         [](const fs::path& p, const fs::path&) { WriteBytes(p / "f.txt", "f"); },
         JournalBuilder().FileCreated(u"\\f.txt\\a.txt").FolderCreated(u"\\f.txt\\d"),
         {},
         NoChange},
        {"a link to a folder inside P",
         [](const fs::path& p, const fs::path&) {
             // The link's target is inside P, yet the record through it still does nothing. Links
             // are never followed, wherever they lead.
             WriteBytes(p / "real" / "a.txt", "inside");
             fs::create_directory_symlink(p / "real", p / "inlink");
         },
         JournalBuilder().FileCreated(u"\\inlink\\a.txt"),
         {},
         NoChange},
    };
    // Each case gets its own RecoveryMessages and ReplayProject, so no case sees entries or state
    // left by an earlier one.
    for (const LinkCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        RecoveryMessages messages;
        ReplayProject project;
        MakeLinkedProject(project);
        // Runs before the journal is written and the snapshots are taken, so the case's own
        // entries count as the starting state.
        entry.setup(project.Project(), project.Outside());
        const fs::path path = project.WriteJournal(entry.journal);
        // Taken after setup, so only the replay itself can make this snapshot differ.
        const TreeSnapshot outsideBefore = SnapshotTree(project.Outside());

        // The expected project: the same tree, with the expected change made by hand.
        ReplayProject model;
        // copy_symlinks copies each link as a link. Without it, the recursive copy would follow
        // the links and copy outside's files into the model, and the two trees would no longer
        // compare entry for entry.
        fs::copy(project.Project(), model.Project(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                     fs::copy_options::overwrite_existing);
        // Changed before the replay runs, so the model stands for what P must look like
        // afterwards.
        entry.expectedChange(model.Project());

        const std::optional<Failure> error = ReplayJournalFile(path, project.P());
        // Outside must be unchanged in every case, including the cases where the replay fails.
        EXPECT_EQ(SnapshotTree(project.Outside()), outsideBefore);
        EXPECT_EQ(ProjectTree(project), ProjectTree(model));
        Lines expected = entry.expectedLines;
        // The second line is stored as a name relative to P. project.X turns it into the form that
        // the failure's lines carry, the same way the error-file names are compared in
        // journal_replay_test.
        if (!expected.empty()) {
            expected[1] = project.X(expected[1]);
        }
        // No failure reads as no lines, so a case with empty expectedLines demands a clean replay.
        EXPECT_EQ(error ? FailureLines(*error) : Lines{}, expected);
    }
}

}  // namespace
