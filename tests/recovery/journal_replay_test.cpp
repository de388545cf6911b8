// Replaying an intact journal: the record layout byte for byte, the order of the
// records, what each record type undoes, and every failure with its log lines.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <system_error>

#include "journal_fixture.h"
#include "platform/files.h"
#include "platform/testing/fault.h"
#include "recovery_fixture.h"
#include "support/call_faults.h"
#include "support/change_log.h"
#include "support/fault_guard.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::JournalBuilder;
using fixtures::JournalRecordType;
using Lines = std::vector<std::u16string>;

namespace {

// Joins byte groups in order, so a record can be written out field by field.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(JournalRecordTest, WorkedExamplesByteForByte) {
    const Bytes created = fixtures::MakeJournalRecord(JournalRecordType::FileCreated, u"\\a.txt");
    // Type byte 4, then the name length 6 as a 16-bit little-endian count of UTF-16 units, then 12
    // name bytes in UTF-16LE, then an 8-byte little-endian length. That length is 15 = 3 + 12: it
    // counts everything before it, not itself.
    const Bytes expectedCreated = {0x04, 0x06, 0x00, '\\', 0, 'a', 0, '.', 0, 't', 0, 'x',
                                   0,    't',  0,    0x0F, 0, 0,   0, 0,   0, 0,   0};
    EXPECT_EQ(created, expectedCreated);
    // 23 = 3 header bytes + 12 name bytes + 8 length bytes.
    EXPECT_EQ(created.size(), 23u);

    // Arguments are the name, the earlier length (100), the offset (7) and the saved bytes. The
    // data comes after the name, and the trailing length counts all of it.
    const Bytes changed = fixtures::MakeBytesChangedRecord(u"\\b", 100, 7, {0xAA, 0xBB, 0xCC});
    const Bytes expectedChanged = Concat({{0x05, 0x02, 0x00, '\\', 0, 'b', 0},  // type, n, name
                                          {100, 0, 0, 0, 0, 0, 0, 0},           // earlier length
                                          {7, 0, 0, 0, 0, 0, 0, 0},             // offset
                                          {0xAA, 0xBB, 0xCC},                   // saved bytes
                                          {26, 0, 0, 0, 0, 0, 0, 0}});          // 3 + 4 + 19
    EXPECT_EQ(changed, expectedChanged);

    // A journal with no records is only its 15-byte frame. EmptyPayloadTouchesNothing checks the
    // same size on disk.
    const Bytes framed = fixtures::FrameJournal({});
    EXPECT_EQ(AsString(framed), std::string("\xFF\xFF?End*Of*File?", 15));
}

// Records written out by hand, not by the builder, are read as they stand.
TEST(JournalReplayTest, ReplaysHandWrittenRecords) {
    RecoveryMessages messages;
    ReplayProject project;
    WriteBytes(project.Project() / "a.txt", "created");
    WriteBytes(project.Project() / "b", "0123456789");
    // Written first, so it is the older record: it restores b.
    const Bytes typeFive = Concat({{0x05, 0x02, 0x00, '\\', 0, 'b', 0},
                                   {100, 0, 0, 0, 0, 0, 0, 0},
                                   {7, 0, 0, 0, 0, 0, 0, 0},
                                   {0xAA, 0xBB, 0xCC},
                                   {26, 0, 0, 0, 0, 0, 0, 0}});
    // Written last, so it is the newer record and is undone first: it removes a.txt.
    const Bytes typeFour = {0x04, 0x06, 0x00, '\\', 0, 'a', 0, '.', 0, 't', 0, 'x',
                            0,    't',  0,    0x0F, 0, 0,   0, 0,   0, 0,   0};
    const fs::path path =
        project.WriteJournalBytes(fixtures::FrameJournal(Concat({typeFive, typeFour})));

    EXPECT_FALSE(ReplayJournalFile(path, project.P()).has_value());
    // b is 10 bytes, shorter than the earlier length 100, so it is not cut. The three saved bytes
    // go to offsets 7 to 9: "0123456" followed by AA BB CC.
    EXPECT_EQ(ProjectTree(project), Tree({{"b", "0123456\xAA\xBB\xCC"}}));
}

