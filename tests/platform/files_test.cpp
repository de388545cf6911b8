// File services with the meaning the programs rely on: share modes as locks, the
// read-only attribute (also for root), 32-bit positions, renames that never replace.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "platform/files.h"
#include "platform/testing/child.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::Access;
using platform::kInvalidHandle;
using platform::SeekOrigin;
using platform::Share;

// Opens a file only if it already exists. The caller chooses access and share mode, so each test
// states which lock it asks for.
platform::Handle OpenExisting(const std::u16string& path, Access access, Share share) {
    return platform::OpenFile(path, {access, share, platform::Disposition::OpenExisting});
}

// Whether the entry is there as a plain, writable file or link, a read-only file, ...
std::optional<platform::EntryInfo> Entry(const std::u16string& path) {
    // Gives no value when the entry cannot be looked at. For a path that cannot be converted,
    // LastError is then EILSEQ, as the last test checks.
    return platform::GetEntryInfo(path);
}
// A missing entry and a folder both give false. Only an existing non-folder entry with the
// read-only flag set counts.
bool IsReadOnlyFile(const std::u16string& path) {
    const auto entry = Entry(path);
    return entry && !entry->isFolder && entry->isReadOnly;
}
// The same test with the flag clear. A link to a folder passes it, because the entry tested is the
// link itself.
bool IsWritableFile(const std::u16string& path) {
    const auto entry = Entry(path);
    return entry && !entry->isFolder && !entry->isReadOnly;
}

// Each test gets a fresh temporary folder holding a.bin with the ten bytes 0123456789. The size
// and position cases below count from these bytes.
class FilesTest : public ::testing::Test {
  protected:
    FilesTest() { WriteBytes(folder_.Path() / "a.bin", "0123456789"); }
    std::u16string A() const { return folder_.U16("a.bin"); }
    TempFolder folder_;
};

