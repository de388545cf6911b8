// Patching one record table through its index.
#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <set>

#include "conversion/RecordTable.h"
#include "conversion_fixture.h"
#include "platform/testing/fault.h"
#include "storage/CRCFileTmpl.h"
#include "storage/XeException.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

using namespace storage;
using namespace conversion;

namespace {

using fixtures::Bytes;

class RecordTableTest : public ::testing::Test {
  protected:
    // Writes the table and index, patches, and returns the error raised (number -2: none).
    CXeMiscException Patch(const Bytes& table, const Bytes& index) {
        fixtures::WriteFile(tablePath(), table);
        fixtures::WriteFile(indexPath(), index);
        return PatchWritten();
    }

    CXeMiscException PatchWritten() {
        XeFile32 file;
        EXPECT_TRUE(file.Open(folder_.U16("4.vhtb"), kGenericRead | kGenericWrite, kShareNone,
                              kOpenExisting, kAttributeNormal));
        try {
            PatchRecordTable(folder_.U16("4.vhtb"), file, folder_.U16("4.vhix"));
        } catch (const CXeMiscException& error) {
            return error;
        }
        return CXeMiscException(-2, u"");
    }

    std::filesystem::path tablePath() const { return folder_.Path() / "4.vhtb"; }
    std::filesystem::path indexPath() const { return folder_.Path() / "4.vhix"; }
    Bytes table() const { return fixtures::ReadFile(tablePath()); }
    std::u16string T() const { return folder_.U16("4.vhtb"); }
    std::u16string I() const { return folder_.U16("4.vhix"); }

    TempFolder folder_;
    ConversionMessages messages_;
};

constexpr int kNoError = -2;

TEST_F(RecordTableTest, ThreeRecordTableIsPatchedByteForByte) {
    // Start offset 16, end offsets 18, 80, 150: an empty record, then two of 62 and 70 bytes.
    const fixtures::TableImage image = fixtures::MakeRecordTable({2, 62, 70}, 16, 4, 7);
    ASSERT_EQ(image.ends, (std::vector<std::int64_t>{18, 80, 150}));

    ASSERT_EQ(Patch(image.table, image.index).GetErrorNumber(), kNoError);

    Bytes expected = image.table;
    expected[56] = 5;
    expected[118] = 5;
    const std::uint16_t first = ComputeCRC16(expected.data() + 20, 60);
    const std::uint16_t second = ComputeCRC16(expected.data() + 82, 68);
    expected[18] = first & 0xFF, expected[19] = first >> 8;
    expected[80] = second & 0xFF, expected[81] = second >> 8;
    const Bytes patched = table();
    EXPECT_EQ(patched, expected);
    EXPECT_EQ(patched[55], 0);
    EXPECT_EQ(patched[117], 0);
    EXPECT_EQ(fixtures::ReadFile(indexPath()), image.index) << "the index is never written";
}

TEST_F(RecordTableTest, RecordAtVersion5WithRightCrcStaysAsItIs) {
    const fixtures::TableImage image = fixtures::MakeRecordTable({45, 60}, 0, 5, 3);
    ASSERT_EQ(Patch(image.table, image.index).GetErrorNumber(), kNoError);
    EXPECT_EQ(table(), image.table);
}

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
        index.resize(c.indexSize, 0xEE);
        ASSERT_EQ(Patch(image.table, index).GetErrorNumber(), kNoError);
        const Bytes patched = table();
        for (std::size_t record = 0; record < 3; ++record) {
            const std::uint8_t expected = record < c.patchedRecords ? 5 : 4;
            EXPECT_EQ(patched[record * 50 + 38], expected) << "record " << record;
        }
    }
}