TEST(JournalReplayTest, EmptyPayloadTouchesNothing) {
    RecoveryMessages messages;
    ReplayProject project;
    WriteBytes(project.Project() / "a.txt", "a");
    const fs::path path = project.WriteJournal(JournalBuilder());
    // 15 bytes is the frame alone, so the journal holds no record.
    ASSERT_EQ(fs::file_size(path), 15u);
    // The snapshot covers the journal as well as P, so not even the journal may change.
    const TreeSnapshot before = SnapshotTree(project.Root());

    EXPECT_FALSE(ReplayJournalFile(path, project.P()).has_value());
    EXPECT_EQ(SnapshotTree(project.Root()), before);
}

TEST(JournalReplayTest, UndoesNewestRecordFirst) {
    RecoveryMessages messages;
    ReplayProject project;
    WriteBytes(project.Project() / "new.txt", "made by the interrupted work");
    WriteBytes(project.Project() / "a.vhpt", "changed");
    WriteBytes(project.Project() / "a.vhpt.old", "earlier");
    // new.txt is the older record and a.vhpt the newer one.
    const fs::path path =
        project.WriteJournal(JournalBuilder().FileCreated(u"\\new.txt").FileReplaced(u"\\a.vhpt"));
    const std::string journalBytes = ReadBytes(path);

    // Created before the replay. Find then gives each call's position in the order the platform
    // saw them, so comparing positions gives the order of the two undo steps.
    const ChangeLog changes;
    EXPECT_FALSE(ReplayJournalFile(path, project.P()).has_value());
    const std::optional<std::size_t> restored = changes.Find(platform::Call::Rename, "/a.vhpt");
    const std::optional<std::size_t> removed = changes.Find(platform::Call::Unlink, "/new.txt");
    ASSERT_TRUE(restored && removed);
    EXPECT_LT(*restored, *removed) << "the newer record is undone first";
    // new.txt is gone, a.vhpt has its backup's content, and no .old file remains.
    EXPECT_EQ(ProjectTree(project), Tree({{"a.vhpt", "earlier"}}));
    EXPECT_EQ(ReadBytes(path), journalBytes);  // the replay never changes its journal
}

struct UndoCase {
    const char* label;
    std::function<void(const fs::path&)> setup;  // builds the project's entries
    JournalBuilder journal;
    TreeSnapshot expected;  // the project afterwards, without .rcv
};

