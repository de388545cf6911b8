/*
 * Exercises XeFile32, a file object opened by path with access, share, disposition and attribute
 * values, together with CopyFileData, which moves bytes between two XeFileBase objects. The
 * File32Test fixture gives each test a temporary folder and a data.bin path inside it, usually
 * filled with a repeating letter pattern so that contents can be checked by offset. The tests pin
 * down that a failed open or a Close leaves the object with no path, name or access, that
 * positions, lengths and transfer counts stay below 2 GiB, and that share modes keep other openers
 * out. MemoryFile, an in-memory XeFileBase, records the counts CopyFileData asks for and writes,
 * so block sizes, short sources and failed writes can be checked without touching the disk.
 */
#include "storage/File32.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "basics/Failure.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"

using namespace storage;
using namespace basics;

namespace fs = std::filesystem;

namespace {

// Read and write access together, which is also what GetAccess reports for files opened this way.
constexpr std::uint32_t kReadWrite = kGenericRead | kGenericWrite;
// The value Seek, GetSize and GetPosition return on failure; 0 cannot serve, since it is a valid
// size and position for an open file.
constexpr std::uint64_t kFailed = XeFile32::kFailed;

// Byte i is 'A' + i % 26, so every Pattern(k) is a prefix of any longer Pattern, and expected
// contents can be written as Pattern(k) or a substr of it.
std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>('A' + i % 26);
    }
    return bytes;
}

class File32Test : public ::testing::Test {
  protected:
    // A file of `size` pattern bytes, opened for reading and writing.
    void OpenPatternFile(XeFile32& file, std::size_t size) {
        // Opened without sharing, so nothing else can hold the file while a test runs.
        WriteBytes(path_, Pattern(size));
        ASSERT_TRUE(
            file.Open(ToU16(path_), kReadWrite, kShareNone, kOpenExisting, kAttributeNormal));
    }

    TempFolder temp_;
    // temp_ is declared before path_, so the folder already exists when path_ is built from it.
    fs::path path_ = temp_.Path() / "data.bin";
};

// The state every failed open and every Close must leave: not open, with an empty path and file
// name and an access of 0.
void ExpectClosed(const XeFile32& file) {
    EXPECT_FALSE(file.IsOpen());
    EXPECT_TRUE(file.GetPath().empty());
    EXPECT_TRUE(file.GetFileName().empty());
    EXPECT_EQ(file.GetAccess(), 0u);
}

