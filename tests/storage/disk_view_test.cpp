// The view of the disk that a check works on answers every operation as the disk would
// after the same operations: each case is made on two copies of one tree, on the disk on
// one and on a view on the other, and the answers, the errors and the trees they leave
// (the view's as the view shows it) must be the same, while the second copy stays as it
// was. Then what only the view has: the contents it keeps as pieces, the bytes it forgets,
// whether anything changed.
#include "storage/DiskView.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "basics/Failure.h"
#include "disk_view_fixture.h"
#include "storage/Disk.h"
#include "storage/File.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

using storage::DiskView;
using storage::File;
using storage::FileSystem;
using storage::NameList;

// One case: a tree, and what is done on it through a file system; each step's answer is
// written into the trace.
struct ViewCase {
    // The name also becomes the test name once everything but letters and digits is stripped, so
    // names must stay distinct after stripping.
    const char* name;
    // Called on two fresh folders; it must build the same tree each time, or the comparison means
    // nothing.
    std::function<void(const fs::path&)> make;
    // Run once against the disk and once against a view, each on its own root; trace entries must
    // not depend on the root.
    std::function<void(FileSystem&, const fs::path&, std::vector<std::string>&)> act;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const ViewCase& c, std::ostream* out) {
    *out << c.name;
}

void MakeTree(const fs::path& root) {
    WriteBytes(root / "a.txt", "alpha");
    WriteBytes(root / "b.txt", "bravo bravo");
    WriteBytes(root / "ro.txt", "read only");
    // Marked read-only last, after its bytes are written.
    SetReadOnly(root / "ro.txt", true);
    WriteBytes(root / "sub" / "c.txt", "charlie");
    WriteBytes(root / "sub" / "deep" / "d.txt", "delta");
    fs::create_directories(root / "empty");
#ifndef _WIN32
    // The link's target is the absolute path of a.txt in the same root, so each copy's link points
    // into its own copy.
    fs::create_symlink(root / "a.txt", root / "link");
#endif
}