TEST(JournalReplayTest, UndoesEachRecordType) {
    const std::vector<UndoCase> cases = {
        {"type 1 replaces the folder by its backup",
         [](const fs::path& p) {
             // d holds new content and d.old the backup. Afterwards d holds only the backup's
             // file, and d.old is gone.
             WriteBytes(p / "d" / "new" / "n.txt", "new");
             WriteBytes(p / "d.old" / "o.txt", "old");
         },
         JournalBuilder().FolderReplaced(u"\\d"), Tree({{"d", {}}, {"d/o.txt", "old"}})},
        {"type 1 with the folder gone renames the backup",
         [](const fs::path& p) { WriteBytes(p / "d.old" / "o.txt", "old"); },
         JournalBuilder().FolderReplaced(u"\\d"), Tree({{"d", {}}, {"d/o.txt", "old"}})},
        {"type 2 removes the folder with its contents",
         [](const fs::path& p) {
             // Removing sub/d takes its nested folders with it, while its sibling keep.txt stays.
             WriteBytes(p / "sub" / "d" / "deep" / "x.vhpt", "x");
             WriteBytes(p / "sub" / "keep.txt", "k");
         },
         JournalBuilder().FolderCreated(u"\\sub\\d"), Tree({{"sub", {}}, {"sub/keep.txt", "k"}})},
        {"type 3 replaces the file by its backup",
         [](const fs::path& p) {
             WriteBytes(p / "sub" / "3.vhpt", "new");
             WriteBytes(p / "sub" / "3.vhpt.old", "old");
         },
         JournalBuilder().FileReplaced(u"\\sub\\3.vhpt"),
         Tree({{"sub", {}}, {"sub/3.vhpt", "old"}})},
        {"type 3 with the file gone renames the backup",
         [](const fs::path& p) { WriteBytes(p / "3.vhpt.old", "old"); },
         JournalBuilder().FileReplaced(u"\\3.vhpt"), Tree({{"3.vhpt", "old"}})},
        {"type 4 removes the file", [](const fs::path& p) { WriteBytes(p / "n.txt", "n"); },
         JournalBuilder().FileCreated(u"\\n.txt"), Tree({})},
        {"type 4 of a missing file and type 2 of a missing folder do nothing",
         [](const fs::path& p) { WriteBytes(p / "older.txt", "o"); },
         JournalBuilder()
             .FileCreated(u"\\older.txt")
             .FileCreated(u"\\missing.txt")
             .FolderCreated(u"\\gone"),
         Tree({})},
        {"type 4 of a folder and type 2 of a file do nothing",
         [](const fs::path& p) {
             // The record's kind does not match the entry's kind, and the entry stays untouched.
             fs::create_directories(p / "folder");
             WriteBytes(p / "file", "f");
         },
         JournalBuilder().FileCreated(u"\\folder").FolderCreated(u"\\file"),
         Tree({{"folder", {}}, {"file", "f"}})},
        {"records of all types in one journal",
         [](const fs::path& p) {
             // t.vhpt "abcdefgh" with earlier length 4, offset 1 and saved "BC" is cut to "abcd",
             // then written at 1: "aBCd". d returns to its backup, made is removed, f is restored,
             // and n is removed.
             WriteBytes(p / "d" / "x", "x");
             WriteBytes(p / "d.old" / "y", "y");
             WriteBytes(p / "t.vhpt", "abcdefgh");
             WriteBytes(p / "made" / "m", "m");
             WriteBytes(p / "f", "new");
             WriteBytes(p / "f.old", "old");
             WriteBytes(p / "n", "n");
         },
         JournalBuilder()
             .FolderReplaced(u"\\d")
             .BytesChanged(u"\\t.vhpt", 4, 1, {'B', 'C'})
             .FolderCreated(u"\\made")
             .FileReplaced(u"\\f")
             .FileCreated(u"\\n"),
         Tree({{"d", {}}, {"d/y", "y"}, {"t.vhpt", "aBCd"}, {"f", "old"}})},
    };
    // Each case gets a fresh project, and the replay must succeed before the tree is compared.
    for (const UndoCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        RecoveryMessages messages;
        ReplayProject project;
        entry.setup(project.Project());
        const fs::path path = project.WriteJournal(entry.journal);
        EXPECT_FALSE(ReplayJournalFile(path, project.P()).has_value());
        EXPECT_EQ(ProjectTree(project), entry.expected);
    }
}

// The line that the test texts give for a message: "T" and its number.
std::u16string MessageLine(unsigned message) {
    // For example, 253 becomes "T253".
    const std::string digits = std::to_string(message);
    return u"T" + std::u16string(digits.begin(), digits.end());
}

// Each case names the message, the path that is logged, the file the error names, and an optional
// cause line.
struct FailureCase {
    const char* label;
    std::function<void(const fs::path&)> setup;
    JournalBuilder journal;
    unsigned message;
    std::u16string loggedName;  // stored name of the logged path; empty: P itself
    std::u16string errorName;   // stored name of the error's file; empty: P itself
    // When true, nothing under Root may change, so a failing record must not have done part of its
    // work first.
    bool treeUnchanged;
    unsigned cause = 0;  // the message of the cause's line, if the failure has one
};