TEST_F(FilesTest, ShareModesExcludeOtherOpeners) {
    struct Case {
        const char* name;
        Share firstShare;
        Share secondShare;
        bool secondOpens;
    };
    // Two openers may hold the file together only when both share reading. Exclusive on either
    // side makes the second open fail.
    const Case cases[] = {
        {"exclusive then exclusive", Share::Exclusive, Share::Exclusive, false},
        {"exclusive then shared", Share::Exclusive, Share::Read, false},
        {"shared then exclusive", Share::Read, Share::Exclusive, false},
        {"shared then shared", Share::Read, Share::Read, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::Handle first = OpenExisting(A(), Access::Read, c.firstShare);
        ASSERT_NE(first, kInvalidHandle);
        const platform::Handle second = OpenExisting(A(), Access::Read, c.secondShare);
        EXPECT_EQ(second != kInvalidHandle, c.secondOpens);
        // A refused second open must report EBUSY. Both handles are closed before the next case,
        // so no lock carries over.
        if (second != kInvalidHandle) {
            platform::CloseFile(second);
        } else {
            EXPECT_EQ(platform::LastError(), EBUSY);
        }
        platform::CloseFile(first);
    }
    // Once closed, the file is free again.
    const platform::Handle again = OpenExisting(A(), Access::ReadWrite, Share::Exclusive);
    EXPECT_NE(again, kInvalidHandle);
    platform::CloseFile(again);
}

TEST_F(FilesTest, HeldEntriesCannotBeDeletedRenamedOrRemoved) {
    fs::create_directories(folder_.Path() / "lock");
    // The file is held exclusively and the folder with kHoldFolder. While either handle is open,
    // neither entry may be deleted, renamed or removed.
    const platform::Handle file = OpenExisting(A(), Access::Read, Share::Exclusive);
    const platform::Handle lock = platform::OpenFile(folder_.U16("lock"), platform::kHoldFolder);
    ASSERT_NE(file, kInvalidHandle);
    ASSERT_NE(lock, kInvalidHandle);
    EXPECT_FALSE(platform::DeleteFile(A()));
    EXPECT_FALSE(platform::MoveFile(A(), folder_.U16("b.bin")));
    EXPECT_FALSE(platform::RemoveFolder(folder_.U16("lock")));
    EXPECT_FALSE(platform::MoveFile(folder_.U16("lock"), folder_.U16("lock2")));
    platform::CloseFile(file);
    platform::CloseFile(lock);
    // Once both handles close, the same rename and removal succeed, so the earlier refusals came
    // from the holds alone.
    EXPECT_TRUE(platform::MoveFile(A(), folder_.U16("b.bin")));
    EXPECT_TRUE(platform::RemoveFolder(folder_.U16("lock")));
}

TEST_F(FilesTest, FolderOpensOnlyAsALockObject) {
    fs::create_directories(folder_.Path() / "f");
    // A folder opened with an access and share mode, like a file, is refused with EISDIR. The
    // held-entries test opens one with kHoldFolder instead.
    EXPECT_EQ(OpenExisting(folder_.U16("f"), Access::Read, Share::Read), kInvalidHandle);
    EXPECT_EQ(platform::LastError(), EISDIR);
}

TEST_F(FilesTest, ReadOnlyFileRefusesWritingAndDeletingEvenForRoot) {
    SetReadOnly(folder_.Path() / "a.bin", true);
    EXPECT_EQ(OpenExisting(A(), Access::ReadWrite, Share::Exclusive), kInvalidHandle);
    EXPECT_EQ(platform::LastError(), EACCES);
    EXPECT_FALSE(platform::DeleteFile(A()));
    EXPECT_FALSE(platform::CanReadAndWrite(A()));
    EXPECT_TRUE(IsReadOnlyFile(A()));
    const platform::Handle reading = OpenExisting(A(), Access::Read, Share::Read);
    EXPECT_NE(reading, kInvalidHandle);
    platform::CloseFile(reading);
    SetReadOnly(folder_.Path() / "a.bin", false);
    EXPECT_TRUE(platform::CanReadAndWrite(A()));
    EXPECT_TRUE(platform::DeleteFile(A()));
}

// Root may write whatever the mode says, so for root the mode is looked at first; for
// others one test of the kernel answers. Both give the same verdicts.
TEST_F(FilesTest, ReadAndWriteTestGivesTheSameVerdictToRootAndOthers) {
    struct Case {
        const char* name;
        fs::perms mode;
        bool granted;
    };
    const Case cases[] = {
        {"read and write for all", fs::perms::all & ~fs::perms::owner_exec, true},
        {"read-only", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
         false},
        {"no permission at all", fs::perms::none, false},
    };
    // The folder gets every permission so that reaching a.bin never decides the verdict. Only the
    // file's own mode does, for this process and for the unprivileged child alike.
    fs::permissions(folder_.Path(), fs::perms::all);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::permissions(folder_.Path() / "a.bin", c.mode);
        if (::testing::Test::HasFailure()) {
            return;
        }
        EXPECT_EQ(platform::CanReadAndWrite(A()), c.granted) << "this process";
        // The child's return value carries its verdict back: 1 for granted, 0 for refused.
        const int verdict = platform::testing::RunAsUnprivilegedChild(
            [&] { return platform::CanReadAndWrite(A()) ? 1 : 0; });
        EXPECT_EQ(verdict, c.granted ? 1 : 0) << "an unprivileged process";
    }
    // The relative link points to a.bin in the same folder. The last case left a.bin with no
    // permission at all, yet both processes still get true for the link.
    fs::create_symlink("a.bin", folder_.Path() / "link");
    EXPECT_TRUE(platform::CanReadAndWrite(folder_.U16("link"))) << "a link is never written";
    EXPECT_EQ(platform::testing::RunAsUnprivilegedChild(
                  [&] { return platform::CanReadAndWrite(folder_.U16("link")) ? 1 : 0; }),
              1);
}

TEST_F(FilesTest, CreateNewFailsForAnExistingFileAndLeavesIt) {
    // An existing name is refused with EEXIST, and its ten bytes stay as they were.
    EXPECT_EQ(platform::OpenFile(A(), platform::kCreateExclusive), kInvalidHandle);
    EXPECT_EQ(platform::LastError(), EEXIST);
    EXPECT_EQ(ReadBytes(folder_.Path() / "a.bin"), "0123456789");
}

