/*
 * Checks a CRC-16 with polynomial 0x1021, folded most significant bit first from a start of
 * 0xFFFF, against a bitwise reference. Also checks CrcFile, whose region, opened by BeginCRC and
 * closed by EndCRC, folds into a running CRC the bytes that reads, writes and forward seeks carry.
 * VerifyCRCFile judges a file framed as payload, its CRC low byte first and a 13-byte marker. It
 * reads the marker, then the payload in 4096-byte blocks, then the stored CRC. Injected platform
 * faults show failed calls told apart from damage, and how half-done writes leave the region.
 */
#include "storage/CrcFile.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "basics/Failure.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/message_fixture.h"
#include "support/platform_call_log.h"
#include "support/temp_folder.h"

using namespace storage;
using namespace basics;

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kFailed = File::kFailed;
// 13 characters; with the two CRC bytes, a framed file ends in a 15-byte trailer.
const std::string kMarker = "?End*Of*File?";

// The CRC worked out bit by bit, independent of any table.
std::uint16_t BitwiseCRC(std::string_view bytes, std::uint16_t crc = 0xFFFF) {
    for (const char c : bytes) {
        crc ^= static_cast<std::uint16_t>(static_cast<unsigned char>(c) << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
    }
    return crc;
}

std::uint16_t CRCOf(std::string_view bytes) {
    return ComputeCRC16(bytes.data(), bytes.size());
}

// Deterministic bytes; the i / 251 term keeps the sequence from repeating every 256 bytes.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// payload, its CRC little-endian and the marker.
std::string Framed(const std::string& payload) {
    const std::uint16_t crc = CRCOf(payload);
    return payload + static_cast<char>(crc & 0xFF) + static_cast<char>(crc >> 8) + kMarker;
}

// From start 0, one byte gives its own table entry: 0x01 gives the polynomial 0x1021 and 0x02 its
// double 0x2042. No bytes leave any start unchanged.
TEST(CRC16Test, KnownValues) {
    struct Case {
        const char* name;
        std::string bytes;
        std::uint16_t start;
        std::uint16_t crc;
    };
    const Case cases[] = {
        {"check value", "123456789", 0xFFFF, 0x29B1},
        {"abc", "abc", 0xFFFF, 0x514A},
        {"no bytes keep the input", "", 0x1234, 0x1234},
        {"table entry 1", std::string(1, '\x01'), 0, 0x1021},
        {"table entry 2", std::string(1, '\x02'), 0, 0x2042},
        {"table entry 255", std::string(1, '\xFF'), 0, 0x1EF0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UpdateCRC16(c.bytes.data(), c.bytes.size(), c.start), c.crc);
    }
    EXPECT_EQ(ComputeCRC16("123456789", 9), 0x29B1);
}

// Every length up to 70 is split at every point, and the first piece's result is passed as the
// start of the second; this must equal folding all at once. The 100003-byte input adds a long,
// odd-length run.
TEST(CRC16Test, AgreesWithTheBitwiseCRCForEveryLengthAndSplit) {
    std::mt19937 random(12345);
    for (std::size_t length = 0; length <= 70; ++length) {
        std::string bytes(length, '\0');
        for (char& c : bytes) {
            c = static_cast<char>(random());
        }
        const std::uint16_t expected = BitwiseCRC(bytes);
        EXPECT_EQ(CRCOf(bytes), expected) << "length " << length;
        // Folding in two pieces gives the same as in one.
        for (std::size_t split = 0; split <= length; ++split) {
            const std::uint16_t first = UpdateCRC16(bytes.data(), split, 0xFFFF);
            EXPECT_EQ(UpdateCRC16(bytes.data() + split, length - split, first), expected)
                << "length " << length << " split " << split;
        }
    }
    const std::string large = Pattern(100003);
    EXPECT_EQ(CRCOf(large), BitwiseCRC(large));
}

// Offsets 0 to 31 start the bytes at many alignments, and the length stays below the buffer's end
// past that offset.
TEST(CRC16Test, AgreesWithTheBitwiseCRCAtAnyAlignment) {
    std::mt19937 random(777);
    std::string buffer(5000, '\0');
    for (char& c : buffer) {
        c = static_cast<char>(random());
    }
    for (int round = 0; round < 500; ++round) {
        const std::size_t offset = random() % 32;
        const std::size_t length = random() % (buffer.size() - offset);
        const std::string_view bytes(buffer.data() + offset, length);
        EXPECT_EQ(CRCOf(bytes), BitwiseCRC(bytes)) << "offset " << offset << " length " << length;
    }
}

class CRCFileTest : public ::testing::Test {
  protected:
    // Writes the bytes to journal.m in a fresh temporary folder and opens it exclusively for
    // update. An ASSERT failure here ends only this helper, not the calling test.
    void OpenWith(CrcFile& file, const std::string& bytes) {
        WriteBytes(path_, bytes);
        ASSERT_TRUE(file.Open(ToU16(path_), platform::kUpdateExclusive));
    }

    TempFolder temp_;
    fs::path path_ = temp_.Path() / "journal.m";
};

TEST_F(CRCFileTest, VerifyJudgesTheTrailer) {
    // Stores 0x29B1 high byte first, the wrong order for the trailer, so the check must call it
    // damaged.
    std::string swapped = "123456789";
    swapped += "\x29\xB1" + kMarker;
    // Byte 4096 is the first byte after the first full block, so one flipped bit there tests the
    // last, partial block.
    std::string damagedLast = Framed(Pattern(4097));
    damagedLast[4096] ^= 1;
    std::string lowerMarker = Framed("payload");
    lowerMarker.replace(lowerMarker.size() - 13, 13, "?end*of*file?");
    struct Case {
        const char* name;
        std::string bytes;
        int verdict;
    };
    // The empty payload is intact because folding nothing leaves the start 0xFFFF, stored as FF
    // FF. 14 bytes are too short for the 15-byte trailer. The marker is matched by letter case.
    const Case cases[] = {
        {"empty payload", "\xFF\xFF" + kMarker, CRCFileIntact},
        {"14 bytes", std::string("\xFF") + kMarker, CRCFileNotFramed},
        {"empty file", "", CRCFileNotFramed},
        {"marker in lower case", lowerMarker, CRCFileNotFramed},
        {"check payload", std::string("123456789\xB1\x29") + kMarker, CRCFileIntact},
        {"CRC bytes swapped", swapped, CRCFileDamaged},
        {"one full block", Framed(Pattern(4096)), CRCFileIntact},
        {"a full block and one byte", Framed(Pattern(4097)), CRCFileIntact},
        {"last payload byte damaged", damagedLast, CRCFileDamaged},
        {"several blocks", Framed(Pattern(3 * 4096 + 17)), CRCFileIntact},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrcFile file;
        OpenWith(file, c.bytes);
        EXPECT_EQ(VerifyCRCFile(file), c.verdict);
        EXPECT_FALSE(file.IsRegionOpen());
        // For a framed file, the position ends at the marker's start, just after the stored CRC.
        if (c.verdict != CRCFileNotFramed) {
            EXPECT_EQ(file.GetPosition(), c.bytes.size() - 13);
        }
    }
}

// Reads in order are the marker, each full 4096-byte payload block and the remainder, then the two
// CRC bytes; an empty payload takes no payload read. A case name gives the file size: payload plus
// the 15-byte trailer.
TEST_F(CRCFileTest, VerifyReadsThePayloadInBlocksOf4096) {
    struct Case {
        const char* name;
        std::size_t payload;
        std::vector<std::size_t> reads;  // marker, payload blocks, stored CRC
    };
    const Case cases[] = {
        {"4096 + 15 bytes", 4096, {13, 4096, 2}},
        {"4097 + 15 bytes", 4097, {13, 4096, 1, 2}},
        {"15 bytes", 0, {13, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrcFile file;
        OpenWith(file, Framed(Pattern(c.payload)));
        ReadSizeLog reads;
        EXPECT_EQ(VerifyCRCFile(file), CRCFileIntact);
        EXPECT_EQ(reads.Sizes(), c.reads);
    }
}

// A journal judged "not framed" or "damaged" is emptied or refused; one that merely could
// not be read is neither, so every failing seek, size or read of the check says so.
TEST_F(CRCFileTest, VerifyTellsAFailedReadFromADamagedFile) {
    FaultGuard faults;
    struct Case {
        const char* name;
        platform::Call call;
        std::int64_t nth;
    };
    // With 5000 payload bytes, the reads after Reset are the marker, a 4096-byte block, a 904-byte
    // block and the stored CRC, so nth 1 to 4 fails each in turn.
    const Case cases[] = {
        {"size", platform::Call::FileStat, 1},
        {"marker read", platform::Call::Read, 1},
        {"first payload block", platform::Call::Read, 2},
        {"second payload block", platform::Call::Read, 3},
        {"stored CRC", platform::Call::Read, 4},
        {"seek to the payload", platform::Call::Seek, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrcFile file;
        OpenWith(file, Framed(Pattern(5000)));
        platform::fault::Reset();
        platform::fault::FailCalls(c.call, EIO, c.nth);
        EXPECT_EQ(VerifyCRCFile(file), CRCFileUnreadable);
        EXPECT_TRUE(platform::fault::Delivered());
        // The same file then verifies intact, so a failed call left nothing that the next check
        // trips on.
        platform::fault::Reset();
        EXPECT_EQ(VerifyCRCFile(file), CRCFileIntact);
    }
}

TEST_F(CRCFileTest, VerifyClosesARegionLeftOpen) {
    CrcFile file;
    OpenWith(file, Framed("payload"));
    file.BeginCRC(CrcFile::kNoLimit);
    EXPECT_EQ(VerifyCRCFile(file), CRCFileIntact);
    EXPECT_FALSE(file.IsRegionOpen());
}

TEST_F(CRCFileTest, RegionTakesAtMostItsLimit) {
    struct Case {
        const char* name;
        std::int64_t limit;
        std::size_t read;
        std::size_t folded;
        bool openAfter;
    };
    // Each reads 10 bytes. With limit 5, all 10 are returned, but only the first 5 fold and
    // reaching the limit closes the region; with 20, it stays open.
    const Case cases[] = {
        {"limit inside one read", 5, 10, 5, false},
        {"limit reached exactly", 10, 10, 10, false},
        {"limit not reached", 20, 10, 10, true},
        {"no limit", CrcFile::kNoLimit, 10, 10, true},
    };
    const std::string bytes = Pattern(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrcFile file;
        OpenWith(file, bytes);
        file.BeginCRC(c.limit);
        char buffer[16] = {};
        EXPECT_EQ(file.Read(buffer, c.read), c.read);
        EXPECT_EQ(file.IsRegionOpen(), c.openAfter);
        EXPECT_EQ(file.EndCRC(), CRCOf(bytes.substr(0, c.folded)));
        EXPECT_FALSE(file.IsRegionOpen());
    }
}

// A forward seek with an open region reads the skipped bytes to fold them, here 3000 bytes as
// three reads of 1000. After seeking back to 100, reading bytes 100 to 149 folds nothing again, so
// the CRC covers bytes 0 to 2999.
TEST_F(CRCFileTest, ForwardSeekFoldsBackwardSeekDoesNot) {
    const std::string bytes = Pattern(4000);
    CrcFile file;
    OpenWith(file, bytes);
    file.BeginCRC(CrcFile::kNoLimit);
    {
        ReadSizeLog reads;
        EXPECT_EQ(file.Seek(3000, platform::SeekOrigin::Begin), 3000u);
        EXPECT_EQ(reads.Sizes(), (std::vector<std::size_t>{1000, 1000, 1000}));
    }
    EXPECT_EQ(file.Seek(100, platform::SeekOrigin::Begin), 100u);
    char buffer[50];
    EXPECT_EQ(file.Read(buffer, 50), 50u);
    EXPECT_EQ(file.EndCRC(), CRCOf(bytes.substr(0, 3000)));
}

// `foldedTo` is the furthest position folded. A seek past the end stops at the file's 2500 bytes
// and folds through them. A seek back to 5 folds nothing, leaving the region at 10 to 10. 10 - 20
// is negative and is refused with kFailed.
TEST_F(CRCFileTest, SeekWithARegionByEveryOrigin) {
    struct Case {
        const char* name;
        std::int64_t startAt;  // position before the region opens
        std::int64_t offset;
        platform::SeekOrigin origin;
        std::uint64_t result;
        std::size_t foldedTo;  // the region covers startAt .. foldedTo
    };
    const Case cases[] = {
        {"from the start", 10, 1500, platform::SeekOrigin::Begin, 1500, 1500},
        {"from the current position", 10, 1500, platform::SeekOrigin::Current, 1510, 1510},
        {"from the end", 10, -500, platform::SeekOrigin::End, 2000, 2000},
        {"past the end stops at the end", 10, 3000, platform::SeekOrigin::Begin, 2500, 2500},
        {"backwards folds nothing", 10, 5, platform::SeekOrigin::Begin, 5, 10},
        {"to the region's own start", 10, 0, platform::SeekOrigin::Current, 10, 10},
        {"before the start is refused", 10, -20, platform::SeekOrigin::Current, kFailed, 10},
    };
    const std::string bytes = Pattern(2500);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CrcFile file;
        OpenWith(file, bytes);
        ASSERT_EQ(file.Seek(c.startAt, platform::SeekOrigin::Begin),
                  static_cast<std::uint64_t>(c.startAt));
        file.BeginCRC(CrcFile::kNoLimit);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(file.EndCRC(), CRCOf(bytes.substr(c.startAt, c.foldedTo - c.startAt)));
    }
}

// After abcdef the region ends at 6. The write at 4 covers 4 to 7, where e and f are already
// folded and only Z and W at 6 and 7 are new, while the file holds abcdXYZW.
TEST_F(CRCFileTest, WritesFoldOnlyBytesBeyondTheRegion) {
    CrcFile file;
    OpenWith(file, "");
    file.BeginCRC(CrcFile::kNoLimit);
    EXPECT_TRUE(file.Write("abc", 3));
    EXPECT_TRUE(file.Write("def", 3));
    // Overwriting folded bytes does not fold them again; writing on past the end does.
    ASSERT_EQ(file.Seek(4, platform::SeekOrigin::Begin), 4u);
    EXPECT_TRUE(file.Write("XYZW", 4));
    EXPECT_EQ(file.EndCRC(), CRCOf("abcdefZW"));
    file.Close();
    EXPECT_EQ(ReadBytes(path_), "abcdXYZW");
}

// The file takes all six bytes and Write succeeds, but only abcd fold, and reaching the limit of 4
// closes the region.
TEST_F(CRCFileTest, WriteStopsFoldingAtTheLimit) {
    CrcFile file;
    OpenWith(file, "");
    file.BeginCRC(4);
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_FALSE(file.IsRegionOpen());
    EXPECT_EQ(file.EndCRC(), CRCOf("abcd"));
}

// Only the 5 bytes actually returned fold; the read at the end returns 0 and adds nothing.
TEST_F(CRCFileTest, ReadFoldsOnlyWhatWasRead) {
    CrcFile file;
    OpenWith(file, "short");
    file.BeginCRC(CrcFile::kNoLimit);
    char buffer[64];
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 5u);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.EndCRC(), CRCOf("short"));
}

// A write that fails after part of its bytes reached the file leaves the position
// beyond the region's end. The region never reads outside a transfer's own bytes:
// reading back over the unfolded bytes folds them in order; anything that would skip
// them closes the region with what it had folded.
TEST_F(CRCFileTest, AfterAHalfDoneWriteNothingOutsideTheTransferIsFolded) {
    // Each case starts with a region over 0123 at 0 to 3, the gap abc at 4 to 6 written but not
    // folded, and the position at 7.
    enum class Next { ReadBack, ReadOn, WriteOn, SeekBetween, SeekBeyond };
    struct Case {
        const char* name;
        Next next;
        bool openAfter;
        std::string crcOf;  // what the region covers afterwards
        std::uint64_t positionAfter;
    };
    // Reading 16 bytes from 0 passes 0 to 3, already folded, then folds 4 to 15 in order: abc and
    // nine Z. Reading 4 from 7 ends at 11 and writing two ends at 9; these, and seeks to 5 or 10,
    // would leave the gap unfolded, so each closes with 0123.
    const Case cases[] = {
        {"reading back over the gap folds it in order", Next::ReadBack, true,
         "0123abc" + std::string(9, 'Z'), 16},
        {"reading on from beyond closes", Next::ReadOn, false, "0123", 11},
        {"writing on from beyond closes", Next::WriteOn, false, "0123", 9},
        {"seeking between the end and the position closes", Next::SeekBetween, false, "0123", 5},
        {"seeking beyond the position closes", Next::SeekBeyond, false, "0123", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FaultGuard faults;
        CrcFile file;
        OpenWith(file, std::string(20, 'Z'));
        file.BeginCRC(CrcFile::kNoLimit);
        ASSERT_TRUE(file.Write("0123", 4));
        {
            // Three bytes reach the file, then the rest of the write fails.
            ShortWrites shortWrites(3);
            // Counted from this call, the second platform write fails, after the first carried
            // three bytes.
            platform::fault::FailCalls(platform::Call::Write, EIO, 2);
            ASSERT_FALSE(file.Write("abcdefgh", 8));
            platform::fault::Reset();
        }
        ASSERT_EQ(file.GetPosition(), 7u);
        ASSERT_TRUE(file.IsRegionOpen());
        char buffer[16] = {};
        switch (c.next) {
            case Next::ReadBack:
                ASSERT_EQ(file.Seek(0, platform::SeekOrigin::Begin), 0u);
                EXPECT_EQ(file.Read(buffer, sizeof buffer), 16u);
                break;
            case Next::ReadOn:
                EXPECT_EQ(file.Read(buffer, 4), 4u);
                break;
            case Next::WriteOn:
                EXPECT_TRUE(file.Write("xy", 2));
                break;
            case Next::SeekBetween:
                EXPECT_EQ(file.Seek(5, platform::SeekOrigin::Begin), 5u);
                break;
            case Next::SeekBeyond:
                EXPECT_EQ(file.Seek(10, platform::SeekOrigin::Begin), 10u);
                break;
        }
        EXPECT_EQ(file.IsRegionOpen(), c.openAfter);
        EXPECT_EQ(file.EndCRC(), CRCOf(c.crcOf));
        EXPECT_EQ(file.GetPosition(), c.positionAfter);
    }
}

// A write that fails before any byte reaches the file leaves the position at 2 and the region
// open, so ef folds straight after ab.
TEST_F(CRCFileTest, AFailedWriteThatWroteNothingKeepsTheRegion) {
    FaultGuard faults;
    CrcFile file;
    OpenWith(file, "");
    file.BeginCRC(CrcFile::kNoLimit);
    ASSERT_TRUE(file.Write("ab", 2));
    platform::fault::FailCalls(platform::Call::Write, EIO, 1);
    EXPECT_FALSE(file.Write("cd", 2));
    platform::fault::Reset();
    EXPECT_TRUE(file.IsRegionOpen());
    EXPECT_TRUE(file.Write("ef", 2));
    EXPECT_EQ(file.EndCRC(), CRCOf("abef"));
}

}  // namespace