TEST(JournalReplayTest, FailuresLogThenRaiseTheFileError) {
    const std::vector<FailureCase> cases = {
        {"type 1 without a backup", [](const fs::path& p) { WriteBytes(p / "d" / "x", "x"); },
         JournalBuilder().FolderReplaced(u"\\d"), 253, u"\\d.old", u"\\d", true},
        {"type 1 whose backup is a file", [](const fs::path& p) { WriteBytes(p / "d.old", "x"); },
         JournalBuilder().FolderReplaced(u"\\d"), 253, u"\\d.old", u"\\d", true},
        {"type 1 where x is a file",
         [](const fs::path& p) {
             // d is a file here, though type 1 undoes a folder, while its backup d.old is a real
             // folder. The failure logs d with cause 277 and leaves both as they are.
             WriteBytes(p / "d", "file");
             WriteBytes(p / "d.old" / "o", "o");
         },
         JournalBuilder().FolderReplaced(u"\\d"), 251, u"\\d", u"\\d", true, 277},
        {"type 1 whose folder cannot be removed",
         [](const fs::path& p) {
             // A read-only file inside d is expected to stop d's removal before the backup is
             // moved, so the tree stays as it was.
             WriteBytes(p / "d" / "ro", "r");
             SetReadOnly(p / "d" / "ro", true);
             WriteBytes(p / "d.old" / "o", "o");
         },
         JournalBuilder().FolderReplaced(u"\\d"), 251, u"\\d", u"\\d", true, 272},
        {"type 2 whose folder cannot be removed",
         [](const fs::path& p) {
             WriteBytes(p / "d" / "ro", "r");
             SetReadOnly(p / "d" / "ro", true);
         },
         JournalBuilder().FolderCreated(u"\\d"), 251, u"\\d", u"\\d", true, 272},
        {"type 3 without a backup", [](const fs::path& p) { WriteBytes(p / "a.vhpt", "a"); },
         JournalBuilder().FileReplaced(u"\\a.vhpt"), 253, u"\\a.vhpt.old", u"\\a.vhpt", true},
        {"type 3 whose backup is a folder",
         [](const fs::path& p) { fs::create_directories(p / "a.vhpt.old"); },
         JournalBuilder().FileReplaced(u"\\a.vhpt"), 253, u"\\a.vhpt.old", u"\\a.vhpt", true},
        {"type 3 whose file cannot be deleted",
         [](const fs::path& p) {
             // The backup exists, but the read-only file it should replace makes the case fail
             // with 251 and cause 272.
             WriteBytes(p / "a.vhpt", "a");
             SetReadOnly(p / "a.vhpt", true);
             WriteBytes(p / "a.vhpt.old", "o");
         },
         JournalBuilder().FileReplaced(u"\\a.vhpt"), 251, u"\\a.vhpt", u"\\a.vhpt", true, 272},
        {"type 3 where x is a folder",
         [](const fs::path& p) {
             fs::create_directories(p / "a.vhpt");
             WriteBytes(p / "a.vhpt.old", "o");
         },
         JournalBuilder().FileReplaced(u"\\a.vhpt"), 251, u"\\a.vhpt", u"\\a.vhpt", true, 277},
        {"type 4 whose file cannot be deleted",
         [](const fs::path& p) {
             // The same read-only case for type 4, whose only step is the deletion.
             WriteBytes(p / "n", "n");
             SetReadOnly(p / "n", true);
         },
         JournalBuilder().FileCreated(u"\\n"), 251, u"\\n", u"\\n", true, 272},
        {"type 5 of a missing file", [](const fs::path&) {},
         JournalBuilder().BytesChanged(u"\\t", 0, 0, {1}), 253, u"\\t", u"\\t", true},
        {"type 5 of a folder", [](const fs::path& p) { fs::create_directories(p / "t"); },
         JournalBuilder().BytesChanged(u"\\t", 0, 0, {1}), 253, u"\\t", u"\\t", true},
        {"type 5 of a file that cannot be written",
         [](const fs::path& p) {
             // Read-only, so the restore cannot open the file for writing, and the case expects
             // 251 with cause 272.
             WriteBytes(p / "t", "0123456789");
             SetReadOnly(p / "t", true);
         },
         JournalBuilder().BytesChanged(u"\\t", 4, 0, {1}), 251, u"\\t", u"\\t", true, 272},
        {"type 5 whose offset lies before the file",
         [](const fs::path& p) { WriteBytes(p / "t", "0123456789"); },
         JournalBuilder().BytesChanged(u"\\t", 20, 0xFFFFFFF0u, {1, 2}), 251, u"\\t", u"\\t", true},
        {"type 6", [](const fs::path& p) { WriteBytes(p / "a", "a"); },
         JournalBuilder().Raw({6, u"\\a", {}, {}, {}}), 250, u"", u"", true},
    };
    // Each case replays a journal of one failing record on a fresh project.
    for (const FailureCase& entry : cases) {
        SCOPED_TRACE(entry.label);
        RecoveryMessages messages;
        ReplayProject project;
        entry.setup(project.Project());
        const fs::path path = project.WriteJournal(entry.journal);
        const TreeSnapshot before = SnapshotTree(project.Root());

        const std::optional<Failure> error = ReplayJournalFile(path, project.P());
        // continue lets the remaining cases still run after this one fails.
        if (!error) {
            ADD_FAILURE() << "no failure";
            continue;
        }
        EXPECT_EQ(error->FileName(), project.X(entry.errorName));
        // The first two lines are the message and the logged path, and the cause line follows only
        // when the case has one.
        Lines expected{MessageLine(entry.message), project.X(entry.loggedName)};
        if (entry.cause != 0) {
            expected.push_back(MessageLine(entry.cause));
        }
        EXPECT_EQ(FailureLines(*error), expected);
        if (entry.treeUnchanged) {
            EXPECT_EQ(SnapshotTree(project.Root()), before);
        }
    }
}

