/*
 * Supports the replay tests with a scratch project, "p.mdpj" inside a temporary folder, that holds
 * a ".rcv" folder, with an empty sibling "outside" folder beside it. Journals are always written
 * to ".rcv/1.m", so each write replaces the last one. The replay wrappers turn a thrown Failure
 * into an optional result, and FailureLines records what LogFailure writes. Tree and ProjectTree
 * build the snapshots that tests compare.
 */
#include "journal_fixture.h"

#include <gtest/gtest.h>

#include "platform/files.h"
#include "recovery/KeyFileRepair.h"
#include "recovery/Recovery.h"
#include "recovery_fixture.h"
#include "storage/CrcFile.h"
#include "storage/UtilFile.h"
#include "support/log_recorder.h"

using namespace storage;
using namespace basics;
using namespace recovery;

namespace fs = std::filesystem;

ReplayProject::ReplayProject() {
    // ".rcv" is made up front so that WriteJournalBytes can write into it. "outside" makes a
    // snapshot of Root cover a folder that no replay may change.
    fs::create_directories(Project() / ".rcv");
    fs::create_directories(Outside());
}

std::u16string ReplayProject::X(std::u16string_view storedName) const {
    return JoinStoredName(P(), storedName);
}

fs::path ReplayProject::WriteJournal(const fixtures::JournalBuilder& journal,
                                     fixtures::JournalFraming framing) const {
    return WriteJournalBytes(journal.File(framing));
}

fs::path ReplayProject::WriteJournalBytes(const fixtures::Bytes& bytes) const {
    // Every journal uses the same path, so the next write replaces the one before it.
    const fs::path path = Project() / ".rcv" / "1.m";
    fixtures::WriteFile(path, bytes);
    return path;
}

std::optional<Failure> ReplayJournalFile(const fs::path& journal, const std::u16string& project) {
    CrcFile file;
    // A failed open is reported, but the replay still runs on the closed file.
    const bool opened = file.Open(ToU16(journal), platform::kUpdateExclusive);
    EXPECT_TRUE(opened) << journal;
    return Replayed(file, project);
}

std::optional<Failure> Replayed(CrcFile& journal, const std::u16string& project) {
    try {
        // Only a Failure becomes the result; any other exception leaves the test.
        ReplayJournal(storage::TheDisk(), journal, project);
    } catch (const Failure& error) {
        return error;
    }
    return std::nullopt;
}

std::vector<std::u16string> FailureLines(const Failure& failure) {
    LogRecorder log;
    LogFailure(log, failure);
    return log.lines;
}

std::string AsString(const fixtures::Bytes& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

fixtures::Bytes AsBytes(std::string_view text) {
    return fixtures::Bytes(text.begin(), text.end());
}

TreeSnapshot ProjectTree(const ReplayProject& project) {
    TreeSnapshot tree = SnapshotTree(project.Project());
    // Any entry whose relative path starts with ".rcv" is dropped, which leaves the journal out of
    // comparisons.
    std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with(".rcv"); });
    return tree;
}

TreeSnapshot Tree(std::initializer_list<ExpectedEntry> entries) {
    TreeSnapshot tree;
    for (const auto& [path, bytes] : entries) {
        TreeEntry entry;
        // An entry without bytes becomes a folder with empty bytes, so it compares equal to the
        // folder entries in a snapshot.
        entry.kind = bytes ? TreeEntry::Kind::File : TreeEntry::Kind::Folder;
        entry.bytes = bytes.value_or("");
        tree[path] = entry;
    }
    return tree;
}

std::optional<RepairFailure> RepairKeys(const std::u16string& project) {
    LogRecorder log;
    try {
        RepairKeyFiles(storage::TheDisk(), project, log);
    } catch (const Failure& failure) {
        // Only the message and the first path are kept.
        return RepairFailure{failure.Message(), failure.Paths().front()};
    }
    return std::nullopt;
}