TEST_F(File32Test, OpenFollowsDisposition) {
    struct Case {
        const char* name;
        bool exists;
        std::uint32_t disposition;
        bool opens;
    };
    // Only kCreateNew on a missing file and kOpenExisting on an existing one succeed; creating
    // over an existing file and opening a missing one both fail.
    const Case cases[] = {
        {"missing file, open existing", false, kOpenExisting, false},
        {"existing file, create new", true, kCreateNew, false},
        {"missing file, create new", false, kCreateNew, true},
        {"existing file, open existing", true, kOpenExisting, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case removes the file first, so it starts from the state it names and not from what
        // the previous case left behind.
        fs::remove(path_);
        if (c.exists) {
            WriteBytes(path_, "old");
        }
        XeFile32 file;
        EXPECT_EQ(file.Open(ToU16(path_), kReadWrite, kShareNone, c.disposition, kAttributeNormal),
                  c.opens);
        if (c.opens) {
            EXPECT_TRUE(file.IsOpen());
            EXPECT_EQ(file.GetPath(), ToU16(path_));
            EXPECT_EQ(file.GetFileName(), u"data.bin");
            EXPECT_EQ(file.GetAccess(), kReadWrite);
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

// The recorded path has its ".." and "." parts resolved against the current folder, and the file
// name is everything after the last separator, so "a.b.k" keeps both of its dots.
TEST_F(File32Test, RelativePathIsRecordedAbsoluteWithEveryDotOfItsName) {
    WriteBytes(temp_.Path() / "sub" / "a.b.k", "x");
    const fs::path before = fs::current_path();
    fs::current_path(temp_.Path());
    XeFile32 file;
    const bool opened =
        file.Open(u"sub/../sub/./a.b.k", kGenericRead, kShareRead, kOpenExisting, kAttributeNormal);
    // The current folder is restored before the assertion, so a failed open cannot leave later
    // tests running inside the temporary folder.
    fs::current_path(before);
    ASSERT_TRUE(opened);
    EXPECT_EQ(file.GetPath(), temp_.U16("sub/a.b.k"));
    EXPECT_EQ(file.GetFileName(), u"a.b.k");
}

// A second Open on the same object takes the new file's name and access, releasing the first
// file's handle and its exclusive hold.
TEST_F(File32Test, OpenOnAnOpenObjectReleasesTheOldFileFirst) {
    WriteBytes(temp_.Path() / "first", "1");
    WriteBytes(temp_.Path() / "second", "2");
    XeFile32 file;
    ASSERT_TRUE(
        file.Open(temp_.U16("first"), kReadWrite, kShareNone, kOpenExisting, kAttributeNormal));
    ASSERT_TRUE(
        file.Open(temp_.U16("second"), kGenericRead, kShareRead, kOpenExisting, kAttributeNormal));
    EXPECT_EQ(file.GetFileName(), u"second");
    EXPECT_EQ(file.GetAccess(), kGenericRead);
    // The exclusive hold on the first file went with its handle.
    XeFile32 other;
    EXPECT_TRUE(
        other.Open(temp_.U16("first"), kReadWrite, kShareNone, kOpenExisting, kAttributeNormal));
    // Reopening the same file without sharing works: the old handle is gone first.
    EXPECT_TRUE(
        other.Open(temp_.U16("first"), kReadWrite, kShareNone, kOpenExisting, kAttributeNormal));
}

TEST_F(File32Test, CloseTwiceDoesNothingTheSecondTime) {
    XeFile32 file;
    OpenPatternFile(file, 10);
    file.Close();
    ExpectClosed(file);
    file.Close();
    ExpectClosed(file);
    // Operations on a closed object fail instead of touching some other handle.
    char byte = 0;
    EXPECT_EQ(file.Read(&byte, 1), 0u);
    EXPECT_FALSE(file.Write("x", 1));
    // A closed object reports kFailed, not 0, for both its size and its position.
    EXPECT_EQ(file.GetSize(), kFailed);
    EXPECT_EQ(file.GetPosition(), kFailed);
    EXPECT_FALSE(file.Flush());
}

// Origins 0, 1 and 2 count from the start, the current position and the end; a refused seek
// returns kFailed and leaves the position where it was.
TEST_F(File32Test, SeekMovesOrRefusesAndKeepsThePosition) {
    struct Case {
        const char* name;
        std::int64_t offset;
        std::uint32_t origin;
        std::uint64_t result;
        std::uint64_t positionAfter;
    };
    // Positions up to 0x7FFFFFFF can be reached, even past the 200-byte end, but 2 GiB or more
    // cannot: 100 + 0x7FFFFFFF from the current position is refused. An offset of 0x100000010 has
    // 16 in its low 32 bits, and -0x100000000 + 8 has 8, so both must be refused rather than land
    // at 16 or 108.
    const Case cases[] = {
        {"back from the current position", -8, 1, 92, 92},
        {"before the start", -8, 0, kFailed, 100},
        {"before the start from the end", -201, 2, kFailed, 100},
        {"from the end", -10, 2, 190, 190},
        {"beyond the end", 50, 2, 250, 250},
        {"largest 32-bit position", 0x7FFFFFFF, 0, 0x7FFFFFFF, 0x7FFFFFFF},
        {"2 GiB", 0x80000000LL, 0, kFailed, 100},
        {"2 GiB from the current position", 0x7FFFFFFF, 1, kFailed, 100},
        {"offset with high bits is not cut to its low bits", 0x100000010LL, 0, kFailed, 100},
        {"large negative offset", -0x100000000LL + 8, 1, kFailed, 100},
        {"unknown origin", 5, 7, kFailed, 100},
    };
    XeFile32 file;
    OpenPatternFile(file, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts at position 100, so a refused seek shows up as a position still at 100.
        ASSERT_EQ(file.Seek(100, 0), 100u);
        EXPECT_EQ(file.Seek(c.offset, c.origin), c.result);
        EXPECT_EQ(file.GetPosition(), c.positionAfter);
    }
    // None of the seeks, not even the one past the end, changed the file's size.
    EXPECT_EQ(file.GetSize(), 200u);
}

// With 50 pattern bytes and the position at 30, cutting below 30 pulls the position back to the
// new end, while extending or cutting above it leaves it at 30.
TEST_F(File32Test, SetLengthCutsOrExtendsOnlyWhereTheLengthIsReached) {
    struct Case {
        const char* name;
        std::uint32_t access;
        std::uint64_t length;
        bool result;
        std::uint64_t sizeAfter;
        std::uint64_t positionAfter;
    };
    // Lengths of 2 GiB, or with high bits set like 0x100000010, fail and leave the size at 50 and
    // the position at 30. On a file opened only for reading the call fails, yet the position ends
    // at the asked length, 10.
    const Case cases[] = {
        {"empty", kReadWrite, 0, true, 0, 0},
        {"extend", kReadWrite, 80, true, 80, 30},
        {"cut after the position", kReadWrite, 40, true, 40, 30},
        {"cut before the position", kReadWrite, 20, true, 20, 20},
        {"same length", kReadWrite, 50, true, 50, 30},
        {"2 GiB cannot be reached", kReadWrite, 0x80000000ull, false, 50, 30},
        {"high bits are not cut off", kReadWrite, 0x100000010ull, false, 50, 30},
        {"file opened for reading", kGenericRead, 10, false, 50, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path_, Pattern(50));
        XeFile32 file;
        ASSERT_TRUE(file.Open(ToU16(path_), c.access, kShareNone, kOpenExisting, kAttributeNormal));
        ASSERT_EQ(file.Seek(30, 0), 30u);
        EXPECT_EQ(file.SetLength(c.length), c.result);
        EXPECT_EQ(file.GetSize(), c.sizeAfter);
        EXPECT_EQ(file.GetPosition(), c.positionAfter);
        file.Close();
        const std::string bytes = ReadBytes(path_);
        // A cut keeps a prefix of the pattern; an extension adds zero bytes, so 80 becomes 50
        // pattern bytes followed by 30 zeros.
        const std::string expected = c.sizeAfter <= 50
                                         ? Pattern(c.sizeAfter)
                                         : Pattern(50) + std::string(c.sizeAfter - 50, '\0');
        EXPECT_EQ(bytes, expected);
    }
}

// Read returns the number of bytes it actually moved, and Write returns whether the whole count
// was written.
TEST_F(File32Test, ReadAndWriteReportWhatWasTransferred) {
    XeFile32 file;
    OpenPatternFile(file, 50);
    char buffer[64] = {};
    EXPECT_EQ(file.Read(buffer, 20), 20u);
    EXPECT_EQ(std::string(buffer, 20), Pattern(20));
    // A count beyond 32 bits is taken by its low half: a short read, never more.
    EXPECT_EQ(file.Read(buffer, 0x100000005ull), 5u);
    EXPECT_EQ(std::string(buffer, 5), Pattern(50).substr(20, 5));
    EXPECT_EQ(file.Read(buffer, 25), 25u);
    EXPECT_EQ(std::string(buffer, 25), Pattern(50).substr(25));
    // After 20 + 5 + 25 bytes the position is at the 50-byte end, so a read returns 0.
    EXPECT_EQ(file.Read(buffer, 10), 0u) << "at the end of the file";
    // A write of zero bytes still counts as success.
    EXPECT_TRUE(file.Write("", 0));
    EXPECT_TRUE(file.Write("tail", 4));
    // A count the platform cannot take whole writes nothing.
    EXPECT_FALSE(file.Write("more", 0x100000004ull));
    EXPECT_FALSE(file.Write("more", 0x100000000ull));
    // The size is 50 plus the four bytes of "tail", so neither refused write added anything.
    EXPECT_EQ(file.GetSize(), 54u);
    EXPECT_EQ(file.GetPosition(), 54u);
    EXPECT_TRUE(file.Flush());
    file.Close();
    EXPECT_EQ(ReadBytes(path_), Pattern(50) + "tail");
}

TEST_F(File32Test, WriteToAFileOpenedForReadingFails) {
    WriteBytes(path_, "abc");
    XeFile32 file;
    ASSERT_TRUE(file.Open(ToU16(path_), kGenericRead, kShareRead, kOpenExisting, kAttributeNormal));
    EXPECT_FALSE(file.Write("x", 1));
    file.Close();
    EXPECT_EQ(ReadBytes(path_), "abc");
}

// A null pointer means that time is not asked for; asking for none of the three still succeeds.
TEST_F(File32Test, FileTimes) {
    XeFile32 file;
    OpenPatternFile(file, 5);
    EXPECT_TRUE(file.GetFileTimes(nullptr, nullptr, nullptr));
    std::uint64_t creation = 0;
    std::uint64_t lastAccess = 0;
    std::uint64_t lastWrite = 0;
    ASSERT_TRUE(file.GetFileTimes(&creation, &lastAccess, &lastWrite));
    // 100-nanosecond intervals since 1601: now, give or take a day.
    const auto sinceUnix = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch())
                               .count();
    // The current time in the same units: a fixed offset plus the Unix seconds times 10,000,000
    // intervals per second.
    const std::uint64_t now =
        116444736000000000ull + static_cast<std::uint64_t>(sinceUnix) * 10000000ull;
    const std::uint64_t day = 86400ull * 10000000ull;
    for (const std::uint64_t time : {creation, lastAccess, lastWrite}) {
        EXPECT_GT(time, now - day);
        EXPECT_LT(time, now + day);
    }
    file.Close();
    std::uint64_t untouched = 7;
    // On a closed file GetFileTimes fails and writes nothing, so the 7 remains.
    EXPECT_FALSE(file.GetFileTimes(&untouched, nullptr, nullptr));
    EXPECT_EQ(untouched, 7u);
}

// The one-argument constructor opens for reading only; when the open fails it throws an internal
// Failure for message 256, whose report names File32 and 108 as its site.
TEST_F(File32Test, OpeningConstructor) {
    ScopedTestMessages messages({{256, u"internal error %hs(%d)"}});
    WriteBytes(path_, "abc");
    const XeFile32 file(ToU16(path_));
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(file.GetAccess(), kGenericRead);
    try {
        const XeFile32 missing(temp_.U16("missing"));
        ADD_FAILURE() << "a missing file was opened";
    } catch (const Failure& error) {
        EXPECT_EQ(error.Message(), 256);
        EXPECT_EQ(error.Report(), u"internal error File32(108)");
    }
}

// The second open succeeds only when both sides share reading; an exclusive hold on either side
// keeps the other out.
TEST_F(File32Test, ShareModesKeepOtherOpenersOut) {
    struct Case {
        const char* name;
        std::uint32_t firstShare;
        std::uint32_t secondShare;
        bool secondOpens;
    };
    const Case cases[] = {
        {"exclusive, then exclusive", kShareNone, kShareNone, false},
        {"exclusive, then shared", kShareNone, kShareRead, false},
        {"shared, then exclusive", kShareRead, kShareNone, false},
        {"shared, then shared", kShareRead, kShareRead, true},
    };
    WriteBytes(path_, "abc");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XeFile32 first;
        ASSERT_TRUE(
            first.Open(ToU16(path_), kGenericRead, c.firstShare, kOpenExisting, kAttributeNormal));
        XeFile32 second;
        EXPECT_EQ(
            second.Open(ToU16(path_), kGenericRead, c.secondShare, kOpenExisting, kAttributeNormal),
            c.secondOpens);
        // Close must be harmless on an object whose open failed, and closing first frees the file
        // for the reopen below.
        second.Close();
        first.Close();
        // Once the holder lets go, the file is free again.
        EXPECT_TRUE(second.Open(ToU16(path_), kGenericRead, c.secondShare, kOpenExisting,
                                kAttributeNormal));
    }
}

// Share value 3 and dispositions 2 and 0 are each refused outright; the object stays closed and
// the file keeps "abc".
TEST_F(File32Test, ValuesNoCallerPassesFailTheOpen) {
    WriteBytes(path_, "abc");
    struct Case {
        const char* name;
        std::uint32_t share;
        std::uint32_t disposition;
    };
    const Case cases[] = {
        {"others may read and write", 3, kOpenExisting},
        {"create always", kShareNone, 2},
        {"no disposition", kShareNone, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XeFile32 file;
        EXPECT_FALSE(file.Open(ToU16(path_), kReadWrite, c.share, c.disposition, kAttributeNormal));
        ExpectClosed(file);
    }
    EXPECT_EQ(ReadBytes(path_), "abc");
}

// kUpdateExclusive opens for reading and writing without sharing, and kReadShared opens for
// reading while others may read too.
TEST_F(File32Test, NamedModesOpenAsTheirValuesDo) {
    WriteBytes(path_, "abc");
    XeFile32 file;
    ASSERT_TRUE(file.Open(ToU16(path_), platform::kUpdateExclusive));
    EXPECT_EQ(file.GetAccess(), kReadWrite);
    XeFile32 other;
    EXPECT_FALSE(other.Open(ToU16(path_), platform::kReadShared)) << "held without sharing";
    file.Close();
    ASSERT_TRUE(other.Open(ToU16(path_), platform::kReadShared));
    EXPECT_EQ(other.GetAccess(), kGenericRead);
    EXPECT_FALSE(other.Write("x", 1)) << "opened for reading only";
}

// A folder opens only with kBackupSemantics, and held that way without sharing it keeps a second
// holder out, which lets it serve as a lock.
TEST_F(File32Test, FolderIsHeldOpenAsALock) {
    const fs::path folder = temp_.Path() / ".own";
    fs::create_directory(folder);
    XeFile32 lock;
    ASSERT_TRUE(lock.Open(ToU16(folder), kReadData, kShareNone, kOpenExisting, kBackupSemantics));
    XeFile32 other;
    EXPECT_FALSE(other.Open(ToU16(folder), kReadData, kShareNone, kOpenExisting, kBackupSemantics));
    // Without the folder flag a folder is not a file.
    lock.Close();
    EXPECT_FALSE(
        other.Open(ToU16(folder), kGenericRead, kShareRead, kOpenExisting, kAttributeNormal));
}

TEST_F(File32Test, ReadOnlyFileCannotBeOpenedForWriting) {
    WriteBytes(path_, "abc");
    SetReadOnly(path_, true);
    XeFile32 file;
    EXPECT_FALSE(file.Open(ToU16(path_), kReadWrite, kShareNone, kOpenExisting, kAttributeNormal));
    ExpectClosed(file);
    EXPECT_TRUE(file.Open(ToU16(path_), kGenericRead, kShareRead, kOpenExisting, kAttributeNormal));
}

// A file of 0x80000000 bytes is refused even for reading. At 0x7FFFFFFF bytes it opens, but a
// one-byte write at its end and a SetLength to 2 GiB both fail, leaving the position and the size
// on disk unchanged.
TEST_F(File32Test, FilesOf2GiBAreRefused) {
    std::ofstream(path_).close();
    fs::resize_file(path_, 0x80000000ull);  // sparse: no disk space is used
    XeFile32 file;
    EXPECT_FALSE(
        file.Open(ToU16(path_), kGenericRead, kShareRead, kOpenExisting, kAttributeNormal));

    // One byte less is the largest file that can be held; it cannot grow.
    fs::resize_file(path_, 0x7FFFFFFFull);
    ASSERT_TRUE(file.Open(ToU16(path_), kReadWrite, kShareNone, kOpenExisting, kAttributeNormal));
    EXPECT_EQ(file.GetSize(), 0x7FFFFFFFu);
    EXPECT_EQ(file.Seek(0, 2), 0x7FFFFFFFu);
    EXPECT_FALSE(file.Write("x", 1));
    EXPECT_FALSE(file.SetLength(0x80000000ull));
    EXPECT_EQ(file.GetPosition(), 0x7FFFFFFFu);
    file.Close();
    EXPECT_EQ(fs::file_size(path_), 0x7FFFFFFFull);
}

// A file in memory that records the counts asked of it, standing in for the source
// and destination that CopyFileData is given.
class MemoryFile : public XeFileBase {
  public:
    explicit MemoryFile(std::string bytes = {}) : bytes_(std::move(bytes)) {}

    // Each count passed to Read, in order, including the last one even when it got nothing.
    std::vector<std::uint64_t> readsAsked;
    // Each count passed to Write, including the one made to fail.
    std::vector<std::uint64_t> writes;
    std::size_t failWriteNumber = 0;  // 1-based; 0: every write succeeds
    std::uint64_t overReport = 0;     // bytes a broken source claims beyond what it read

    const std::string& Bytes() const { return bytes_; }

    bool Open(const std::u16string&, std::uint32_t, std::uint32_t, std::uint32_t,
              std::uint32_t) override {
        return true;
    }
    void Close() override {}
    bool Flush() override { return true; }
    const std::u16string& GetPath() const override { return path_; }
    std::uint64_t GetPosition() override { return position_; }
    // The origin is ignored: offset is always taken from the start.
    std::uint64_t Seek(std::int64_t offset, std::uint32_t) override {
        position_ = static_cast<std::size_t>(offset);
        return position_;
    }
    std::uint64_t GetSize() override { return bytes_.size(); }
    bool SetLength(std::uint64_t) override { return false; }
    // Copies at most count bytes from the position and returns 0 when none came; otherwise it adds
    // overReport to the true count.
    std::uint64_t Read(void* buffer, std::uint64_t count) override {
        readsAsked.push_back(count);
        const std::size_t n = std::min<std::size_t>(count, bytes_.size() - position_);
        std::memcpy(buffer, bytes_.data() + position_, n);
        position_ += n;
        return n == 0 ? 0 : n + overReport;
    }
    bool Write(const void* buffer, std::uint64_t count) override {
        writes.push_back(count);
        // The failing write is recorded in writes first, and leaves both the bytes and the
        // position unchanged.
        if (writes.size() == failWriteNumber) {
            return false;
        }
        // replace overwrites from the position and lengthens the string when the write runs past
        // its end.
        bytes_.replace(position_, count, static_cast<const char*>(buffer), count);
        position_ += count;
        return true;
    }
    bool IsValid() const override { return true; }
    bool IsOpen() const override { return true; }
    std::uint32_t GetAccess() const override { return kReadWrite; }
    bool GetFileTimes(std::uint64_t*, std::uint64_t*, std::uint64_t*) override { return true; }

  private:
    std::string bytes_;
    std::size_t position_ = 0;
    std::u16string path_;
};

// With the default block of 1000, each read asks for the smaller of 1000 and what is left of
// count, every result is written, even 0, and the loop goes on only while a read returned a full
// block. With 2000 of 2000, two full blocks leave 0, so a third read of 0 is asked and a 0 write
// made; with 1200 of 2500 the second read returns 200, which ends the copy at 1200.
TEST(CopyFileDataTest, CopiesInBlocksOf1000) {
    using Counts = std::vector<std::uint64_t>;
    struct Case {
        const char* name;
        std::size_t available;
        std::uint64_t count;
        Counts readsAsked;
        Counts writes;
        std::uint64_t result;
    };
    const Case cases[] = {
        {"count and source agree", 2500, 2500, {1000, 1000, 500}, {1000, 1000, 500}, 2500},
        {"source longer than count", 5000, 2500, {1000, 1000, 500}, {1000, 1000, 500}, 2500},
        {"source shorter than count", 1200, 2500, {1000, 1000}, {1000, 200}, 1200},
        {"whole blocks: one empty read ends it",
         2000,
         2000,
         {1000, 1000, 0},
         {1000, 1000, 0},
         2000},
        {"nothing asked", 2500, 0, {0}, {0}, 0},
        {"empty source", 0, 300, {300}, {0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryFile source(Pattern(c.available));
        MemoryFile destination;
        EXPECT_EQ(CopyFileData(destination, source, c.count), c.result);
        EXPECT_EQ(source.readsAsked, c.readsAsked);
        EXPECT_EQ(destination.writes, c.writes);
        EXPECT_EQ(destination.Bytes(), Pattern(c.available).substr(0, c.result));
    }
}

// A given block size replaces 1000: 10000 bytes in blocks of 4096 take two full reads and a last
// read of 1808.
TEST(CopyFileDataTest, CopiesInTheBlocksItIsGiven) {
    MemoryFile source(Pattern(10000));
    MemoryFile destination;
    EXPECT_EQ(CopyFileData(destination, source, 10000, 4096), 10000u);
    EXPECT_EQ(source.readsAsked, (std::vector<std::uint64_t>{4096, 4096, 1808}));
    EXPECT_EQ(destination.Bytes(), Pattern(10000));
}

// The second write fails, so the copy stops without a third read and returns only the 1000 bytes
// of the first write.
TEST(CopyFileDataTest, StopsAtAFailedWriteAndCountsOnlyWhatArrived) {
    MemoryFile source(Pattern(3500));
    MemoryFile destination;
    destination.failWriteNumber = 2;
    EXPECT_EQ(CopyFileData(destination, source, 3500), 1000u);
    EXPECT_EQ(source.readsAsked, (std::vector<std::uint64_t>{1000, 1000}));
    EXPECT_EQ(destination.Bytes(), Pattern(1000));
}

// A claimed count is capped at what was asked: 1000 asked and 6000 claimed gives a 1000-byte
// write, and the 500-byte read, not being a full block, ends the copy.
TEST(CopyFileDataTest, ASourceClaimingMoreThanAskedCannotOverrunTheBlock) {
    MemoryFile source(Pattern(1500));
    source.overReport = 5000;
    MemoryFile destination;
    EXPECT_EQ(CopyFileData(destination, source, 1500), 1500u);
    EXPECT_EQ(destination.writes, (std::vector<std::uint64_t>{1000, 500}));
}

// CopyFileData starts at each file's current position and advances both by the copied count: the
// source from 100 to 2500 and the target from 50 to 2450, overwriting the target's last 50 dashes
// and growing it.
TEST_F(File32Test, CopyFileDataBetweenFilesFromTheirPositions) {
    WriteBytes(temp_.Path() / "source", Pattern(2600));
    WriteBytes(temp_.Path() / "target", std::string(100, '-'));
    XeFile32 source;
    XeFile32 target;
    ASSERT_TRUE(source.Open(temp_.U16("source"), kGenericRead, kShareRead, kOpenExisting,
                            kAttributeNormal));
    ASSERT_TRUE(
        target.Open(temp_.U16("target"), kReadWrite, kShareNone, kOpenExisting, kAttributeNormal));
    ASSERT_EQ(source.Seek(100, 0), 100u);
    ASSERT_EQ(target.Seek(50, 0), 50u);
    EXPECT_EQ(CopyFileData(target, source, 2400), 2400u);
    EXPECT_EQ(source.GetPosition(), 2500u);
    EXPECT_EQ(target.GetPosition(), 2450u);
    target.Close();
    EXPECT_EQ(ReadBytes(temp_.Path() / "target"),
              std::string(50, '-') + Pattern(2600).substr(100, 2400));
}

}  // namespace