// When a record fails, the newer ones stay undone and the older ones untouched.
TEST(JournalReplayTest, FailureStopsBetweenNewerAndOlderRecords) {
    struct Case {
        const char* label;
        Bytes failing;
        Lines lines;  // stored names; "P" for the project
        std::u16string errorName;
    };
    // Each failing record sits between an older and a newer type 4 record.
    const std::vector<Case> cases = {
        {"type 3 without its backup",
         fixtures::MakeJournalRecord(JournalRecordType::FileReplaced, u"\\a.vhpt"),
         {u"T253", u"\\a.vhpt.old"},
         u"\\a.vhpt"},
        {"type 6", fixtures::EncodeRecord({6, u"\\a.vhpt", {}, {}, {}}), {u"T250", u"P"}, u""},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        RecoveryMessages messages;
        ReplayProject project;
        WriteBytes(project.Project() / "older.txt", "o");
        WriteBytes(project.Project() / "a.vhpt", "a");
        WriteBytes(project.Project() / "newer.txt", "n");
        // Newest first: newer.txt is removed, then the failing record stops the replay, so a.vhpt
        // and older.txt stay as they are.
        const fs::path path = project.WriteJournal(JournalBuilder()
                                                       .FileCreated(u"\\older.txt")
                                                       .Append(entry.failing)
                                                       .FileCreated(u"\\newer.txt"));

        const std::optional<Failure> error = ReplayJournalFile(path, project.P());
        if (!error) {
            ADD_FAILURE() << "no failure";
            continue;
        }
        EXPECT_EQ(error->FileName(), project.X(entry.errorName));
        const std::u16string logged =
            entry.lines[1] == u"P" ? project.P() : project.X(entry.lines[1]);
        EXPECT_EQ(FailureLines(*error), (Lines{entry.lines[0], logged}));
        EXPECT_EQ(ProjectTree(project), Tree({{"older.txt", "o"}, {"a.vhpt", "a"}}));
    }
}

// Cycles through 23 characters from first, for example Pattern(3, 'a') is "abc". A byte shifted by
// any amount that is not a multiple of 23 lands where a different character is expected.
std::string Pattern(std::size_t size, char first) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>(first + i % 23);
    }
    return bytes;
}

TEST(JournalReplayTest, RestoresEarlierLengthAndSavedBytes) {
    struct Case {
        const char* label;
        std::string file;
        std::int64_t earlierLength;
        std::uint64_t offset;
        std::string saved;
        // Builds the expected file from the original content and the saved bytes.
        std::function<std::string(const std::string&, const std::string&)> expected;
    };
    const std::vector<Case> cases = {
        {"cut to 100, bytes 40 to 49 replaced", Pattern(150, 'a'), 100, 40, Pattern(10, 'A'),
         [](const std::string& f, const std::string& s) {
             // Cut to 100 bytes, then bytes 40 to 49 replaced: 40 + 10 + 50 = 100.
             return f.substr(0, 40) + s + f.substr(50, 50);
         }},
        {"not cut, extended past a zero gap", Pattern(80, 'a'), 100, 120, Pattern(30, 'A'),
         [](const std::string& f, const std::string& s) { return f + std::string(40, '\0') + s; }},
        {"no saved bytes only cuts", Pattern(150, 'a'), 100, 40, "",
         [](const std::string& f, const std::string&) { return f.substr(0, 100); }},
        {"no saved bytes and a longer earlier length leave the file", Pattern(150, 'a'), 200, 0, "",
         [](const std::string& f, const std::string&) { return f; }},
        {"an earlier length equal to the size keeps it", Pattern(60, 'a'), 60, 0, "XY",
         [](const std::string& f, const std::string&) { return "XY" + f.substr(2); }},
        {"only the offset's low 32 bits count", Pattern(150, 'a'), 150, 0x100000028ull,
         Pattern(10, 'A'),
         [](const std::string& f, const std::string& s) {
             // 0x100000028 has the low 32 bits 0x28 = 40, so the bytes land at 40 to 49. At 150,
             // the earlier length equals the size, and nothing is cut.
             return f.substr(0, 40) + s + f.substr(50);
         }},
        {"saved bytes over several copy blocks", Pattern(3000, 'a'), 2800, 100, Pattern(2500, 'A'),
         [](const std::string& f, const std::string& s) {
             // Cut to 2800, then 2500 saved bytes written at 100 to 2599, which leaves the
             // original bytes 2600 to 2799.
             return f.substr(0, 100) + s + f.substr(2600, 200);
         }},
        {"earlier length 0 and bytes at the start", Pattern(10, 'a'), 0, 0, "xyz",
         [](const std::string&, const std::string& s) { return s; }},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        RecoveryMessages messages;
        ReplayProject project;
        // The file sits in a subfolder, so the record's name has two steps.
        WriteBytes(project.Project() / "sub" / "t.vhpt", entry.file);
        const fs::path path = project.WriteJournal(JournalBuilder().BytesChanged(
            u"\\sub\\t.vhpt", entry.earlierLength, entry.offset, AsBytes(entry.saved)));
        EXPECT_FALSE(ReplayJournalFile(path, project.P()).has_value());
        EXPECT_EQ(ReadBytes(project.Project() / "sub" / "t.vhpt"),
                  entry.expected(entry.file, entry.saved));
    }
}

