// The file interface on the disk: opens in the platform's modes, positions and sizes of a
// 32-bit file, reads and writes, share modes as locks, and the copy between two files.
#include "storage/File.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "basics/Failure.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"

using namespace storage;
using namespace basics;
using platform::SeekOrigin;

namespace fs = std::filesystem;

namespace {

// Value that GetSize, GetPosition and Seek return on failure; the cases compare against it rather
// than against a literal.
constexpr std::uint64_t kFailed = File::kFailed;

// Cycles through the 26 capital letters, so every slice shows its offset modulo 26; e.g.
// Pattern(28) is A to Z followed by AB. It fills files and also builds the expected contents.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('A' + i % 26);
    }
    return bytes;
}

// Each test gets its own temporary folder. path_ is initialized from temp_, which only works
// because temp_ is declared first; swapping the two members would read an unconstructed folder.
class FileTest : public ::testing::Test {
  protected:
    // A file of `size` pattern bytes, opened for reading and writing.
    void OpenPatternFile(File& file, std::size_t size) {
        WriteBytes(path_, Pattern(size));
        // ASSERT_TRUE here returns only from this helper, so a test that calls it keeps running
        // with a closed file after a failed open.
        ASSERT_TRUE(file.Open(ToU16(path_), platform::kUpdateExclusive));
    }

    TempFolder temp_;
    fs::path path_ = temp_.Path() / "data.bin";
};

// Both a failed Open and a Close must leave this state: no handle and an empty recorded path.
void ExpectClosed(const File& file) {
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.GetPath().empty());
}

