// Each operating-system call of a small key-file repair fails in turn. Whatever call
// fails, the repair either succeeds with every key file whole or reports the failure
// with a path, never changes a key file of 24 bytes, and a clean repair afterwards ends
// in the same key files as an uninterrupted one.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "basics/MessageNumbers.h"
#include "platform/testing/fault.h"
#include "recovery/IndexKey.h"
#include "recovery/KeyFileRepair.h"
#include "recovery_fixture.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;
using namespace recovery;

namespace {

namespace fs = std::filesystem;

const std::string kWholeKey = "a key file of 24 bytes..";

std::string IndexBytes(std::size_t size, std::uint32_t last) {
    std::string bytes(size, '\x5A');
    for (std::size_t i = 0; i < 4 && size >= 12; ++i) {
        bytes[size - 12 + i] = static_cast<char>(last >> (8 * i));
    }
    return bytes;
}

// A project with a key file to keep, one to rewrite, one to create and an orphan.
void MakeProject(const fs::path& project) {
    fs::remove_all(project);
    WriteBytes(project / "0.vhpt", "table");
    WriteBytes(project / "0.vhpi", IndexBytes(8, 0));
    WriteBytes(project / "sub/3.vhpi", IndexBytes(48, 41));
    WriteBytes(project / "sub/4.vhpi", IndexBytes(28, 6));
    WriteBytes(project / ".own/$0$.k", kWholeKey);
    WriteBytes(project / ".own/$sub$3$.k", "short");
    WriteBytes(project / ".own/$gone$.k", kWholeKey);
}

std::uint32_t NextNumberIn(const std::string& key) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(key[20 + i])) << (8 * i);
    }
    return value;
}

// Checks the key files of a repaired project: exactly one per index, each of 24 bytes
// with the right next number, and the whole one as it was.
void ExpectRepaired(const fs::path& project) {
    const std::map<std::string, std::uint32_t> expected = {
        {"$0$.k", 0}, {"$sub$3$.k", 42}, {"$sub$4$.k", 7}};
    std::map<std::string, std::uint32_t> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(project / ".own")) {
        const std::string bytes = ReadBytes(entry.path());
        EXPECT_EQ(bytes.size(), kKeyFileSize) << entry.path();
        if (bytes.size() == kKeyFileSize) {
            found[entry.path().filename().string()] = NextNumberIn(bytes);
        }
    }
    std::map<std::string, std::uint32_t> expectedFound = expected;
    expectedFound["$0$.k"] = NextNumberIn(kWholeKey);  // left as it was
    EXPECT_EQ(found, expectedFound);
    EXPECT_EQ(ReadBytes(project / ".own/$0$.k"), kWholeKey);
}

// Everything but the owner folder: the repair only ever changes key files.
TreeSnapshot WithoutOwnerFolder(TreeSnapshot tree) {
    std::erase_if(tree, [](const auto& entry) { return entry.first.starts_with(".own"); });
    return tree;
}

TEST(KeyFileRepairFaultsTest, EveryFailingCallIsReportedOrHarmless) {
    FaultGuard guard;
    TempFolder folder;
    const fs::path project = folder.Path() / "p.mdpj";
    const std::u16string path = ToU16(project);
    MakeProject(project);
    const TreeSnapshot others = WithoutOwnerFolder(SnapshotTree(project));

    const std::int64_t calls =
        CountPlatformCalls([&] { ASSERT_EQ(RepairKeys(path), std::nullopt); });
    ExpectRepaired(project);
    ASSERT_GT(calls, 0);

    for (const int error : {EIO, ENOENT, EACCES}) {
        int failures = 0;
        for (std::int64_t nth = 1; nth <= calls; ++nth) {
            SCOPED_TRACE("error " + std::to_string(error) + ", failing call " +
                         std::to_string(nth));
            MakeProject(project);
            platform::fault::Reset();
            platform::fault::FailNthCall(nth, error);
            const std::optional<RepairFailure> failure = RepairKeys(path);
            const bool delivered = platform::fault::Delivered();
            platform::fault::Reset();
            ASSERT_TRUE(delivered);

            EXPECT_EQ(ReadBytes(project / ".own/$0$.k"), kWholeKey) << "a whole key file stays";
            EXPECT_EQ(WithoutOwnerFolder(SnapshotTree(project)), others);
            if (failure) {
                ++failures;
                EXPECT_EQ(failure->message, msg::kCannotAccess);
                EXPECT_TRUE(failure->path.starts_with(path)) << fs::path(failure->path);
            } else {
                ExpectRepaired(project);
            }
            ASSERT_EQ(RepairKeys(path), std::nullopt) << "a clean repair afterwards";
            ExpectRepaired(project);
        }
        EXPECT_GT(failures, calls / 2) << "most calls matter to the repair";
    }
}

}  // namespace
