// A journal whose records do not hold together, or that names anything outside the
// project, is refused as a whole before any record is applied.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "journal_fixture.h"
#include "platform/files.h"
#include "platform/testing/fault.h"
#include "recovery/JournalCheck.h"
#include "recovery_fixture.h"
#include "support/fault_guard.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;
using namespace recovery;

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::JournalBuilder;
using fixtures::JournalRecordType;
using fixtures::RawRecord;

namespace {

// The open is checked but not asserted, so a failed open is reported and CheckJournal still runs.
std::optional<JournalDamage> CheckFile(const fs::path& path) {
    CrcFile journal;
    EXPECT_TRUE(journal.Open(ToU16(path), platform::kReadExclusive));
    return CheckJournal(journal);
}

// Only the fault kind is compared, so the footer offset does not enter EXPECT_EQ.
std::optional<JournalFault> FaultOf(const std::optional<JournalDamage>& damage) {
    return damage ? std::optional<JournalFault>(damage->fault) : std::nullopt;
}

// A sound journal reads "sound", which the acceptance tests compare against. A damage gives the
// fault's number and its footer.
std::string Describe(const std::optional<JournalDamage>& damage) {
    if (!damage) {
        return "sound";
    }
    return "fault " + std::to_string(static_cast<int>(damage->fault)) + " at " +
           std::to_string(damage->footer);
}

// Type 5 gets 16 zero bytes of data, so a plain type 5 record is well formed. Other types get no
// data.
RawRecord Record(std::uint8_t type, std::u16string name) {
    RawRecord record;
    record.type = type;
    record.name = std::move(name);
    if (type == 5) {
        record.data = Bytes(16, 0);  // earlier length 0, offset 0, nothing saved
    }
    return record;
}

// The record that a damaged journal must never get to apply: it removes P/victim.txt.
Bytes VictimRecord() {
    // As the last record, it is the one that a check passing the damage earlier in the journal
    // would let through.
    return fixtures::MakeJournalRecord(JournalRecordType::FileCreated, u"\\victim.txt");
}

// olderPart is a function, so each test builds fresh bytes for every case.
struct MalformedCase {
    const char* label;
    std::function<Bytes()> olderPart;  // what stands before the victim record
    JournalFault fault;
};

std::vector<MalformedCase> MalformedCases() {
    // raw encodes a RawRecord exactly as set. withLength changes only the record length of an
    // otherwise sound type 4 record.
    auto raw = [](RawRecord record) { return fixtures::EncodeRecord(record); };
    auto withLength = [](std::uint64_t length) {
        RawRecord record = Record(4, u"\\a.txt");
        record.recordLength = length;
        return fixtures::EncodeRecord(record);
    };
    return {
        {"name length -1",
         [=] {
             RawRecord r = Record(4, u"\\a.txt");
             // -1 cannot be a name length that lies inside the record.
             r.nameLength = -1;
             return raw(r);
         },
         JournalFault::NameOutsideRecord},
        {"name length of an unknown type -1",
         [=] {
             // Type 9 is unknown, yet its name length is still checked against its record.
             RawRecord r = Record(9, u"\\a.txt");
             r.nameLength = -1;
             return raw(r);
         },
         JournalFault::NameOutsideRecord},
        {"name longer than its record",
         [=] {
             RawRecord r = Record(4, u"\\a.txt");
             // "\a.txt" is 6 units long, so 7 units reach past the record.
             r.nameLength = 7;
             return raw(r);
         },
         JournalFault::NameOutsideRecord},
        {"record length 0", [=] { return withLength(0); }, JournalFault::BrokenChain},
        {"record length below the header", [=] { return withLength(2); },
         JournalFault::BrokenChain},
        {"record length before the payload", [=] { return withLength(1000); },
         JournalFault::BrokenChain},
        {"record length one past the payload's start", [=] { return withLength(16); },
         JournalFault::BrokenChain},
        {"record length that points back at itself",
         [=] { return withLength(0xFFFFFFFFFFFFFFF8ull); }, JournalFault::BrokenChain},
        {"record length of 2^64 - 1", [=] { return withLength(~0ull); }, JournalFault::BrokenChain},
        {"three stray bytes before the first record",
         [] {
             // Three bytes that are too few to be a record, ahead of a sound one.
             return Bytes{4, 0, 0};
         },
         JournalFault::BrokenChain},
        {"ten stray zero bytes before the first record", [] { return Bytes(10, 0); },
         JournalFault::BrokenChain},
        {"type 5 with 10 bytes of data",
         [=] {
             RawRecord r = Record(5, u"\\b");
             // Ten bytes are fewer than the 16 that Record gives a sound type 5.
             r.data = Bytes(10, 0);
             return raw(r);
         },
         JournalFault::ShortBytesData},
        {"type 5 with an earlier length of -1",
         [] {
             return fixtures::MakeBytesChangedRecord(u"\\b", -1, 0, {1, 2});
         },
         JournalFault::NegativeEarlierLength},
        {"a name outside behind a sound record",
         [] {
             // The record with the outside name comes first and a sound record follows it, so the
             // check must reach the earlier record.
             Bytes bytes = fixtures::MakeJournalRecord(JournalRecordType::FileCreated, u"\\..\\x");
             const Bytes sound =
                 fixtures::MakeJournalRecord(JournalRecordType::FolderCreated, u"\\f");
             bytes.insert(bytes.end(), sound.begin(), sound.end());
             return bytes;
         },
         JournalFault::NameOutsideProject},
    };
}

TEST(JournalCheckTest, RefusesMalformedRecords) {
    for (const MalformedCase& entry : MalformedCases()) {
        SCOPED_TRACE(entry.label);
        ReplayProject project;
        // Each case is the damaged part followed by the victim record, and it is only checked, not
        // replayed.
        const fs::path path =
            project.WriteJournal(JournalBuilder().Append(entry.olderPart()).Append(VictimRecord()));
        const std::optional<JournalDamage> damage = CheckFile(path);
        EXPECT_EQ(FaultOf(damage), entry.fault) << Describe(damage);
    }
}

TEST(JournalCheckTest, DamagedJournalIsLoggedAndNothingOfItApplied) {
    for (const MalformedCase& entry : MalformedCases()) {
        SCOPED_TRACE(entry.label);
        RecoveryMessages messages;
        ReplayProject project;
        WriteBytes(project.Project() / "victim.txt", "keep");
        WriteBytes(project.Project() / "a.txt", "keep");
        const fs::path path =
            project.WriteJournal(JournalBuilder().Append(entry.olderPart()).Append(VictimRecord()));
        const std::string journalBytes = ReadBytes(path);
        const TreeSnapshot before = SnapshotTree(project.Root());

        const std::optional<Failure> error = ReplayJournalFile(path, project.P());

        if (!error) {
            ADD_FAILURE() << "no failure";
            // Skipping the rest of the case avoids reading an empty optional.
            continue;
        }
        EXPECT_EQ(error->FileName(), ToU16(path));
        // The log gives T250 and the journal path. The tree and the journal's bytes must be left
        // exactly as they were.
        EXPECT_EQ(FailureLines(*error), (std::vector<std::u16string>{u"T250", ToU16(path)}));
        EXPECT_EQ(SnapshotTree(project.Root()), before);
        EXPECT_EQ(ReadBytes(path), journalBytes);
    }
}

// Names that would reach outside P, or that the platform cannot take.
const std::vector<std::u16string>& OutsideNames() {
    // These are parent steps, a lone or doubled backslash, '/' inside a name, '.' segments, a
    // trailing separator, a server share, a drive, a stream colon, a NUL, no leading backslash, an
    // empty name and lone surrogates. The vector is static, so the address arithmetic in the
    // traces gives each name's index.
    static const std::vector<std::u16string> names = {
        u"\\..\\x",
        u"\\a\\..\\..\\x",
        u"\\",
        u"\\\\",
        u"\\a/../../x",
        u"\\..",
        u"\\x\\..",
        u"\\.\\x",
        u"\\a\\.",
        u"\\a\\",
        u"\\a//b",
        u"\\\\server\\share\\x",
        u"\\C:\\x",
        u"\\a.txt:stream",
        std::u16string(u"\\a\0b", 4),
        std::u16string(u"\\\0", 2),
        u"a.txt",
        u"/x",
        u"",
        std::u16string(u"\\a") + char16_t(0xD800),
        std::u16string(u"\\") + char16_t(0xDC00) + u"x",
    };
    return names;
}

TEST(JournalCheckTest, RefusesNamesOutsideTheProjectForEveryType) {
    for (const std::u16string& name : OutsideNames()) {
        for (std::uint8_t type = 1; type <= 5; ++type) {
            // The trace gives the name's size and index rather than the name, since some names
            // hold a NUL or a lone surrogate.
            SCOPED_TRACE(testing::Message() << "type " << int(type) << ", name of " << name.size()
                                            << " units, index " << (&name - OutsideNames().data()));
            ReplayProject project;
            const fs::path path = project.WriteJournal(JournalBuilder().Raw(Record(type, name)));
            EXPECT_EQ(FaultOf(CheckFile(path)), JournalFault::NameOutsideProject);
        }
    }
}

TEST(JournalCheckTest, AcceptsSoundJournals) {
    // These names must pass the check: dots inside a segment, a segment that is neither "." nor
    // "..", a path into ".own", lone low surrogates standing for bytes, a valid surrogate pair,
    // and a name of 32767 units.
    const std::vector<std::u16string> names = {
        u"\\a.txt",
        u"\\sub\\deep\\3.vhpt",
        u"\\..a",
        u"\\a..",
        u"\\...",
        u"\\.own\\$0$.k",
        u"\\name with spaces",
        std::u16string(u"\\") + char16_t(0xDC80) + char16_t(0xDCFF),  // bytes of a non-UTF-8 name
        std::u16string(u"\\") + char16_t(0xD83D) + char16_t(0xDE00),
        std::u16string(32767, u'n').replace(0, 1, u"\\"),
    };
    for (const std::u16string& name : names) {
        SCOPED_TRACE(testing::Message() << "name index " << (&name - names.data()));
        ReplayProject project;
        JournalBuilder journal;
        journal.FolderReplaced(name).FolderCreated(name).FileReplaced(name).FileCreated(name);
        // Every known record type is written with the same name, including two BytesChanged
        // records with different values.
        journal.BytesChanged(name, 0, 0, {}).BytesChanged(name, 12, 0x80000000u, {1, 2, 3});
        EXPECT_EQ(Describe(CheckFile(project.WriteJournal(journal))), "sound");
    }
}

TEST(JournalCheckTest, AcceptsEmptyPayloadAndUnknownTypesWithAnyName) {
    ReplayProject project;
    EXPECT_EQ(Describe(CheckFile(project.WriteJournal(JournalBuilder()))), "sound");
    // An unknown type is not the check's to judge: the replay reports it with P.
    for (const std::uint8_t type : {0, 6, 255}) {
        // A name that reaches outside the project, and an empty name, still pass under an unknown
        // type. The FileCreated record after them shows the chain still reaches a later record.
        const fs::path path = project.WriteJournal(JournalBuilder()
                                                       .Raw(Record(type, u"\\..\\x"))
                                                       .Raw(Record(type, u""))
                                                       .FileCreated(u"\\a"));
        EXPECT_EQ(Describe(CheckFile(path)), "sound") << "type " << int(type);
    }
}

TEST(JournalCheckTest, FileShorterThanItsTrailerHasNoPayload) {
    ReplayProject project;
    // Fourteen zero bytes are too few for the journal's trailer, so there is no payload to check.
    const fs::path path = project.WriteJournalBytes(Bytes(14, 0));
    EXPECT_EQ(FaultOf(CheckFile(path)), JournalFault::NoTrailer);
}

TEST(JournalCheckTest, ReadFaultsMakeTheJournalUnreadable) {
    for (const platform::Call call :
         {platform::Call::Read, platform::Call::Seek, platform::Call::FileStat}) {
        SCOPED_TRACE(platform::CallName(call));
        RecoveryMessages messages;
        ReplayProject project;
        WriteBytes(project.Project() / "victim.txt", "keep");
        const fs::path path = project.WriteJournal(JournalBuilder().Append(VictimRecord()));
        CrcFile journal;
        // The journal is opened before the fault is set, so only the check's own calls fail.
        ASSERT_TRUE(journal.Open(ToU16(path), platform::kUpdateExclusive));
        FaultGuard guard;
        platform::fault::FailCalls(call, EIO);
        EXPECT_EQ(FaultOf(CheckJournal(journal)), JournalFault::Unreadable);

        const std::optional<Failure> error = Replayed(journal, project.P());
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(FailureLines(*error),
                  (std::vector<std::u16string>{u"T251", ToU16(path), u"T275"}));
        platform::fault::Reset();
        EXPECT_TRUE(fs::exists(project.Project() / "victim.txt"));
    }
}

}  // namespace
