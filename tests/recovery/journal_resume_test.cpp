// A replay goes on from the mark that an interrupted replay of its journal left only where
// one of the journal's records ends: from anywhere else it would read records that the
// journal's check never saw, whose names may lead out of the project.
#include <gtest/gtest.h>

#include <functional>

#include "journal_fixture.h"
#include "recovery/ReplayProgress.h"
#include "recovery_fixture.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;
using namespace recovery;

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::JournalBuilder;

namespace {

// Oldest first: P/new.txt was created, then the first bytes of P/b.bin were changed. The
// bytes saved for b.bin read as a whole record that removes outside/a.txt.
struct CarrierJournal {
    Bytes file;
    std::uint64_t olderEnds = 0;   // where the record of new.txt ends
    std::uint64_t hiddenEnds = 0;  // where the record inside the saved bytes ends
};

CarrierJournal MakeCarrierJournal() {
    const Bytes hidden = fixtures::MakeJournalRecord(fixtures::JournalRecordType::FileCreated,
                                                     u"\\..\\outside\\a.txt");
    JournalBuilder journal;
    journal.FileCreated(u"\\new.txt");
    CarrierJournal carrier;
    carrier.olderEnds = journal.Payload().size();
    journal.BytesChanged(u"\\b.bin", 10, 0, hidden);
    carrier.hiddenEnds = journal.Payload().size() - 8;  // before the newer record's length
    carrier.file = journal.File();
    return carrier;
}

// The mark that an interrupted replay of the journal P/.rcv/1.m leaves at `end`.
void LeaveMark(const ReplayProject& project, const Bytes& file, std::uint64_t end) {
    const std::size_t crcAt = file.size() - kCRCTrailerSize;
    const JournalIdentity journal{u"1.m", file.size(),
                                  static_cast<std::uint16_t>(file[crcAt] | file[crcAt + 1] << 8)};
    ReplayProgress progress(storage::TheDisk());
    ASSERT_TRUE(progress.Begin(project.P(), journal, end, std::nullopt));
}

struct ResumeCase {
    const char* label;
    std::function<std::uint64_t(const CarrierJournal&)> markEnd;
    bool refused;
    TreeSnapshot projectAfter;  // without the journal folder
};

TEST(JournalResumeTest, GoesOnFromAMarkOnlyWhereARecordEnds) {
    const TreeSnapshot untouched = Tree({{"b.bin", "0123456789"}, {"new.txt", "new"}});
    const std::vector<ResumeCase> cases = {
        {"at the older record's end", [](const CarrierJournal& j) { return j.olderEnds; }, false,
         Tree({{"b.bin", "0123456789"}})},
        {"at the payload's start, all undone", [](const CarrierJournal&) { return 0; }, false,
         untouched},
        {"inside the newer record, where its saved bytes end a record",
         [](const CarrierJournal& j) { return j.hiddenEnds; }, true, untouched},
        {"a byte past the older record's end",
         [](const CarrierJournal& j) { return j.olderEnds + 1; }, true, untouched},
    };
    RecoveryMessages messages;
    const CarrierJournal journal = MakeCarrierJournal();
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.label);
        ReplayProject project;
        WriteBytes(project.Project() / "new.txt", "new");
        WriteBytes(project.Project() / "b.bin", "0123456789");
        WriteBytes(project.Outside() / "a.txt", "outside a");
        const fs::path path = project.WriteJournalBytes(journal.file);
        LeaveMark(project, journal.file, c.markEnd(journal));
        const fs::path mark = project.Project() / ".rcv" / "Salvane.replay";
        const std::string markBefore = ReadBytes(mark);

        const std::optional<Failure> error = ReplayJournalFile(path, project.P());
        EXPECT_EQ(ProjectTree(project), c.projectAfter);
        EXPECT_EQ(SnapshotTree(project.Outside()), Tree({{"a.txt", "outside a"}}));
        if (c.refused) {
            ASSERT_TRUE(error.has_value());
            // The mark is the recovery's own file: the user is told of the project.
            EXPECT_EQ(error->FileName(), project.P());
            EXPECT_EQ(FailureLines(*error), (std::vector<std::u16string>{u"T250", project.P()}));
            EXPECT_EQ(ReadBytes(mark), markBefore) << "the damaged mark stays as it was";
        } else {
            EXPECT_FALSE(error.has_value());
        }
    }
}

}  // namespace