const ViewCase kCases[] = {
    {"deletions", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         // The list mixes a file, a missing name, a folder, a read-only file, a nested file, a
         // path through a file and a path through a missing folder. Each answer and error must
         // match the disk's.
         for (const char* path : {"a.txt", "missing", "sub", "ro.txt", "sub/deep/d.txt",
                                  "sub/deep/d.txt/x", "none/x"}) {
             trace.push_back(Answer(files.DeleteFile(At(root, path)), files));
         }
     }},
    {"moves", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         // Order matters: later moves of "b.txt" and "moved/deep" depend on whether earlier ones
         // succeeded. Because the traces are compared, both sides must agree on each outcome.
         const std::pair<const char*, const char*> moves[] = {
             {"a.txt", "a2.txt"},   {"b.txt", "sub/c.txt"}, {"b.txt", "none/b.txt"},
             {"sub", "sub/deep/x"}, {"sub", "moved"},       {"moved/deep", "deeper"},
             {"missing", "m2"},     {"ro.txt", "ro2.txt"},  {"b.txt", "sub/c.txt/x"},
         };
         for (const auto& [from, to] : moves) {
             trace.push_back(Answer(files.MoveFile(At(root, from), At(root, to)), files));
         }
     }},
    {"replacements", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         // Replacement targets include a folder, a read-only file, a missing source and a
         // not-yet-existing target. "fresh.txt" exists only if the replacement before it
         // succeeded.
         const std::pair<const char*, const char*> replaces[] = {
             {"a.txt", "b.txt"},
             {"b.txt", "sub"},
             {"b.txt", "ro.txt"},
             {"sub", "new"},
             {"missing", "b.txt"},
             {"b.txt", "fresh.txt"},
             {"fresh.txt", "sub/deep/d.txt"},
         };
         for (const auto& [from, to] : replaces) {
             trace.push_back(Answer(files.ReplaceFile(At(root, from), At(root, to)), files));
         }
     }},
    {"folders", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         // The second loop removes what the first made. It also tries a folder that is not empty,
         // a folder that starts empty, a file and a missing name.
         for (const char* path : {"made", "made/inner", "sub", "none/x", "a.txt/x"}) {
             trace.push_back(Answer(files.CreateFolder(At(root, path)), files));
         }
         for (const char* path : {"made/inner", "sub", "empty", "a.txt", "missing"}) {
             trace.push_back(Answer(files.RemoveFolder(At(root, path)), files));
         }
         // After this, "sub" is gone, so the SyncFolder that follows is asked about a missing
         // folder.
         trace.push_back(Answer(files.DeleteFolderTree(At(root, "sub")), files));
         trace.push_back(Answer(files.SyncFolder(At(root, "sub")), files));
         trace.push_back(Answer(files.SyncFolder(At(root, "made")), files));
     }},
    {"opens", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         // Every File is destroyed at the end of its loop turn, so no open carries into the next
         // one. Anything created here stays in the tree that Picture compares.
         const std::pair<const char*, platform::OpenMode> opens[] = {
             {"missing", platform::kReadShared},
             {"sub", platform::kReadShared},
             {"ro.txt", platform::kUpdateExclusive},
             {"ro.txt", platform::kReadExclusive},
             {"a.txt", platform::kCreateExclusive},
             {"none/new", platform::kCreateExclusive},
             {"a.txt/new", platform::kCreateExclusive},
             {"new", platform::kCreateExclusive},
             {"sub", platform::kHoldFolder},
             {"a.txt", platform::kUpdateExclusive},
         };
         for (const auto& [path, mode] : opens) {
             File file(files);
             OpenStep(file, root, path, mode, trace);
         }
#ifndef _WIN32
         // A name the system cannot take (half a pair of UTF-16 units, which Windows takes),
         // in a folder of the disk and in one the run made.
         trace.push_back(Answer(files.CreateFolder(At(root, "made")), files));
         // "sub" exists in the copied tree, while "made" exists only because this run created it
         // just before.
         for (const char* folder : {"sub", "made"}) {
             File odd(files);
             // A lone high surrogate is appended to the path as one UTF-16 unit.
             const std::u16string name = ToU16(root / folder / "odd") + u"\xD800";
             trace.push_back(Answer(odd.Open(name, platform::kCreateExclusive), files));
         }
#endif
     }},
    {"the run's own open files keep each other out", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         // held keeps a.txt open for update until the Close below. The shared open, the delete and
         // the move are all tried while it is held.
         File held(files);
         OpenStep(held, root, "a.txt", platform::kUpdateExclusive, trace);
         File second(files);
         OpenStep(second, root, "a.txt", platform::kReadShared, trace);
         trace.push_back(Answer(files.DeleteFile(At(root, "a.txt")), files));
         trace.push_back(Answer(files.MoveFile(At(root, "a.txt"), At(root, "z")), files));
         File reader(files);
         File other(files);
         // Both shared readers of b.txt stay open to the end of the case.
         OpenStep(reader, root, "b.txt", platform::kReadShared, trace);
         OpenStep(other, root, "b.txt", platform::kReadShared, trace);
         File lock(files);
         // The folder hold stays in force while the removal of that same folder is tried.
         OpenStep(lock, root, "empty", platform::kHoldFolder, trace);
         trace.push_back(Answer(files.RemoveFolder(At(root, "empty")), files));
         held.Close();
         // Tried again once held is closed; the other File objects are still in scope.
         trace.push_back(Answer(files.DeleteFile(At(root, "a.txt")), files));
     }},
    {"contents", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         File file(files);
         OpenStep(file, root, "b.txt", platform::kUpdateExclusive, trace);
         trace.push_back(std::to_string(file.Seek(3, platform::SeekOrigin::Begin)));
         trace.push_back(Answer(file.Write("XYZ", 3), files));
         // If each step succeeds: "bravo bravo" becomes "braXYZbravo" (11 bytes) and grows to 20.
         // The seek to -2 from the end lands at 18, and "END" makes the size 21. Then 30, and then
         // 8 bytes, "braXYZbr".
         trace.push_back(Answer(file.SetLength(20), files));
         trace.push_back(std::to_string(file.Seek(-2, platform::SeekOrigin::End)));
         trace.push_back(Answer(file.Write("END", 3), files));
         trace.push_back(std::to_string(file.GetSize()));
         trace.push_back(Answer(file.SetLength(30), files));
         trace.push_back(Answer(file.SetLength(8), files));
         char bytes[32] = {};
         trace.push_back(std::to_string(file.Seek(0, platform::SeekOrigin::Begin)));
         // Only the count that Read reports is kept, so stale zeros of the buffer never reach the
         // trace.
         trace.push_back(std::string(bytes, file.Read(bytes, sizeof bytes)));
         File reading(files);
         OpenStep(reading, root, "a.txt", platform::kReadShared, trace);
         // Write and SetLength go through a handle opened for shared reading; both sides must
         // refuse or accept alike.
         trace.push_back(Answer(reading.Write("no", 2), files));
         trace.push_back(Answer(reading.SetLength(1), files));
     }},
    {"a copy survives its source", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         File target(files);
         File source(files);
         OpenStep(target, root, "a.txt", platform::kUpdateExclusive, trace);
         OpenStep(source, root, "sub/c.txt", platform::kReadShared, trace);
         // The source starts at offset 2 of "charlie", so at most five bytes remain to copy. The
         // target starts at offset 3 of "alpha".
         trace.push_back(std::to_string(source.Seek(2, platform::SeekOrigin::Begin)));
         trace.push_back(std::to_string(target.Seek(3, platform::SeekOrigin::Begin)));
         trace.push_back(std::to_string(target.CopyFrom(source, 100, 2)));
         trace.push_back(std::to_string(target.GetPosition()));
         source.Close();
         target.Close();
         // Both files are closed first, so only the open holds of this case are out of the way
         // when the folder holding the source is deleted.
         trace.push_back(Answer(files.DeleteFolderTree(At(root, "sub")), files));
         // The copied bytes came from a file that is gone now; the copy keeps them.
         File again(files);
         OpenStep(again, root, "a.txt", platform::kReadShared, trace);
         char bytes[16] = {};
         // Whatever was copied must still read back after its source's folder is gone.
         trace.push_back(std::string(bytes, again.Read(bytes, sizeof bytes)));
     }},
    {"a new file moved with the folder that holds it", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         File made(files);
         // Created inside sub/deep, so the move of "sub" that follows carries a file the disk copy
         // did not start with.
         OpenStep(made, root, "sub/deep/new.txt", platform::kCreateExclusive, trace);
         trace.push_back(Answer(made.Write("newly made", 10), files));
         made.Close();
         trace.push_back(Answer(files.MoveFile(At(root, "sub"), At(root, "empty/sub")), files));
         trace.push_back(Answer(files.DeleteFile(At(root, "empty/sub/c.txt")), files));
         trace.push_back(
             Answer(files.MoveFile(At(root, "empty/sub/deep/new.txt"), At(root, "empty/sub/c.txt")),
                    files));
         trace.push_back(Answer(files.CreateFolder(At(root, "sub")), files));
         // Gives the file that replaced c.txt the mode of the read-only file. The access check and
         // the update open that follow depend on that mode.
         trace.push_back(
             Answer(files.CopyFileMode(At(root, "ro.txt"), At(root, "empty/sub/c.txt")), files));
         trace.push_back(Answer(files.CanReadAndWrite(At(root, "empty/sub/c.txt")), files));
         File readOnly(files);
         OpenStep(readOnly, root, "empty/sub/c.txt", platform::kUpdateExclusive, trace);
     }},
