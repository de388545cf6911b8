// Patching one record table through its index.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <set>

#include "basics/Failure.h"
#include "conversion/RecordTable.h"
#include "conversion_fixture.h"
#include "platform/testing/fault.h"
#include "storage/CrcFile.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

using namespace storage;
using namespace basics;
using namespace conversion;

namespace {

using fixtures::Bytes;

// The patch reads the backup and writes the new table; the backup is never written.
class RecordTableTest : public ::testing::Test {
  protected:
    // Writes the backup and index, patches into a new table, and returns the failure thrown.
    std::optional<Failure> Patch(const Bytes& backup, const Bytes& index,
                                 std::size_t blockSize = kPatchBlockSize) {
        // The backup and index are written anew on each call, so every case starts from its own
        // bytes.
        fixtures::WriteFile(backupPath(), backup);
        fixtures::WriteFile(indexPath(), index);
        // The target is opened below with kCreateExclusive, so a table left by an earlier call has
        // to go first.
        std::filesystem::remove(tablePath());
        File source;
        File target;
        // EXPECT rather than ASSERT, since a fatal gtest assertion can only be used in a function
        // returning void.
        EXPECT_TRUE(source.Open(B(), platform::kReadExclusive));
        EXPECT_TRUE(target.Open(T(), platform::kCreateExclusive));
        try {
            // T() is the table's name, which the patch's error reports carry.
            PatchRecordTable(T(), source, target, I(), blockSize);
        } catch (const Failure& error) {
            // A thrown Failure is handed back to the test; nullopt means the patch ended.
            return error;
        }
        return std::nullopt;
    }

    std::filesystem::path tablePath() const { return folder_.Path() / "4.vhtb"; }
    std::filesystem::path backupPath() const { return folder_.Path() / "4.vhod"; }
    std::filesystem::path indexPath() const { return folder_.Path() / "4.vhix"; }
    Bytes table() const { return fixtures::ReadFile(tablePath()); }
    std::u16string T() const { return folder_.U16("4.vhtb"); }
    std::u16string B() const { return folder_.U16("4.vhod"); }
    std::u16string I() const { return folder_.U16("4.vhix"); }

    TempFolder folder_;
    ConversionMessages messages_;
};

// The patch worked out on the whole table in memory.
Bytes PatchedInMemory(Bytes table, const fixtures::TableImage& image) {
    // Walks the records from the table's start offset to each end offset in turn. A record of
    // exactly 2 bytes, the CRC alone, is left as it is. Any other first gets byte 38 set to 5, so
    // that the CRC over bytes 2 to length-1 covers the new value; then the CRC is stored low byte
    // first in its first two bytes. With start 16 and ends 18, 80 and 150, the record at 16 is
    // skipped, and the records at 18 and 80 get bytes 56 and 118 set.
    std::int64_t begin = image.start;
    for (const std::int64_t end : image.ends) {
        const auto from = static_cast<std::size_t>(begin);
        const auto length = static_cast<std::size_t>(end - begin);
        if (length != 2) {
            table[from + 38] = 5;
            const std::uint16_t crc = ComputeCRC16(table.data() + from + 2, length - 2);
            table[from] = crc & 0xFF, table[from + 1] = crc >> 8;
        }
        begin = end;
    }
    return table;
}

TEST_F(RecordTableTest, ThreeRecordTableIsPatchedByteForByte) {
    // Start offset 16, end offsets 18, 80, 150: an empty record, then two of 62 and 70 bytes.
    const fixtures::TableImage image = fixtures::MakeRecordTable({2, 62, 70}, 16, 4, 7);
    // The expected bytes below hang on these offsets, so the fixture's layout is checked first.
    ASSERT_EQ(image.ends, (std::vector<std::int64_t>{18, 80, 150}));
    Bytes expected = image.table;
    expected[56] = 5;
    expected[118] = 5;
    // The CRCs are taken after bytes 56 and 118 are set. Record 18 to 80 is summed from offset 20
    // for 60 bytes, and record 80 to 150 from 82 for 68.
    const std::uint16_t first = ComputeCRC16(expected.data() + 20, 60);
    const std::uint16_t second = ComputeCRC16(expected.data() + 82, 68);
    expected[18] = first & 0xFF, expected[19] = first >> 8;
    expected[80] = second & 0xFF, expected[81] = second >> 8;

    // A small buffer makes records straddle its blocks, and the second one outgrow it.
    for (const std::size_t blockSize : {kPatchBlockSize, std::size_t{64}, std::size_t{100}}) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        ASSERT_FALSE(Patch(image.table, image.index, blockSize).has_value());
        const Bytes patched = table();
        EXPECT_EQ(patched, expected);
        // Byte 37 of each patched record, at 55 and 117, stays zero; the damaged-record test
        // refuses a record whose byte 37 is not zero.
        EXPECT_EQ(patched[55], 0);
        EXPECT_EQ(patched[117], 0);
        EXPECT_EQ(fixtures::ReadFile(indexPath()), image.index) << "the index is never written";
        EXPECT_EQ(fixtures::ReadFile(backupPath()), image.table) << "the backup is never written";
    }
}