// Saved bytes are written only where they belong: when a step of the restore fails,
// it is reported, and no byte lands at another place.
TEST(JournalReplayTest, RestoreStepsThatFailAreReported) {
    struct Case {
        const char* label;
        platform::Call call;
        int nth;  // of that kind on the restored file
        std::string expected;
    };
    // The three expectations show the order of steps: the size is read, then the file is cut to
    // 100, then the saved bytes are written at 40. A failed step leaves what the steps before it
    // did and nothing after.
    const std::string file = Pattern(150, 'a');
    const std::string saved = Pattern(10, 'A');
    // The open of the file makes its first status call; the restore asks its size next.
    const std::vector<Case> cases = {
        {"the cut fails", platform::Call::Truncate, 1, file},
        {"the write fails", platform::Call::Write, 1, file.substr(0, 100)},
        {"the size cannot be read", platform::Call::FileStat, 2, file},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        RecoveryMessages messages;
        ReplayProject project;
        WriteBytes(project.Project() / "t", file);
        const fs::path path =
            project.WriteJournal(JournalBuilder().BytesChanged(u"\\t", 100, 40, AsBytes(saved)));
        // The journal is opened here so that the replay runs on this handle while the injected
        // failure is active.
        CrcFile journal;
        ASSERT_TRUE(journal.Open(ToU16(path), platform::kUpdateExclusive));
        std::optional<Failure> error;
        {
            // Fails only the nth call of that kind on p.mdpj/t, and only inside this block.
            const FailingCallOnFile failing(entry.call, "p.mdpj/t", entry.nth);
            error = Replayed(journal, project.P());
            // Shows that the injected failure really fired, so the case does not pass simply
            // because the step was never reached.
            EXPECT_TRUE(FailingCallOnFile::Delivered());
        }
        ASSERT_TRUE(error.has_value());
        // Each failed step gives the same three lines: T251, the file, and T275.
        EXPECT_EQ(FailureLines(*error), (Lines{u"T251", project.X(u"\\t"), u"T275"}));
        EXPECT_EQ(ReadBytes(project.Project() / "t"), entry.expected);
    }
}