// Offsets stored into an index entry's end offset field.
Bytes WithEnd(Bytes index, std::size_t entry, std::int64_t end) {
    for (int i = 0; i < 8; ++i) {
        index[8 + 20 * entry + 12 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(static_cast<std::uint64_t>(end) >> (8 * i));
    }
    return index;
}

TEST_F(RecordTableTest, DamagedIndexesAndRecordsAreRefusedBeforeTheRecordIsWritten) {
    const fixtures::TableImage image = fixtures::MakeRecordTable({40, 60, 50}, 10, 4, 11);
    Bytes byte37 = image.table;
    byte37[10 + 40 + 37] = 1;  // second record: byte 37 is 1 although byte 38 is 4
    Bytes byte38 = image.table;
    byte38[10 + 40 + 38] = 6;
    Bytes negativeStart = image.index;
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
        std::size_t untouchedFrom;  // bytes from here on must stay as they were
    };
    const Case cases[] = {
        {"index shorter than its header", image.table, Bytes(5, 0), 606, 251, index, 0},
        {"negative start offset", image.table, negativeStart, 606, 251, index, 0},
        {"byte 37 is not zero", byte37, image.index, 646, 250, table, 50},
        {"version is neither 4 nor 5", byte38, image.index, 646, 250, table, 50},
        {"record of 3 bytes", image.table, WithEnd(image.index, 1, 53), 646, 250, table, 50},
        {"record of 38 bytes", image.table, WithEnd(image.index, 1, 88), 646, 250, table, 50},
        {"record of 0 bytes", image.table, WithEnd(image.index, 1, 50), 646, 250, table, 50},
        {"end offset going back", image.table, WithEnd(image.index, 1, 20), 663, 250, both, 50},
        {"record past the end of the table", image.table, WithEnd(image.index, 2, 161), 663, 250,
         both, 110},
        {"end offset far past the table", image.table, WithEnd(image.index, 1, 0x7FFFFFFFFFFFFFFF),
         663, 250, both, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CXeMiscException error = Patch(c.table, c.index);
        EXPECT_EQ(error.GetErrorNumber(), static_cast<int>(c.number));
        EXPECT_EQ(error.GetMessage(), ErrorReport(c.line, c.number, c.paths));
        const Bytes after = this->table();
        ASSERT_EQ(after.size(), c.table.size());
        EXPECT_TRUE(std::equal(after.begin() + static_cast<std::ptrdiff_t>(c.untouchedFrom),
                               after.end(),
                               c.table.begin() + static_cast<std::ptrdiff_t>(c.untouchedFrom)));
    }
}

TEST_F(RecordTableTest, MissingIndexRaisesTheOpeningError) {
    fixtures::WriteFile(tablePath(), fixtures::MakeRecordTable({40}, 0, 4, 1).table);
    const CXeMiscException error = PatchWritten();
    EXPECT_EQ(error.GetErrorNumber(), 256);
    EXPECT_EQ(error.GetMessage(), u"T256 File32(108)");
}

// Each call of a small patch fails in turn: the patch either ends well (the fault hit a
// call whose failure changes nothing) or raises one of its own errors; together the
// faults reach every error line of the patch that a platform failure can cause.
TEST_F(RecordTableTest, EveryPlatformFailureGivesItsErrorLine) {
    FaultGuard guard;
    const fixtures::TableImage image = fixtures::MakeRecordTable({2, 45, 60}, 4, 4, 21);
    auto openFreshTable = [&](XeFile32& file) {
        fixtures::WriteFile(tablePath(), image.table);
        fixtures::WriteFile(indexPath(), image.index);
        ASSERT_TRUE(file.Open(T(), kGenericRead | kGenericWrite, kShareNone, kOpenExisting,
                              kAttributeNormal));
    };
    std::int64_t calls = 0;
    {
        XeFile32 file;
        openFreshTable(file);
        calls = CountPlatformCalls([&] { PatchRecordTable(T(), file, I()); });
    }
    std::set<int> lines;
    for (std::int64_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("call " + std::to_string(nth));
        XeFile32 file;
        openFreshTable(file);
        platform::fault::Reset();
        platform::fault::FailNthCall(nth, EIO);
        bool raised = false;
        try {
            PatchRecordTable(T(), file, I());
        } catch (const CXeMiscException& error) {
            raised = true;
            const std::u16string& text = error.GetMessage();
            const auto open = text.find(u'(');
            const auto close = text.find(u')');
            if (error.GetErrorNumber() == 256) {
                EXPECT_EQ(text, u"T256 File32(108)");
                lines.insert(108);
            } else {
                ASSERT_NE(open, std::u16string::npos);
                lines.insert(std::stoi(std::string(text.begin() + open + 1, text.begin() + close)));
            }
        }
        const bool delivered = platform::fault::Delivered();
        platform::fault::Reset();
        file.Close();
        if (!raised) {
            std::string problem;
            EXPECT_TRUE(IsVersion5Table(table(), image.index, &problem)) << problem;
        }
        EXPECT_TRUE(delivered);
    }
    EXPECT_EQ(lines, (std::set<int>{108, 606, 611, 619, 634, 639, 652, 655, 658, 663, 668, 671}));
}

// Random and mutated tables and indexes: the patch ends or raises, never writes outside
// the table, and never changes its size.
TEST_F(RecordTableTest, RandomIndexesNeverWriteOutsideTheTable) {
    std::mt19937 random(1234);
    const fixtures::TableImage image = fixtures::MakeRecordTable({2, 45, 60, 39, 100}, 12, 4, 31);
    for (int round = 0; round < 400; ++round) {
        Bytes table = image.table;
        Bytes index = image.index;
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
        const CXeMiscException error = Patch(table, index);
        EXPECT_TRUE(error.GetErrorNumber() == kNoError || error.GetErrorNumber() == 250 ||
                    error.GetErrorNumber() == 251)
            << "round " << round;
        EXPECT_EQ(this->table().size(), table.size()) << "round " << round;
    }
}

}  // namespace
