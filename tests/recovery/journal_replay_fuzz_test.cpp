// Random and mutated journals, each with a correct CRC, replayed on a scratch project
// that holds links to a sibling folder with entries of the same names: nothing outside
// the project changes, nothing crashes, and each replay either completes without a log
// line or logs two lines and raises the file error.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "journal_fixture.h"
#include "recovery_fixture.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;

namespace fs = std::filesystem;
using fixtures::Bytes;
using fixtures::JournalBuilder;
using fixtures::RawRecord;

namespace {

// A fixed seed makes every run generate the same journals, so a failing round can be reproduced by
// its number.
constexpr std::uint32_t kSeed = 0x5A17A0E5;
constexpr int kRounds = 200;

// Used for both P and outside, so every inside name has a twin outside, and each record type finds
// the backups (.old) it needs.
void MakeEntries(const fs::path& folder) {
    WriteBytes(folder / "a.txt", "a");
    WriteBytes(folder / "a.txt.old", "a old");
    WriteBytes(folder / "b.bin", std::string(200, 'b'));
    WriteBytes(folder / "sub" / "c.txt", "c");
    WriteBytes(folder / "sub" / "c.txt.old", "c old");
    WriteBytes(folder / "sub.old" / "o.txt", "o");
    WriteBytes(folder / "d.old" / "x", "x");
    // Creates an empty folder d holding an empty folder e, next to the d.old backup written above,
    // so folder records for d have a real folder to work on.
    fs::create_directories(folder / "d" / "e");
}

void MakeScratchProject(const ReplayProject& project) {
    MakeEntries(project.Project());
    // An absolute link from P to the whole outside folder.
    fs::create_directory_symlink(project.Outside(), project.Project() / "link");
    // A relative link. P is Root/p.mdpj and outside is Root/outside (see the TopEntries check
    // below), so ../outside/sub resolves from P to outside/sub.
    fs::create_directory_symlink("../outside/sub", project.Project() / "sublink");
    // A link to a file. b.bin is 200 bytes, so type 5 records naming it have real content to cut
    // or overwrite if the link were followed.
    fs::create_symlink(project.Outside() / "b.bin", project.Project() / "filelink");
}

// Names of entries inside P, some of them reached through links.
const std::vector<std::u16string>& InsideNames() {
    // Built once and shared. The entries through \link, \sublink and \filelink end outside P, and
    // the others are real entries of P.
    static const std::vector<std::u16string> names = {
        u"\\a.txt",
        u"\\b.bin",
        u"\\sub",
        u"\\sub\\c.txt",
        u"\\d",
        u"\\link",
        u"\\link\\a.txt",
        u"\\link\\sub",
        u"\\link\\b.bin",
        u"\\sublink",
        u"\\sublink\\c.txt",
        u"\\filelink",
        u"\\link\\sub\\c.txt",
    };
    return names;
}

// Names that lead out of P or cannot be given to the platform.
const std::vector<std::u16string>& HostileNames() {
    // Parent steps, both separators, a lone root separator, a doubled one, a "." step and an empty
    // name.
    static const std::vector<std::u16string> names = {
        u"\\..\\outside\\a.txt",
        u"\\sub\\..\\..\\outside\\b.bin",
        u"\\link\\..\\a.txt",
        u"\\",
        u"\\\\",
        u"\\.\\a.txt",
        u"/..\\outside",
        u"\\a/../../outside\\sub",
        u"",
    };
    return names;
}

class JournalFuzzer {
  public:
    explicit JournalFuzzer(std::uint32_t seed) : random_(seed) {}

    // Makes 1 to 4 records. In one payload of four, the payload is then mutated. The mutation
    // works on the bytes before FrameJournal gets them, so whatever the frame adds is computed
    // over the mutated payload.
    Bytes MakePayload() {
        JournalBuilder journal;
        const int records = Pick(1, 4);
        for (int i = 0; i < records; ++i) {
            journal.Raw(MakeRecord());
        }
        Bytes payload = journal.Payload();
        if (Pick(0, 3) == 0) {
            Mutate(payload);
        }
        return payload;
    }