// Records of every size against blocks of several sizes: records inside one block, across
// two, and larger than a block, whose CRC is written back where the record began; bytes
// before the first record and after the last pass through unchanged.
TEST_F(RecordTableTest, AnyBlockSizeGivesTheSameTable) {
    // A fixed seed gives the same 300 lengths on every run. One draw in 20 is a 2-byte record, one
    // in 20 a large record of 39 to 3038 bytes, and the rest are 39 to 238 bytes. No length falls
    // in the 3 to 38 range that the damaged-record test refuses.
    std::mt19937 random(99);
    std::vector<std::size_t> lengths;
    for (int i = 0; i < 300; ++i) {
        const std::uint32_t draw = random() % 20;
        lengths.push_back(draw == 0 ? 2 : draw == 1 ? 39 + random() % 3000 : 39 + random() % 200);
    }
    // Records begin at offset 37, so there are bytes before the first record.
    fixtures::TableImage image = fixtures::MakeRecordTable(lengths, 37, 4, 77);
    const Bytes tail = fixtures::MakeBytes(1234, 78);
    // No index entry reaches these 1234 appended bytes, so they must come through unchanged.
    image.table.insert(image.table.end(), tail.begin(), tail.end());
    const Bytes expected = PatchedInMemory(image.table, image);

    // Block sizes from 64 up to kPatchBlockSize, 97 among them, put block edges at many different
    // places within records.
    for (const std::size_t blockSize : {std::size_t{64}, std::size_t{97}, std::size_t{1000},
                                        std::size_t{4096}, kPatchBlockSize}) {
        SCOPED_TRACE("block size " + std::to_string(blockSize));
        ASSERT_FALSE(Patch(image.table, image.index, blockSize).has_value());
        EXPECT_EQ(table(), expected);
        std::string problem;
        // IsVersion5Table checks the result against the index on its own, apart from the expected
        // bytes.
        EXPECT_TRUE(IsVersion5Table(table(), image.index, &problem)) << problem;
    }
}

TEST_F(RecordTableTest, RecordAtVersion5WithRightCrcStaysAsItIs) {
    // Built at version 5 with correct CRCs, the records come out of the patch with every byte as
    // it was.
    const fixtures::TableImage image = fixtures::MakeRecordTable({45, 60}, 0, 5, 3);
    ASSERT_FALSE(Patch(image.table, image.index).has_value());
    EXPECT_EQ(table(), image.table);
}

