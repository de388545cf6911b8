// The CRCs of patched records, summed on a second thread: each record of each block gets
// the CRC-16 of its bytes 2 to L-1 in its first two bytes, and nothing else of the block
// changes; a wait for one block covers the blocks handed over before it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "conversion/RecordCrcs.h"
#include "storage/CrcFile.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

using conversion::RecordCrcs;
using fixtures::Bytes;

// The block as the sums should leave it.
Bytes Summed(Bytes block, const std::vector<RecordCrcs::Record>& records) {
    for (const RecordCrcs::Record& record : records) {
        const std::uint16_t crc =
            storage::ComputeCRC16(block.data() + record.at + 2, record.length - 2);
        block[record.at] = static_cast<std::uint8_t>(crc & 0xFF);
        block[record.at + 1] = static_cast<std::uint8_t>(crc >> 8);
    }
    return block;
}

TEST(RecordCrcsTest, EveryRecordOfEveryBlockGetsItsCrcAndNothingElseChanges) {
    struct Case {
        const char* what;
        std::vector<RecordCrcs::Record> records;
    };
    const std::vector<Case> cases = {
        {"no record", {}},
        {"a record of the CRC alone", {{10, 2}}},
        {"records side by side, with bytes between", {{0, 39}, {39, 40}, {100, 600}}},
        {"one record that fills the block", {{0, 1000}}},
    };
    RecordCrcs crcs;
    std::vector<Bytes> blocks;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        blocks.push_back(fixtures::MakeBytes(1000, static_cast<std::uint32_t>(40 + i)));
    }
    const std::vector<Bytes> before = blocks;
    std::uint64_t last = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        last = crcs.Start(blocks[i].data(), cases[i].records);
    }
    crcs.Wait(last);  // covers every block before it
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_EQ(blocks[i], Summed(before[i], cases[i].records));
    }
}

TEST(RecordCrcsTest, BlocksHandedOverWhileEarlierOnesAreSummedAreSummedInTurn) {
    RecordCrcs crcs;
    std::vector<Bytes> blocks;
    for (std::uint32_t i = 0; i < 64; ++i) {
        blocks.push_back(fixtures::MakeBytes(4096, 100 + i));
    }
    const std::vector<Bytes> before = blocks;
    const std::vector<RecordCrcs::Record> records = {{0, 1000}, {1000, 3000}, {4000, 96}};
    std::vector<std::uint64_t> tickets;
    for (Bytes& block : blocks) {
        tickets.push_back(crcs.Start(block.data(), records));
    }
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        crcs.Wait(tickets[i]);
        EXPECT_EQ(blocks[i], Summed(before[i], records)) << "block " << i;
    }
}

}  // namespace