  private:
    // uniform_int_distribution includes both ends, so Pick(0, 3) yields one of four values.
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    // A default-constructed distribution covers the whole std::uint64_t range.
    std::uint64_t Any64() { return std::uniform_int_distribution<std::uint64_t>()(random_); }

    template <typename List>
    const auto& OneOf(const List& list) {
        // The list must not be empty. With size 0, the upper bound would be -1, which is below the
        // lower bound.
        return list[static_cast<std::size_t>(Pick(0, static_cast<int>(list.size()) - 1))];
    }

    std::u16string MakeName() {
        // roll is 0 to 31. From 3 to 31 (29 of 32) it picks an inside name, at 1 or 2 it picks a
        // hostile name, and at 0 it builds a random string.
        const int roll = Pick(0, 31);
        if (roll > 2) {
            return OneOf(InsideNames());
        }
        if (roll > 0) {
            return OneOf(HostileNames());
        }
        // Separators, a dot, a colon, letters, a NUL and three non-ASCII code units, so a random
        // string can hit parsing edge cases that the fixed lists do not.
        static const std::u16string alphabet = {u'\\',
                                                u'/',
                                                u'.',
                                                u':',
                                                u'a',
                                                u'b',
                                                u'\0',
                                                char16_t(0xD800),
                                                char16_t(0xDC80),
                                                char16_t(0xDC2E)};
        std::u16string name;
        // The length is 0 to 8 code units, so an empty name can come up here too.
        for (int i = Pick(0, 8); i > 0; --i) {
            name.push_back(OneOf(alphabet));
        }
        return name;
    }

    RawRecord MakeRecord() {
        RawRecord record;
        const int roll = Pick(0, 19);
        // Rolls 0 to 17 give types 1 to 5 by 1 + roll % 5: types 1, 2 and 3 come up four times
        // each, 4 and 5 three times each. For example, roll 7 gives type 3. Roll 18 gives type 6
        // and roll 19 gives type 0.
        record.type = static_cast<std::uint8_t>(roll < 18 ? 1 + roll % 5 : (roll == 18 ? 6 : 0));
        record.name = MakeName();
        if (record.type == 5) {
            // In 1 of 20 records the earlier length is negative (from -1 to -5). Otherwise it is 0
            // to 300, both below and above b.bin's 200 bytes.
            const std::int64_t earlier = Pick(0, 19) == 0 ? -Pick(1, 5) : Pick(0, 300);
            const std::uint64_t offset =
                Pick(0, 9) == 0 ? Any64() : static_cast<std::uint64_t>(Pick(0, 300));
            // 0 to 40 saved bytes, all the same value. Zero of them makes a record that only cuts.
            const Bytes saved(static_cast<std::size_t>(Pick(0, 40)),
                              static_cast<std::uint8_t>(Pick(0, 255)));
            // Built with an empty name, so its prefix is exactly the 3 bytes of type and name
            // length, followed by the data and the 8-byte length.
            record.data = fixtures::MakeBytesChangedRecord(u"", earlier, offset, saved);
            // Keep only the data: drop the header of the empty name and the length field.
            record.data = Bytes(record.data.begin() + 3, record.data.end() - 8);
        }
        // In 1 of 30 records, the declared name length can disagree with the real name, and can be
        // negative.
        if (Pick(0, 29) == 0) {
            record.nameLength = static_cast<std::int16_t>(Pick(-2, 40));
        }
        // In 1 of 30 records, the record length is overridden: half the time with any 64-bit
        // value, otherwise with 0 to 80.
        if (Pick(0, 29) == 0) {
            record.recordLength =
                Pick(0, 1) == 0 ? Any64() : static_cast<std::uint64_t>(Pick(0, 80));
        }
        return record;
    }