// An entry whose kind cannot be told may be there: a removal does not take it for absent.
TEST(JournalReplayTest, EntriesOfUnknownKindAreNotTakenForAbsent) {
    struct Case {
        const char* label;
        JournalBuilder journal;
        std::string unexaminable;
        std::u16string loggedName;
    };
    const std::vector<Case> cases = {
        {"type 4", JournalBuilder().FileCreated(u"\\n"), "p.mdpj/n", u"\\n"},
        {"type 2", JournalBuilder().FolderCreated(u"\\d"), "p.mdpj/d", u"\\d"},
        {"type 4 whose folder cannot be examined", JournalBuilder().FileCreated(u"\\sub\\n"),
         "p.mdpj/sub", u"\\sub\\n"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.label);
        RecoveryMessages messages;
        ReplayProject project;
        WriteBytes(project.Project() / "n", "n");
        WriteBytes(project.Project() / "sub" / "n", "n");
        fs::create_directories(project.Project() / "d");
        const fs::path path = project.WriteJournal(entry.journal);
        const TreeSnapshot before = SnapshotTree(project.Root());
        CrcFile journal;
        ASSERT_TRUE(journal.Open(ToU16(path), platform::kUpdateExclusive));
        std::optional<Failure> error;
        {
            // Makes the named entry's kind impossible to tell during the replay. In the third case
            // it is the folder sub, so sub\n cannot be told apart either.
            const UnexaminableEntry unexaminable(entry.unexaminable);
            error = Replayed(journal, project.P());
        }
        // Windows lets nobody read a file held without sharing, the snapshot included.
        journal.Close();
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(FailureLines(*error), (Lines{u"T251", project.X(entry.loggedName), u"T275"}));
        // The entry is reported and stays. Treating it as absent would mean a silent success, and
        // removing it would change the snapshot.
        EXPECT_EQ(SnapshotTree(project.Root()), before);
    }
}

// A replay that a fault stopped leaves the journal to be replayed again; for records
// that can be undone twice, the second replay ends where an uninterrupted one does.
TEST(JournalReplayTest, ReplayAfterAnyFaultEndsInTheSameTree) {
    // Builds the same project and journal each time and returns the journal's path.
    const auto setup = [](const ReplayProject& project) {
        WriteBytes(project.Project() / "made" / "deep" / "m", "m");
        WriteBytes(project.Project() / "sub" / "t.vhpt", Pattern(200, 'a'));
        WriteBytes(project.Project() / "sub" / "n.txt", "n");
        return project.WriteJournal(
            JournalBuilder()
                .FolderCreated(u"\\made")
                .BytesChanged(u"\\sub\\t.vhpt", 120, 30, AsBytes(Pattern(1500, 'A')))
                .FileCreated(u"\\sub\\n.txt"));
    };
    const auto openJournal = [](CrcFile& journal, const fs::path& path) {
        return journal.Open(ToU16(path), platform::kUpdateExclusive);
    };
    RecoveryMessages messages;
    TreeSnapshot expected;
    std::int64_t calls = 0;
    {
        ReplayProject reference;
        const fs::path path = setup(reference);
        CrcFile journal;
        ASSERT_TRUE(openJournal(journal, path));
        // Counts the platform calls of an uninterrupted replay. Each one becomes the call to fail
        // in one round below.
        calls = CountPlatformCalls(
            [&] { recovery::ReplayJournal(storage::TheDisk(), journal, reference.P()); });
        // The tree that every replay must end in, whether it runs once or is replayed after a
        // failure.
        expected = ProjectTree(reference);
    }
    // Makes sure the count is large enough for the loop below to cover a real set of calls.
    ASSERT_GT(calls, 10);
    for (std::int64_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE(testing::Message() << "failing call " << nth);
        ReplayProject project;
        const fs::path path = setup(project);
        // Saved so the test can show that the failed replay left the journal byte for byte.
        const std::string journalBytes = ReadBytes(path);
        {
            CrcFile journal;
            ASSERT_TRUE(openJournal(journal, path));
            FaultGuard guard;
            // Makes the nth platform call from now on fail with EIO.
            platform::fault::FailNthCall(nth, EIO);
            const std::optional<Failure> error = Replayed(journal, project.P());
            if (error) {
                EXPECT_EQ(error->Paths().size(), 1u);
                // A stopped replay may only report 250, 251 or 253, always with one path.
                EXPECT_TRUE(error->Message() == 250 || error->Message() == 251 ||
                            error->Message() == 253);
            } else {
                // When the failed call did not stop the replay, the tree must already be the
                // expected one.
                EXPECT_EQ(ProjectTree(project), expected);
            }
        }
        // Because the journal is unchanged, the same journal can be replayed again.
        EXPECT_EQ(ReadBytes(path), journalBytes);
        CrcFile journal;
        ASSERT_TRUE(openJournal(journal, path));
        // Replays the same journal without any injected failure. It must succeed and reach the
        // same tree as the uninterrupted reference replay.
        EXPECT_FALSE(Replayed(journal, project.P()).has_value());
        EXPECT_EQ(ProjectTree(project), expected);
    }
}

}  // namespace