TEST_F(FileTest, OpenFollowsDisposition) {
    struct Case {
        const char* name;
        bool exists;
        platform::OpenMode mode;
        bool opens;
    };
    // kUpdateExclusive needs an existing file and kCreateExclusive a missing one; each mode is
    // tried with the file present and absent.
    const Case cases[] = {
        {"missing file, open existing", false, platform::kUpdateExclusive, false},
        {"existing file, create new", true, platform::kCreateExclusive, false},
        {"missing file, create new", false, platform::kCreateExclusive, true},
        {"existing file, open existing", true, platform::kUpdateExclusive, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // fs::remove returns false for a missing path instead of throwing, so every case starts
        // from no file, whatever the previous case left.
        fs::remove(path_);
        if (c.exists) {
            WriteBytes(path_, "old");
        }
        File file;
        EXPECT_EQ(file.Open(ToU16(path_), c.mode), c.opens);
        if (c.opens) {
            EXPECT_TRUE(file.IsOpen());
            EXPECT_EQ(file.GetPath(), ToU16(path_));
        } else {
            ExpectClosed(file);
        }
        // A failed create leaves the existing file as it was; a failed open makes nothing.
        EXPECT_EQ(fs::exists(path_), c.exists || c.opens);
        if (c.exists) {
            EXPECT_EQ(ReadBytes(path_), "old");
        }
    }
}

TEST_F(FileTest, RelativePathIsRecordedAbsolute) {
    WriteBytes(temp_.Path() / "sub" / "a.b.k", "x");
    const fs::path before = fs::current_path();
    fs::current_path(temp_.Path());
    File file;
    const bool opened = file.Open(ToU16(fs::path("sub/../sub/./a.b.k")), platform::kReadShared);
    // The working directory is restored before the ASSERT, so a failed open cannot leave later
    // tests running inside the temporary folder.
    fs::current_path(before);
    ASSERT_TRUE(opened);
    // The path given was relative and held '..' and '.', yet the recorded path is the absolute,
    // normalized one.
    EXPECT_EQ(file.GetPath(), temp_.U16("sub/a.b.k"));
}

TEST_F(FileTest, OpenOnAnOpenObjectReleasesTheOldFileFirst) {
    WriteBytes(temp_.Path() / "first", "1");
    WriteBytes(temp_.Path() / "second", "2");
    File file;
    ASSERT_TRUE(file.Open(temp_.U16("first"), platform::kUpdateExclusive));
    // The second open uses kReadShared, so the exclusive open of first that follows succeeds only
    // if the old handle was released, not merely shared.
    ASSERT_TRUE(file.Open(temp_.U16("second"), platform::kReadShared));
    EXPECT_EQ(file.GetPath(), temp_.U16("second"));
    // The exclusive hold on the first file went with its handle.
    File other;
    EXPECT_TRUE(other.Open(temp_.U16("first"), platform::kUpdateExclusive));
    // Reopening the same file without sharing works: the old handle is gone first.
    EXPECT_TRUE(other.Open(temp_.U16("first"), platform::kUpdateExclusive));
}

TEST_F(FileTest, CloseTwiceDoesNothingTheSecondTime) {
    File file;
    OpenPatternFile(file, 10);
    file.Close();
    ExpectClosed(file);
    // A second Close on a closed object must change nothing and must not fail.
    file.Close();
    ExpectClosed(file);
    // Operations on a closed object fail instead of touching some other handle.
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_EQ(file.GetSize(), kFailed);
    EXPECT_EQ(file.GetPosition(), kFailed);
    EXPECT_FALSE(file.Flush());
}

TEST_F(FileTest, SeekMovesOrRefusesAndKeepsThePosition) {
    struct Case {
        const char* name;
        std::int64_t offset;
        SeekOrigin origin;
        std::uint64_t result;
        std::uint64_t positionAfter;
    };
    // Every case starts at 100 in a 200-byte file. Current -8 gives 92, and End -10 gives 190. End
    // +50 gives 250, past the end. 0x7FFFFFFF is the largest position, and 100 + 0x7FFFFFFF passes
    // it. 0x100000010 cut to 32 bits would be 16, and -0x100000000+8 cut to 32 bits would be +8,
    // giving 108. Both must fail instead.
    const Case cases[] = {
        {"back from the current position", -8, SeekOrigin::Current, 92, 92},
        {"before the start", -8, SeekOrigin::Begin, kFailed, 100},
        {"before the start from the end", -201, SeekOrigin::End, kFailed, 100},
        {"from the end", -10, SeekOrigin::End, 190, 190},
        {"beyond the end", 50, SeekOrigin::End, 250, 250},
        {"largest 32-bit position", 0x7FFFFFFF, SeekOrigin::Begin, 0x7FFFFFFF, 0x7FFFFFFF},
        {"2 GiB", 0x80000000LL, SeekOrigin::Begin, kFailed, 100},
        {"2 GiB from the current position", 0x7FFFFFFF, SeekOrigin::Current, kFailed, 100},
        {"offset with high bits is not cut to its low bits", 0x100000010LL, SeekOrigin::Begin,
         kFailed, 100},
        {"large negative offset", -0x100000000LL + 8, SeekOrigin::Current, kFailed, 100},
    };
    File file;
    OpenPatternFile(file, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Seeking back to 100 before each case shows that a refused seek leaves the position at
        // 100 rather than at a partial or wrapped value.
        ASSERT_EQ(file.Seek(100, SeekOrigin::Begin), 100u);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(file.GetPosition(), c.positionAfter);
    }
    // Seeks past the end, to 250 or 0x7FFFFFFF, did not grow the file.
    EXPECT_EQ(file.GetSize(), 200u);
}

TEST_F(FileTest, SetLengthCutsOrExtendsOnlyWhereTheLengthIsReached) {
    struct Case {
        const char* name;
        platform::OpenMode mode;
        std::uint64_t length;
        bool result;
        std::uint64_t sizeAfter;
        std::uint64_t positionAfter;
    };
    const platform::OpenMode update = platform::kUpdateExclusive;
    // Each case starts from 50 bytes at position 30. In update mode the position moves only when
    // the new length falls below it: length 20 gives 20, while 40 and 80 keep 30. A length of 2
    // GiB, or one with bits above 32, fails and leaves size and position unchanged.
    const Case cases[] = {
        {"empty", update, 0, true, 0, 0},
        {"extend", update, 80, true, 80, 30},
        {"cut after the position", update, 40, true, 40, 30},
        {"cut before the position", update, 20, true, 20, 20},
        {"same length", update, 50, true, 50, 30},
        {"2 GiB cannot be reached", update, 0x80000000ull, false, 50, 30},
        {"high bits are not cut off", update, 0x100000010ull, false, 50, 30},
        {"file opened for reading", platform::kReadExclusive, 10, false, 50, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path_, Pattern(50));
        File file;
        ASSERT_TRUE(file.Open(ToU16(path_), c.mode));
        ASSERT_EQ(file.Seek(30, SeekOrigin::Begin), 30u);
        EXPECT_EQ(file.SetLength(c.length), c.result);
        EXPECT_EQ(file.GetSize(), c.sizeAfter);
        EXPECT_EQ(file.GetPosition(), c.positionAfter);
        file.Close();
        const std::string bytes = ReadBytes(path_);
        // An extension must be zero-filled: length 80 expects the 50 pattern bytes followed by 30
        // NULs, and a cut keeps the leading pattern bytes.
        const std::string expected = c.sizeAfter <= 50
                                         ? Pattern(c.sizeAfter)
                                         : Pattern(50) + std::string(c.sizeAfter - 50, '\0');
        EXPECT_EQ(bytes, expected);
    }
}

TEST_F(FileTest, ReadAndWriteReportWhatWasTransferred) {
    File file;
    OpenPatternFile(file, 50);
    char buffer[64] = {};
    EXPECT_EQ(file.Read(buffer, 20), 20u);
    EXPECT_EQ(std::string(buffer, 20), Pattern(20));
    // A count beyond 32 bits is taken by its low half: a short read, never more.
    EXPECT_EQ(file.Read(buffer, 0x100000005ull), 5u);
    EXPECT_EQ(std::string(buffer, 5), Pattern(50).substr(20, 5));
    EXPECT_EQ(file.Read(buffer, 25), 25u);
    EXPECT_EQ(std::string(buffer, 25), Pattern(50).substr(25));
    EXPECT_EQ(file.Read(buffer, 10), 0u) << "at the end of the file";
    EXPECT_TRUE(file.Write("", 0));
    // The position is 50 after the reads, so "tail" is appended and the size becomes 54.
    EXPECT_TRUE(file.Write("tail", 4));
    // A count the platform cannot take whole writes nothing.
    EXPECT_FALSE(file.Write("more", 0x100000004ull));
    // The low half of 0x100000000 is zero. Taken as that, it would be an empty write that
    // succeeds, so a false result shows that the full count is checked.
    EXPECT_FALSE(file.Write("more", 0x100000000ull));
    // The refused writes left both size and position at 54.
    EXPECT_EQ(file.GetSize(), 54u);
    EXPECT_EQ(file.GetPosition(), 54u);
    EXPECT_TRUE(file.Flush());
    file.Close();
    EXPECT_EQ(ReadBytes(path_), Pattern(50) + "tail");
}

TEST_F(FileTest, WriteToAFileOpenedForReadingFails) {
    WriteBytes(path_, "abc");
    File file;
    ASSERT_TRUE(file.Open(ToU16(path_), platform::kReadShared));
    EXPECT_FALSE(file.Write("x", 1));
    file.Close();
    // The refused write left the bytes on disk untouched.
    EXPECT_EQ(ReadBytes(path_), "abc");
}

TEST_F(FileTest, OpeningConstructor) {
    // Installs message 256 with a format for this test, so the Failure's report can be compared as
    // text.
    ScopedTestMessages messages({{256, u"internal error %hs(%d)"}});
    WriteBytes(path_, "abc");
    // This constructor opens for reading in a shared mode, as the refused write and the second
    // reader's open show.
    File file(TheDisk(), ToU16(path_));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_FALSE(file.Write("x", 1)) << "opened for reading";
    File other;
    EXPECT_TRUE(other.Open(ToU16(path_), platform::kReadShared)) << "others may read";
    try {
        // A missing file is reported by throwing a Failure, not by leaving a closed object;
        // reaching ADD_FAILURE means nothing was thrown.
        const File missing(TheDisk(), temp_.U16("missing"));
        ADD_FAILURE() << "a missing file was opened";
    } catch (const Failure& error) {
        EXPECT_EQ(error.Message(), 256u);
        // The report is the installed format with its %hs and %d filled in from the Failure.
        EXPECT_EQ(error.Report(), u"internal error File32(108)");
    }
}

TEST_F(FileTest, ShareModesKeepOtherOpenersOut) {
    struct Case {
        const char* name;
        platform::OpenMode first;
        platform::OpenMode second;
        bool secondOpens;
    };
    // Only two shared opens can coexist; an exclusive mode on either side keeps the second opener
    // out.
    const Case cases[] = {
        {"exclusive, then exclusive", platform::kReadExclusive, platform::kReadExclusive, false},
        {"exclusive, then shared", platform::kReadExclusive, platform::kReadShared, false},
        {"shared, then exclusive", platform::kReadShared, platform::kReadExclusive, false},
        {"shared, then shared", platform::kReadShared, platform::kReadShared, true},
    };
    WriteBytes(path_, "abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        File first;
        ASSERT_TRUE(first.Open(ToU16(path_), c.first));
        File second;
        EXPECT_EQ(second.Open(ToU16(path_), c.second), c.secondOpens);
        // second.Close also runs after a refused Open, so Close on a never-opened object must be
        // harmless.
        second.Close();
        first.Close();
        // Once the holder lets go, the file is free again.
        EXPECT_TRUE(second.Open(ToU16(path_), c.second));
    }
}

TEST_F(FileTest, FolderIsHeldOpenAsALock) {
    const fs::path folder = temp_.Path() / ".own";
    fs::create_directory(folder);
    File lock;
    ASSERT_TRUE(lock.Open(ToU16(folder), platform::kHoldFolder));
    File other;
    EXPECT_FALSE(other.Open(ToU16(folder), platform::kHoldFolder));
    // Without asking for a folder, a folder is not a file.
    lock.Close();
    EXPECT_FALSE(other.Open(ToU16(folder), platform::kReadShared));
}

TEST_F(FileTest, ReadOnlyFileCannotBeOpenedForWriting) {
    WriteBytes(path_, "abc");
    SetReadOnly(path_, true);
    File file;
    EXPECT_FALSE(file.Open(ToU16(path_), platform::kUpdateExclusive));
    ExpectClosed(file);
    // The read-only attribute refuses only the writing mode; a shared read still opens.
    EXPECT_TRUE(file.Open(ToU16(path_), platform::kReadShared));
}

TEST_F(FileTest, FilesOf2GiBAreRefused) {
    // Creates an empty file; resize_file then sets its length without writing data.
    std::ofstream(path_).close();
    fs::resize_file(path_, 0x80000000ull);  // sparse: no disk space is used
    File file;
    EXPECT_FALSE(file.Open(ToU16(path_), platform::kReadShared));

    // One byte less is the largest file that can be held; it cannot grow.
    fs::resize_file(path_, 0x7FFFFFFFull);
    // The same object is reused; the refused open left it closed.
    ASSERT_TRUE(file.Open(ToU16(path_), platform::kUpdateExclusive));
    EXPECT_EQ(file.GetSize(), 0x7FFFFFFFu);
    EXPECT_EQ(file.Seek(0, SeekOrigin::End), 0x7FFFFFFFu);
    // At 0x7FFFFFFF, a one-byte write would reach 2 GiB, so it fails. SetLength to 2 GiB fails
    // too, and neither call moves the position.
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.SetLength(0x80000000ull));
    EXPECT_EQ(file.GetPosition(), 0x7FFFFFFFu);
    file.Close();
    // Checked after Close, the size on disk shows that the refused calls did not extend the file.
    EXPECT_EQ(fs::file_size(path_), 0x7FFFFFFFull);
}