TEST_F(FilesTest, PositionsStayInside32BitsAndNeverBeforeTheStart) {
    const platform::Handle file = OpenExisting(A(), Access::ReadWrite, Share::Exclusive);
    ASSERT_NE(file, kInvalidHandle);
    struct Case {
        std::int32_t distance;
        SeekOrigin origin;
        std::uint32_t result;
    };
    // Traced on the ten-byte file: 4 from the start gives 4, then 3 more gives 7, and 2 back from
    // the end gives 8. Going -9 or -1 from the start, or -11 from the end (10 - 11 = -1), would
    // land before the start and is refused. 0x7FFFFFFF is accepted, and one step past it is
    // refused.
    const Case cases[] = {
        {4, SeekOrigin::Begin, 4},
        {3, SeekOrigin::Current, 7},
        {-2, SeekOrigin::End, 8},
        {-9, SeekOrigin::Begin, platform::kInvalidPosition},
        {-1, SeekOrigin::Begin, platform::kInvalidPosition},
        {-11, SeekOrigin::End, platform::kInvalidPosition},
        {0x7FFFFFFF, SeekOrigin::Begin, 0x7FFFFFFF},
        {1, SeekOrigin::Current, platform::kInvalidPosition},
    };
    // Holds the last position a seek accepted. After every case, a seek of 0 from the current
    // position checks that a refused seek did not move it.
    std::uint32_t position = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.distance) + " from " +
                     std::to_string(static_cast<int>(c.origin)));
        const std::uint32_t result = platform::SetFilePointer(file, c.distance, c.origin);
        EXPECT_EQ(result, c.result);
        if (result != platform::kInvalidPosition) {
            position = result;
        }
        EXPECT_EQ(platform::SetFilePointer(file, 0, SeekOrigin::Current), position)
            << "a refusal keeps the position";
    }
    // At the last position below 2 GiB a write would pass the limit: refused, nothing written.
    std::uint32_t done = 0;
    // The position is still 0x7FFFFFFF, so two bytes would end past the limit. The write fails
    // with EFBIG, and the size stays 10 instead of growing to that far position.
    EXPECT_FALSE(platform::WriteFile(file, "xy", 2, done));
    EXPECT_EQ(platform::LastError(), EFBIG);
    EXPECT_EQ(platform::GetFileSize(file), 10u);
    platform::CloseFile(file);
}

TEST_F(FilesTest, FilesOf2GiBOrMoreAreRefused) {
    const fs::path big = folder_.Path() / "big.bin";
    WriteBytes(big, "");
    // 0x80000000 bytes is exactly 2 GiB. Even a shared read-only open of it fails with EFBIG.
    fs::resize_file(big, 0x80000000ull);  // sparse
    EXPECT_EQ(OpenExisting(folder_.U16("big.bin"), Access::Read, Share::Read), kInvalidHandle);
    EXPECT_EQ(platform::LastError(), EFBIG);
}

TEST_F(FilesTest, ReadWriteAndCutAtThePosition) {
    const platform::Handle file = OpenExisting(A(), Access::ReadWrite, Share::Exclusive);
    char buffer[16] = {};
    std::uint32_t done = 0;
    // Asking for 16 bytes gets all 10 and leaves the position at the end. The next read returns
    // true with 0 bytes, which is how end of file shows.
    ASSERT_TRUE(platform::ReadFile(file, buffer, 16, done));
    EXPECT_EQ(done, 10u);
    EXPECT_TRUE(platform::ReadFile(file, buffer, 4, done));
    EXPECT_EQ(done, 0u) << "end of file";
    // Traced: "ab" over bytes 4 and 5 gives 0123ab6789, with the position at 6. SetEndOfFile cuts
    // this to 0123ab. From position 8, SetEndOfFile grows the file to eight bytes by adding two
    // zero bytes.
    platform::SetFilePointer(file, 4, SeekOrigin::Begin);
    EXPECT_TRUE(platform::WriteFile(file, "ab", 2, done));
    EXPECT_TRUE(platform::SetEndOfFile(file));
    platform::SetFilePointer(file, 8, SeekOrigin::Begin);
    EXPECT_TRUE(platform::SetEndOfFile(file)) << "extends with zero bytes";
    platform::CloseFile(file);
    EXPECT_EQ(ReadBytes(folder_.Path() / "a.bin"), std::string("0123ab\0\0", 8));
}

TEST_F(FilesTest, RenameNeverReplaces) {
    WriteBytes(folder_.Path() / "b.bin", "b");
    // After the refusal both files keep their contents, so nothing of a.bin reaches b.bin.
    EXPECT_FALSE(platform::MoveFile(A(), folder_.U16("b.bin")));
    EXPECT_EQ(platform::LastError(), EEXIST);
    EXPECT_EQ(ReadBytes(folder_.Path() / "b.bin"), "b");
    EXPECT_EQ(ReadBytes(folder_.Path() / "a.bin"), "0123456789");
}