#ifndef _WIN32
    {"links are entries of their own", MakeTree,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         File file(files);
         // Open, folder removal, move, delete and a folder-write check are each tried on the link
         // itself.
         OpenStep(file, root, "link", platform::kReadShared, trace);
         trace.push_back(Answer(files.RemoveFolder(At(root, "link")), files));
         trace.push_back(Answer(files.MoveFile(At(root, "link"), At(root, "sub/link")), files));
         trace.push_back(Answer(files.DeleteFile(At(root, "sub/link")), files));
         trace.push_back(Answer(files.CanWriteToFolder(At(root, "link")), files));
     }},
#endif
};

class DiskViewTest : public ::testing::TestWithParam<ViewCase> {};

// Two equal trees are made. The disk run acts on one copy, and the view run acts on the other
// through the view. The traces and the pictures must match, the view's copy must be untouched, and
// every case must leave the view reporting a change.
TEST_P(DiskViewTest, AnswersAsTheDiskWould) {
    const ViewCase& c = GetParam();
    TempFolder disk;
    TempFolder viewed;
    c.make(disk.Path());
    c.make(viewed.Path());
    // Taken before anything runs, so the later comparison proves the view wrote nothing to its
    // folder.
    const TreeStamps before = StampTree(viewed.Path());

    std::vector<std::string> onDisk;
    // The disk run works on its own folder, so it cannot disturb the copy the view reads.
    c.act(storage::TheDisk(), disk.Path(), onDisk);
    DiskView view;
    std::vector<std::string> onView;
    c.act(view, viewed.Path(), onView);

    EXPECT_EQ(onView, onDisk);
    // The view is pictured through itself, so it shows the view's state rather than its untouched
    // folder.
    EXPECT_EQ(Picture(view, viewed.Path()), Picture(storage::TheDisk(), disk.Path()));
    EXPECT_EQ(StampTree(viewed.Path()), before) << "the view writes nothing";
    EXPECT_TRUE(view.Changed());
}

// For example, "a copy survives its source" becomes "acopysurvivesitssource".
INSTANTIATE_TEST_SUITE_P(Cases, DiskViewTest, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char c : std::string(info.param.name)) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    return name;
});