class CopyFromTest : public FileTest {
  protected:
    // Copies `count` bytes from a source of `available` pattern bytes, from its position
    // 100, into a file of 100 dashes from its position 50; what arrived.
    std::uint64_t Copy(std::size_t available, std::uint64_t count, std::uint64_t block) {
        // The 100 leading dots keep the pattern starting at offset 100, so a copy that began
        // anywhere else would bring dots into the target.
        WriteBytes(temp_.Path() / "source", std::string(100, '.') + Pattern(available));
        WriteBytes(temp_.Path() / "target", std::string(100, '-'));
        File source;
        File target;
        EXPECT_TRUE(source.Open(temp_.U16("source"), platform::kReadShared));
        EXPECT_TRUE(target.Open(temp_.U16("target"), platform::kUpdateExclusive));
        EXPECT_EQ(source.Seek(100, SeekOrigin::Begin), 100u);
        EXPECT_EQ(target.Seek(50, SeekOrigin::Begin), 50u);
        // The copy starts at both current positions and moves at most block bytes per platform
        // call, which the fault test below relies on.
        const std::uint64_t copied = target.CopyFrom(source, count, block);
        // Both positions are read while the objects are open; the test expects each to have moved
        // by exactly the copied count.
        sourcePosition_ = source.GetPosition();
        targetPosition_ = target.GetPosition();
        return copied;
    }
    std::string Target() const { return ReadBytes(temp_.Path() / "target"); }