TEST_F(FilesTest, CopyKeepsModeOverwritesOnRequestAndCopiesLinksAsLinks) {
    SetReadOnly(folder_.Path() / "a.bin", true);
    // With true, an existing target is refused, as d.bin shows below. The copy of the read-only
    // source is itself read-only.
    EXPECT_TRUE(platform::CopyFile(A(), folder_.U16("c.bin"), true));
    EXPECT_EQ(ReadBytes(folder_.Path() / "c.bin"), "0123456789");
    EXPECT_TRUE(IsReadOnlyFile(folder_.U16("c.bin")));
    // Overwriting is asked for, but the copy fails because c.bin is read-only.
    EXPECT_FALSE(platform::CopyFile(A(), folder_.U16("c.bin"), false)) << "read-only target";

    WriteBytes(folder_.Path() / "d.bin", "old contents, longer");
    // d.bin exists, so the copy with true fails. With false it replaces the longer old contents
    // completely, leaving exactly the ten bytes.
    EXPECT_FALSE(platform::CopyFile(A(), folder_.U16("d.bin"), true));
    EXPECT_TRUE(platform::CopyFile(A(), folder_.U16("d.bin"), false));
    EXPECT_EQ(ReadBytes(folder_.Path() / "d.bin"), "0123456789");

    // The copy of a link to /etc is a new link with the same target, not a copy of the folder it
    // names.
    fs::create_directory_symlink("/etc", folder_.Path() / "link");
    EXPECT_TRUE(platform::CopyFile(folder_.U16("link"), folder_.U16("link2"), true));
    EXPECT_TRUE(fs::is_symlink(folder_.Path() / "link2"));
    EXPECT_EQ(fs::read_symlink(folder_.Path() / "link2"), "/etc");
}

TEST_F(FilesTest, CopyFromAHeldSourceFailsAndLeavesNoTarget) {
    const platform::Handle held = OpenExisting(A(), Access::Read, Share::Exclusive);
    // While the source is held exclusively, the copy fails and leaves no e.bin behind.
    EXPECT_FALSE(platform::CopyFile(A(), folder_.U16("e.bin"), true));
    EXPECT_FALSE(fs::exists(folder_.Path() / "e.bin"));
    platform::CloseFile(held);
}

TEST_F(FilesTest, LinksAreEntriesOfTheirOwn) {
    WriteBytes(folder_.Path() / "outside" / "x.txt", "keep");
    fs::create_directory_symlink(folder_.Path() / "outside", folder_.Path() / "link");
    fs::create_symlink(folder_.Path() / "outside" / "x.txt", folder_.Path() / "filelink");
    // The link to a folder counts as a writable non-folder, while the real folder is not a link.
    EXPECT_TRUE(IsWritableFile(folder_.U16("link"))) << "a link to a folder is no folder";
    EXPECT_TRUE(Entry(folder_.U16("link"))->isLink);
    EXPECT_FALSE(Entry(folder_.U16("outside"))->isLink);
    EXPECT_EQ(OpenExisting(folder_.U16("filelink"), Access::ReadWrite, Share::Exclusive),
              kInvalidHandle);
    // Removing the folder link as a folder fails. Deleting it as a file removes only the link, and
    // x.txt keeps its contents.
    EXPECT_FALSE(platform::RemoveFolder(folder_.U16("link")));
    EXPECT_TRUE(platform::DeleteFile(folder_.U16("link")));
    EXPECT_EQ(ReadBytes(folder_.Path() / "outside" / "x.txt"), "keep");
}

TEST_F(FilesTest, PathsThatCannotBeConvertedFailCleanly) {
    // A lone high surrogate cannot become a native name. Lookup, open and create all fail, and the
    // lookup sets EILSEQ.
    const std::u16string bad = folder_.U16() + u"/\xD800";
    EXPECT_FALSE(Entry(bad).has_value());
    EXPECT_EQ(platform::LastError(), EILSEQ);
    EXPECT_EQ(OpenExisting(bad, Access::Read, Share::Read), kInvalidHandle);
    EXPECT_FALSE(platform::CreateFolder(bad));
    // A name with an embedded NUL, which would cut the native name short, makes DeleteFile fail.
    EXPECT_FALSE(platform::DeleteFile(std::u16string(u"a\0b", 3)));
}

}  // namespace