// The holder is opened outside the view. While it holds the file exclusively, the view's open,
// delete and move must fail, and failed attempts must leave Changed false.
TEST(DiskView, AnotherProgramsHoldIsFoundAndKeptWhileTheRunHoldsAFolder) {
    TempFolder folder;
    MakeTree(folder.Path());
    File holder;
    ASSERT_TRUE(holder.Open(folder.U16("a.txt"), platform::kReadExclusive));
    DiskView view;
    File file(view);
    EXPECT_FALSE(file.Open(folder.U16("a.txt"), platform::kReadShared));
    EXPECT_FALSE(view.DeleteFile(folder.U16("a.txt")));
    EXPECT_FALSE(view.MoveFile(folder.U16("a.txt"), folder.U16("z")));
    holder.Close();
    EXPECT_FALSE(view.Changed());

    // A folder the run holds in the view is held on the disk while the run holds it.
    File lock(view);
    ASSERT_TRUE(lock.Open(folder.U16("sub"), platform::kHoldFolder));
    // Opened outside the view; it is refused while the view's hold is open and accepted once that
    // hold is closed.
    File other;
    EXPECT_FALSE(other.Open(folder.U16("sub"), platform::kHoldFolder));
    lock.Close();
    EXPECT_TRUE(other.Open(folder.U16("sub"), platform::kHoldFolder));
}

// Reading, flushing, syncing and a write check leave Changed false; a single one-byte write makes
// it true.
TEST(DiskView, ReadingAloneChangesNothing) {
    TempFolder folder;
    MakeTree(folder.Path());
    DiskView view;
    File file(view);
    ASSERT_TRUE(file.Open(folder.U16("b.txt"), platform::kUpdateExclusive));
    char bytes[8] = {};
    // b.txt holds 11 bytes, so an 8-byte read is filled completely.
    EXPECT_EQ(file.Read(bytes, sizeof bytes), 8u);
    EXPECT_TRUE(file.Flush());
    EXPECT_TRUE(view.SyncFolder(folder.U16("sub")));
    EXPECT_TRUE(view.CanWriteToFolder(folder.U16("sub")));
    EXPECT_FALSE(view.Changed());
    EXPECT_TRUE(file.Write("x", 1));
    EXPECT_TRUE(view.Changed());
}

TEST(DiskView, AGigabyteCopiedFromAFileStaysAFewPieces) {
    TempFolder folder;
    // Sparse: the disk holds no bytes of it.
    const fs::path big = folder.Path() / "big";
    std::ofstream(big).close();
    // resize_file on an empty file makes 1 GiB (1 << 30 bytes) with no data written.
    fs::resize_file(big, std::uint64_t{1} << 30);
    WriteBytes(folder.Path() / "target", "");
    DiskView view;
    File source(view);
    File target(view);
    ASSERT_TRUE(source.Open(ToU16(big), platform::kReadExclusive));
    ASSERT_TRUE(target.Open(folder.U16("target"), platform::kUpdateExclusive));
    // 256 << 10 is 262144 bytes. The count returned must equal the whole source.
    EXPECT_EQ(target.CopyFrom(source, std::uint64_t{1} << 30, 256 << 10), std::uint64_t{1} << 30);
    EXPECT_EQ(target.GetSize(), std::uint64_t{1} << 30);
    // The buffer starts as ones, so reading zeros proves the read wrote into it.
    char bytes[4] = {1, 1, 1, 1};
    ASSERT_TRUE(storage::SeekTo(target, (std::uint64_t{1} << 30) - 4));
    EXPECT_EQ(target.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), std::string(4, '\0'));
    // The copy exists only in the view; the target file on the disk keeps a size of 0.
    EXPECT_EQ(fs::file_size(folder.Path() / "target"), 0u);
}

TEST(DiskView, BytesBeyondItsBudgetAreForgottenAndNeverGuessed) {
    // Installs message 256 so the report of the Failure is a known text: the format filled with a
    // name and a number.
    const ScopedTestMessages texts({{256, u"T256 %hs(%d)"}});
    TempFolder folder;
    DiskView view;
    File file(view);
    ASSERT_TRUE(file.Open(folder.U16("streamed"), platform::kCreateExclusive));
    const std::string block(1 << 20, 'b');
    // 24 blocks of 1 MiB, 24 << 20 bytes in all.
    for (int i = 0; i < 24; ++i) {
        ASSERT_TRUE(file.Write(block.data(), block.size()));
    }
    // The newest bytes are kept: they read back.
    char bytes[4] = {};
    // (24 << 20) - 4 = 25165820, the last four bytes written.
    ASSERT_TRUE(storage::SeekTo(file, (24 << 20) - 4));
    EXPECT_EQ(file.Read(bytes, 4), 4u);
    EXPECT_EQ(std::string(bytes, 4), "bbbb");
    // The oldest are gone: a read of them is refused.
    ASSERT_TRUE(storage::SeekTo(file, 0));
    // The read of offset 0 must throw rather than return any bytes.
    try {
        file.Read(bytes, 4);
        ADD_FAILURE() << "forgotten bytes were read";
    } catch (const basics::Failure& failure) {
        EXPECT_EQ(failure.Report(), u"T256 DiskView(1)");
    }
}

}  // namespace
