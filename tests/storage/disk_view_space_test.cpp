// The view of the disk keeps the room of the file system as the disk would: on a small
// file system filled up to a few blocks, each case is done through the view and then on
// the disk, and the answers (ENOSPC among them), the sizes and the trees must be the same.
// Made where a small file system can be mounted (root on Linux).
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "disk_view_fixture.h"
#include "platform/testing/small_file_system.h"
#include "storage/Disk.h"
#include "storage/DiskView.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

using storage::DiskView;
using storage::File;
using storage::FileSystem;

constexpr std::uint64_t kBlock = 4096;  // a page, the block of a memory file system

struct SpaceCase {
    const char* name;
    std::uint64_t blocksLeft;  // the room the file system has when the case begins
    std::function<void(FileSystem&, const fs::path&, std::vector<std::string>&)> act;
};

void PrintTo(const SpaceCase& c, std::ostream* out) {
    *out << c.name;
}

// "big" holds four blocks, the last of them in part; "small" one.
void MakeTree(const fs::path& root) {
    WriteBytes(root / "big", std::string(3 * kBlock + 100, 'b'));
    WriteBytes(root / "small", "small");
}

// Writes `count` bytes of `fill` at `at` and notes the answer and the size after it.
void WriteStep(File& file, std::uint64_t at, std::uint64_t count, char fill,
               std::vector<std::string>& trace) {
    trace.push_back(
        std::to_string(file.Seek(static_cast<std::int64_t>(at), platform::SeekOrigin::Begin)));
    const std::string bytes(count, fill);
    trace.push_back(Answer(file.Write(bytes.data(), bytes.size()), file.Files()));
    trace.push_back(std::to_string(file.GetPosition()) + " of " + std::to_string(file.GetSize()));
}

const SpaceCase kCases[] = {
    {"a write stops at the first block there is no room for", 2,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         File file(files);
         OpenStep(file, root, "new", platform::kCreateExclusive, trace);
         WriteStep(file, 100, 3 * kBlock, 'n', trace);
         WriteStep(file, 2 * kBlock, 1, 'm', trace);
         WriteStep(file, 0, 50, 'o', trace);  // in a block the file holds
         File big(files);
         OpenStep(big, root, "big", platform::kUpdateExclusive, trace);
         WriteStep(big, 2 * kBlock, kBlock + 200, 'B', trace);  // into the last block's rest
         WriteStep(big, 4 * kBlock - 10, 20, 'C', trace);
     }},
    {"deletions and replacements give their blocks back", 0,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         File file(files);
         OpenStep(file, root, "new", platform::kCreateExclusive, trace);
         WriteStep(file, 0, 1, 'n', trace);
         trace.push_back(Answer(files.DeleteFile(At(root, "small")), files));
         WriteStep(file, 0, kBlock + 1, 'n', trace);
         file.Close();
         trace.push_back(Answer(files.ReplaceFile(At(root, "new"), At(root, "big")), files));
         File replaced(files);
         OpenStep(replaced, root, "big", platform::kUpdateExclusive, trace);
         WriteStep(replaced, kBlock, 4 * kBlock, 'r', trace);
         WriteStep(replaced, 6 * kBlock, 1, 'r', trace);
     }},
    {"a file cut short gives back its whole blocks, and a grown one takes none", 1,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         File big(files);
         OpenStep(big, root, "big", platform::kUpdateExclusive, trace);
         trace.push_back(Answer(big.SetLength(kBlock + 1), files));
         trace.push_back(Answer(big.SetLength(64 * kBlock), files));
         WriteStep(big, 40 * kBlock, 10, 'h', trace);
         WriteStep(big, 30 * kBlock, 2 * kBlock, 'h', trace);
         WriteStep(big, 2 * kBlock, 2 * kBlock, 'h', trace);
         WriteStep(big, 20 * kBlock, 1, 'h', trace);
     }},
    {"a copy takes the room its bytes need", 3,
     [](FileSystem& files, const fs::path& root, std::vector<std::string>& trace) {
         File target(files);
         File source(files);
         OpenStep(target, root, "copy", platform::kCreateExclusive, trace);
         OpenStep(source, root, "big", platform::kReadShared, trace);
         trace.push_back(std::to_string(target.CopyFrom(source, 8 * kBlock, kBlock + 7)));
         trace.push_back(std::to_string(source.GetPosition()) + " " +
                         std::to_string(target.GetPosition()));
         trace.push_back(Answer(files.DeleteFile(At(root, "small")), files));
         trace.push_back(std::to_string(target.CopyFrom(source, 8 * kBlock, kBlock)));
     }},
};

class DiskViewSpaceTest : public ::testing::TestWithParam<SpaceCase> {};

TEST_P(DiskViewSpaceTest, TheViewRunsOutOfRoomWhereTheDiskDoes) {
    const SpaceCase& c = GetParam();
    TempFolder mount;
    const platform::testing::SmallFileSystem small(mount.Path().string(), 64 * kBlock);
    if (!small.Made()) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    const fs::path root = mount.Path() / "tree";
    fs::create_directories(root);
    MakeTree(root);
    // The rest is filled, but for the case's room.
    const std::uint64_t available = fs::space(mount.Path()).available;
    ASSERT_GE(available, c.blocksLeft * kBlock);
    WriteBytes(mount.Path() / "filler", std::string(available - c.blocksLeft * kBlock, 'f'));
    ASSERT_EQ(fs::space(mount.Path()).available, c.blocksLeft * kBlock);

    // The view first: it writes nothing, so that the disk then begins with the same room.
    std::vector<std::string> onView;
    TreeSnapshot viewed;
    {
        DiskView view;
        c.act(view, root, onView);
        viewed = Picture(view, root);
    }
    std::vector<std::string> onDisk;
    c.act(storage::TheDisk(), root, onDisk);

    EXPECT_EQ(onView, onDisk);
    EXPECT_EQ(viewed, Picture(storage::TheDisk(), root));
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskViewSpaceTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char c : std::string(info.param.name)) {
                                 if (std::isalnum(static_cast<unsigned char>(c))) {
                                     name += c;
                                 }
                             }
                             return name;
                         });

}  // namespace