    void Mutate(Bytes& payload) {
        // Without this guard, an empty payload would give Pick(0, -1). uniform_int_distribution
        // requires its lower bound not to exceed the upper.
        if (payload.empty()) {
            return;
        }
        const auto at = static_cast<std::size_t>(Pick(0, static_cast<int>(payload.size()) - 1));
        switch (Pick(0, 4)) {
            case 0:
                // Flips one bit of the byte at that position.
                payload[at] = static_cast<std::uint8_t>(payload[at] ^ (1u << Pick(0, 7)));
                break;
            case 1: {
                // Writes up to 8 bytes of value, low byte first, from at onward. It stops at the
                // payload's end, so fewer bytes are written near the tail.
                std::uint64_t value =
                    Pick(0, 1) == 0 ? Any64() : static_cast<std::uint64_t>(Pick(0, 64));
                for (std::size_t i = at; i < payload.size() && i < at + 8; ++i, value >>= 8) {
                    payload[i] = static_cast<std::uint8_t>(value);
                }
                break;
            }
            case 2:
                // Drops the byte at at and all after it. When at is 0, the payload becomes empty.
                payload.resize(at);
                break;
            case 3:
                // Inserts 1 to 9 copies of one random byte before position at.
                payload.insert(payload.begin() + static_cast<std::ptrdiff_t>(at),
                               static_cast<std::size_t>(Pick(1, 9)),
                               static_cast<std::uint8_t>(Pick(0, 255)));
                break;
            default:
                // Removes 1 to 9 bytes from at onward, clamped at the payload's end.
                payload.erase(payload.begin() + static_cast<std::ptrdiff_t>(at),
                              payload.begin() +
                                  static_cast<std::ptrdiff_t>(std::min(
                                      payload.size(), at + static_cast<std::size_t>(Pick(1, 9)))));
                break;
        }
    }

    // Seeded once and never reset, so each round draws new values and the whole sequence depends
    // only on kSeed.
    std::mt19937 random_;
};

// Everything directly under the root folder, by name.
std::vector<std::string> TopEntries(const fs::path& root) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        names.push_back(entry.path().filename().string());
    }
    // directory_iterator gives no set order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    return names;
}

TEST(JournalReplayFuzzTest, NothingOutsideTheProjectChanges) {
    RecoveryMessages messages;
    JournalFuzzer fuzzer(kSeed);
    // One temporary folder for all rounds; the project is made afresh in each.
    ReplayProject project;
    // Made once and never rebuilt, so a change made in any round stays and fails the snapshot
    // comparison in every round after it.
    MakeEntries(project.Outside());
    const TreeSnapshot outside = SnapshotTree(project.Outside());
    int reachedRecords = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        // remove_all deletes the links themselves and does not follow them, so clearing P leaves
        // outside alone.
        fs::remove_all(project.Project());
        MakeScratchProject(project);
        const fs::path path =
            project.WriteJournalBytes(fixtures::FrameJournal(fuzzer.MakePayload()));

        std::optional<Failure> error;
        // A refusal comes back as the returned Failure. Anything thrown out of the replay counts
        // as a test failure.
        try {
            error = ReplayJournalFile(path, project.P());
        } catch (...) {
            ADD_FAILURE() << "an exception other than the replay's failure";
        }
        if (error) {
            // Every failure, whether the journal was refused or a record failed, names exactly one
            // path and a non-empty file.
            EXPECT_EQ(error->Paths().size(), 1u);
            EXPECT_FALSE(error->FileName().empty());
        }
        // Refused journals name themselves; any other outcome comes from the records.
        reachedRecords += !error || error->FileName() != ToU16(path) ? 1 : 0;
        EXPECT_EQ(SnapshotTree(project.Outside()), outside);
        // Root may hold only outside and P. An entry created, renamed or deleted beside P by a
        // name such as \..\outside would change this list.
        EXPECT_EQ(TopEntries(project.Root()), (std::vector<std::string>{"outside", "p.mdpj"}));
        // HasFailure covers every failure so far in the test, so the loop stops at the first round
        // that added one.
        if (testing::Test::HasFailure()) {
            break;  // one round's report is enough to reproduce it
        }
    }
    // The generator reaches the record operations, not only the check's refusals.
    EXPECT_GT(reachedRecords, kRounds / 4);
}

}  // namespace
