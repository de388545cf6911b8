// Integers in byte buffers, least significant byte first.
#include "storage/ByteOrder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

using namespace storage;

namespace {

TEST(ByteOrderTest, LoadsAndStoresEachWidthLowByteFirst) {
    // The top byte 0x88 has its high bit set, so the 64-bit load shows it lands in the top
    // position unchanged.
    const std::array<std::uint8_t, 8> bytes = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x88};
    EXPECT_EQ(LoadLittleEndian<std::uint8_t>(bytes.data()), 0x01u);
    EXPECT_EQ(LoadLittleEndian<std::uint16_t>(bytes.data()), 0x0201u);
    EXPECT_EQ(LoadLittleEndian<std::uint32_t>(bytes.data()), 0x04030201u);
    EXPECT_EQ(LoadLittleEndian<std::uint64_t>(bytes.data()), 0x8807060504030201ull);

    std::array<std::uint8_t, 8> stored{};
    StoreLittleEndian(stored.data(), std::uint64_t{0x8807060504030201ull});
    EXPECT_EQ(stored, bytes);
    // Filled with 0xEE so that any byte a two-byte store wrote beyond its own would show.
    stored.fill(0xEE);
    StoreLittleEndian(stored.data(), std::uint16_t{0xBEEF});
    EXPECT_EQ(stored, (std::array<std::uint8_t, 8>{0xEF, 0xBE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}))
        << "only the value's own bytes are written";
}

TEST(ByteOrderTest, SignedValuesKeepTheirSign) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::int64_t value;
    };
    // Each row is the two's-complement pattern, low byte first: -32768 is 0x8000, stored as 00 80.
    const std::vector<Case> cases = {
        {{0xFF, 0xFF}, -1},
        {{0x00, 0x80}, -32768},
        {{0xFF, 0x7F}, 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(LoadLittleEndian<std::int16_t>(c.bytes.data()), c.value);
        std::uint8_t stored[2] = {};
        StoreLittleEndian(stored, static_cast<std::int16_t>(c.value));
        EXPECT_EQ(std::vector<std::uint8_t>(stored, stored + 2), c.bytes);
    }
    // -2 stored in eight bytes is FE followed by seven FF. Read back unsigned, the same bytes give
    // 0xFFFFFFFFFFFFFFFE, so only the requested type decides the sign.
    std::uint8_t negative[8] = {};
    StoreLittleEndian(negative, std::int64_t{-2});
    EXPECT_EQ(LoadLittleEndian<std::int64_t>(negative), -2);
    EXPECT_EQ(LoadLittleEndian<std::uint64_t>(negative), 0xFFFFFFFFFFFFFFFEull);
}

}  // namespace