// The index is an 8-byte header followed by 20-byte entries, and only whole entries count: 47
// bytes hold (47 - 8) / 20 = 1 entry, 49 hold 2, and 8 hold none. Records are 50 bytes from offset
// 0, so record r's byte 38 is at r * 50 + 38: it becomes 5 if patched and stays 4 if not.
TEST_F(RecordTableTest, IndexEntriesAreCountedFromItsSize) {
    const fixtures::TableImage image = fixtures::MakeRecordTable({50, 50, 50}, 0, 4, 5);
    struct Case {
        const char* name;
        std::size_t indexSize;
        std::size_t patchedRecords;
    };
    const Case cases[] = {
        {"header alone", 8, 0},
        {"one entry and 19 extra bytes", 8 + 20 + 19, 1},
        {"two entries and 1 extra byte", 8 + 40 + 1, 2},
        {"all three entries", 8 + 60, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes index = image.index;
        // resize cuts the index or pads it with 0xEE bytes, which make no whole entry and must be
        // ignored.
        index.resize(c.indexSize, 0xEE);
        ASSERT_FALSE(Patch(image.table, index).has_value());
        const Bytes patched = table();
        for (std::size_t record = 0; record < 3; ++record) {
            const std::uint8_t expected = record < c.patchedRecords ? 5 : 4;
            EXPECT_EQ(patched[record * 50 + 38], expected) << "record " << record;
        }
    }
}

// Offsets stored into an index entry's end offset field.
Bytes WithEnd(Bytes index, std::size_t entry, std::int64_t end) {
    // Entry i begins at 8 + 20 * i and holds its end offset at bytes 12 to 19, low byte first; for
    // entry 1 that is bytes 40 to 47 of the index.
    for (int i = 0; i < 8; ++i) {
        index[8 + 20 * entry + 12 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint64_t>(end) >> (8 * i));
    }
    return index;
}

TEST_F(RecordTableTest, DamagedIndexesAndRecordsAreRefusedAtTheirLine) {
    // Records of 40, 60 and 50 bytes from offset 10 end at 50, 110 and 160.
    const fixtures::TableImage image = fixtures::MakeRecordTable({40, 60, 50}, 10, 4, 11);
    Bytes byte37 = image.table;
    byte37[10 + 40 + 37] = 1;  // second record: byte 37 is 1 although byte 38 is 4
    Bytes byte38 = image.table;
    byte38[10 + 40 + 38] = 6;
    Bytes negativeStart = image.index;
    // Sets the top bit of the header's eighth byte, which the case below names a negative start
    // offset.
    negativeStart[7] = 0x80;
    const std::vector<std::u16string> index = {I()};
    const std::vector<std::u16string> table = {T()};
    const std::vector<std::u16string> both = {T(), I()};
    struct Case {
        const char* name;
        Bytes table;
        Bytes index;
        int line;
        unsigned number;
        std::vector<std::u16string> paths;
    };
    const Case cases[] = {
        {"index shorter than its header", image.table, Bytes(5, 0), 606, 251, index},
        {"negative start offset", image.table, negativeStart, 606, 251, index},
        {"byte 37 is not zero", byte37, image.index, 646, 250, table},
        {"version is neither 4 nor 5", byte38, image.index, 646, 250, table},
        {"record of 3 bytes", image.table, WithEnd(image.index, 1, 53), 646, 250, table},
        {"record of 38 bytes", image.table, WithEnd(image.index, 1, 88), 646, 250, table},
        {"record of 0 bytes", image.table, WithEnd(image.index, 1, 50), 646, 250, table},
        {"end offset going back", image.table, WithEnd(image.index, 1, 20), 663, 250, both},
        {"record past the end of the table", image.table, WithEnd(image.index, 2, 161), 663, 250,
         both},
        {"end offset far past the table", image.table, WithEnd(image.index, 1, 0x7FFFFFFFFFFFFFFF),
         663, 250, both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<Failure> error = Patch(c.table, c.index);
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Message(), c.number);
        EXPECT_EQ(error->Report(), ErrorReport(c.line, c.number, c.paths));
        // Even a refused patch leaves the backup byte for byte as it was.
        EXPECT_EQ(fixtures::ReadFile(backupPath()), c.table) << "the backup is never written";
    }
}

// With no index file, the error is the open's own, number 256, whose report has a different shape
// from the patch's reports.
TEST_F(RecordTableTest, MissingIndexRaisesTheOpeningError) {
    fixtures::WriteFile(backupPath(), fixtures::MakeRecordTable({40}, 0, 4, 1).table);
    File source;
    File target;
    ASSERT_TRUE(source.Open(B(), platform::kReadExclusive));
    ASSERT_TRUE(target.Open(T(), platform::kCreateExclusive));
    try {
        PatchRecordTable(T(), source, target, I());
        ADD_FAILURE() << "a missing index must raise";
    } catch (const Failure& error) {
        EXPECT_EQ(error.Message(), 256u);
        EXPECT_EQ(error.Report(), u"T256 File32(108)");
    }
}

// The line of an error report: the number between its parentheses.
int ReportedLine(const Failure& error) {
    const std::u16string text = error.Report();
    if (error.Message() == 256) {
        EXPECT_EQ(text, u"T256 File32(108)");
        return 108;
    }
    // Other reports carry their line between the first '(' and the first ')'. A report without '('
    // gives 0, which the final set of lines then shows as wrong.
    const auto open = text.find(u'(');
    const auto close = text.find(u')');
    EXPECT_NE(open, std::u16string::npos) << "no line in the report";
    return open == std::u16string::npos
               ? 0
               : std::stoi(std::string(text.begin() + open + 1, text.begin() + close));
}

// Each call of a small patch fails in turn: the patch either ends well (the fault hit a
// call whose failure changes nothing) or raises one of its own errors; together the
// faults reach every error line of the patch that a platform failure can cause. The
// last record is larger than the buffer, so its CRC is written back in the table.
TEST_F(RecordTableTest, EveryPlatformFailureGivesItsErrorLine) {
    FaultGuard guard;
    // Records of 2, 45, 60 and 100 bytes from offset 4, patched with a 64-byte block.
    const fixtures::TableImage image = fixtures::MakeRecordTable({2, 45, 60, 100}, 4, 4, 21);
    constexpr std::size_t kBlock = 64;
    struct Files {
        File source;
        File target;
    };
    // Writes the files anew and opens both, as every round must start from an untouched backup and
    // no table.
    auto fresh = [&](Files& files) {
        fixtures::WriteFile(backupPath(), image.table);
        fixtures::WriteFile(indexPath(), image.index);
        std::filesystem::remove(tablePath());
        ASSERT_TRUE(files.source.Open(B(), platform::kReadExclusive));
        ASSERT_TRUE(files.target.Open(T(), platform::kCreateExclusive));
    };
    std::int64_t calls = 0;
    {
        Files files;
        fresh(files);
        // A clean patch first, to count the platform calls that the rounds below then fail one at
        // a time.
        calls = CountPlatformCalls(
            [&] { PatchRecordTable(T(), files.source, files.target, I(), kBlock); });
    }
    std::set<int> lines;
    for (std::int64_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("call " + std::to_string(nth));
        bool raised = false;
        bool delivered = false;
        {
            Files files;
            fresh(files);
            platform::fault::Reset();
            // Call nth fails with EIO; the calls before it run as usual.
            platform::fault::FailNthCall(nth, EIO);
            try {
                PatchRecordTable(T(), files.source, files.target, I(), kBlock);
            } catch (const Failure& error) {
                raised = true;
                lines.insert(ReportedLine(error));
            }
            delivered = platform::fault::Delivered();
            platform::fault::Reset();
        }
        if (!raised) {
            // A patch that ends despite the fault must give the same table as the in-memory patch.
            EXPECT_EQ(table(), PatchedInMemory(image.table, image));
        }
        // Each nth is within the clean run's count, so the fault must have been reached.
        EXPECT_TRUE(delivered);
        EXPECT_EQ(fixtures::ReadFile(backupPath()), image.table) << "the backup is never written";
    }
    // Exactly these lines: every one must be reached by some fault, and no other line may appear.
    EXPECT_EQ(lines, (std::set<int>{108, 606, 611, 619, 639, 655, 668, 671}));
}

// Random and mutated tables and indexes: the patch ends or raises one of its errors,
// never writes the backup, and a patch that ends gives a table of the backup's size.
TEST_F(RecordTableTest, RandomIndexesNeverChangeTheBackupOrTheSize) {
    std::mt19937 random(1234);
    const fixtures::TableImage image = fixtures::MakeRecordTable({2, 45, 60, 39, 100}, 12, 4, 31);
    for (int round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Bytes table = image.table;
        Bytes index = image.index;
        // Even rounds replace the index with 0 to 119 random bytes; odd rounds flip three single
        // bits in both the index and the table.
        if (round % 2 == 0) {
            index.resize(random() % 120);
            for (auto& byte : index) {
                byte = static_cast<std::uint8_t>(random());
            }
        } else {
            for (int flips = 0; flips < 3; ++flips) {
                index[random() % index.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
                table[random() % table.size()] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            }
        }
        const std::optional<Failure> error =
            Patch(table, index, round % 4 == 1 ? 64 : kPatchBlockSize);
        // Only the patch's own errors, 250 and 251, may come out.
        EXPECT_TRUE(!error || error->Message() == 250 || error->Message() == 251);
        EXPECT_EQ(fixtures::ReadFile(backupPath()), table);
        if (!error) {
            // this-> is needed because the local table hides the member function of that name.
            EXPECT_EQ(this->table().size(), table.size());
        }
    }
}

}  // namespace