    std::uint64_t sourcePosition_ = 0;
    std::uint64_t targetPosition_ = 0;
};

TEST_F(CopyFromTest, CopiesFromThePositionsAsMuchAsTheSourceHas) {
    struct Case {
        const char* name;
        std::size_t available;
        std::uint64_t count;
        std::uint64_t block;
        std::uint64_t copied;
    };
    const Case cases[] = {
        {"count and source agree", 2500, 2500, 1000, 2500},
        {"source longer than count", 5000, 2500, 1000, 2500},
        {"source shorter than count", 1200, 2500, 1000, 1200},
        {"whole blocks", 2000, 2000, 1000, 2000},
        {"nothing asked", 2500, 0, 1000, 0},
        {"empty source", 0, 300, 1000, 0},
        {"one block", 10000, 10000, 1 << 20, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Copy(c.available, c.count, c.block), c.copied);
        EXPECT_EQ(sourcePosition_, 100 + c.copied);
        EXPECT_EQ(targetPosition_, 50 + c.copied);
        // 50 dashes, then the copied letters, then dashes back up to 100 if the copy ended before
        // the target's old end. E.g. 0 copied expects 100 dashes, and 1200 copied expects a
        // 1250-byte file of 50 dashes and 1200 letters.
        std::string expected = std::string(50, '-') + Pattern(c.available).substr(0, c.copied);
        if (expected.size() < 100) {
            expected += std::string(100 - expected.size(), '-');
        }
        EXPECT_EQ(Target(), expected);
    }
}

TEST_F(CopyFromTest, AFailedBlockEndsTheCopyAndIsNotCounted) {
    for (const platform::Call call : {platform::Call::Read, platform::Call::Write}) {
        SCOPED_TRACE(platform::CallName(call));
        FaultGuard guard;
        // The second block's call fails.
        platform::fault::FailCalls(call, EIO, 2);
        // With 1000-byte blocks, the first block arrives whole and the failing second block is not
        // counted, so the result is 1000, not a partial count.
        EXPECT_EQ(Copy(3500, 3500, 1000), 1000u);
        platform::fault::Reset();
        // Only the first block is checked; the test makes no claim about the target bytes after
        // it.
        EXPECT_EQ(Target().substr(50, 1000), Pattern(1000));
    }
}

}  // namespace
