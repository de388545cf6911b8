// The key-file repair on small project trees: which key files are created, rewritten,
// left alone or deleted, what a failure names, and that nothing reaches outside the
// project through a symbolic link.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "basics/MessageNumbers.h"
#include "platform/files.h"
#include "platform/testing/fault.h"
#include "recovery/IndexKey.h"
#include "recovery/KeyFileRepair.h"
#include "recovery_fixture.h"
#include "storage/File.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;
using namespace recovery;

// Prints a RepairFailure as its message number and its path; going through fs::path turns the
// UTF-16 path into readable, quoted text.
void PrintTo(const RepairFailure& failure, std::ostream* out) {
    *out << "failure " << failure.message << " " << std::filesystem::path(failure.path);
}

namespace {

namespace fs = std::filesystem;

// An index file of `size` bytes whose 32-bit number at size - 12 is `last`.
std::string IndexBytes(std::size_t size, std::uint32_t last = 0) {
    std::string bytes(size, '\x5A');
    for (std::size_t i = 0; i < 4 && size >= 12; ++i) {
        bytes[size - 12 + i] = static_cast<char>(last >> (8 * i));
    }
    return bytes;
}

// Reads four bytes at `offset` as a little-endian number; each byte goes through unsigned char
// first so that bytes of 0x80 and above do not sign-extend into the higher bits.
std::uint32_t Number(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[offset + i]))
                 << (8 * i);
    }
    return value;
}

// Whether `bytes` begin as a written key file: a version-4 GUID, 0 and `next`.
::testing::AssertionResult IsWrittenKey(const std::string& bytes, std::uint32_t next) {
    // Only the first 24 bytes are checked, so a file that was written over but kept extra bytes
    // beyond them still passes.
    if (bytes.size() < kKeyFileSize) {
        return ::testing::AssertionFailure() << "only " << bytes.size() << " bytes";
    }
    if ((static_cast<unsigned char>(bytes[7]) >> 4) != 4 ||
        (static_cast<unsigned char>(bytes[8]) & 0xC0) != 0x80) {
        return ::testing::AssertionFailure() << "no version-4 GUID";
    }
    if (Number(bytes, 16) != 0 || Number(bytes, 20) != next) {
        return ::testing::AssertionFailure()
               << "fields " << Number(bytes, 16) << ", " << Number(bytes, 20);
    }
    return ::testing::AssertionSuccess();
}

// The names in the owner folder.
std::set<std::string> OwnerNames(const fs::path& project) {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(project / ".own")) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

class KeyFileRepairTest : public ::testing::Test {
  protected:
    KeyFileRepairTest() { fs::create_directories(project_ / ".own"); }

    void Index(const std::string& relative, std::size_t size, std::uint32_t last = 0) {
        WriteBytes(project_ / relative, IndexBytes(size, last));
    }
    void Key(const std::string& name, std::string_view bytes) {
        WriteBytes(project_ / ".own" / name, bytes);
    }
    std::string KeyBytes(const std::string& name) const {
        return ReadBytes(project_ / ".own" / name);
    }
    std::u16string P(const std::string& relative = {}) const {
        return relative.empty() ? ToU16(project_) : ToU16(project_ / relative);
    }
    std::optional<RepairFailure> Repair() const { return RepairKeys(ToU16(project_)); }

    FaultGuard guard_;
    TempFolder folder_;
    const fs::path project_ = folder_.Path() / "p.mdpj";
};

void ExpectFailure(const std::optional<RepairFailure>& failure, unsigned message,
                   const std::u16string& path) {
    ASSERT_TRUE(failure.has_value()) << "the repair should fail";
    EXPECT_EQ(failure->message, message);
    EXPECT_EQ(fs::path(failure->path), fs::path(path));
}

// Key names are the index path relative to the project, with each separator turned into "$" and
// the extension dropped, framed as "$...$.k". The next number is one past the index's number: 41
// gives 42. The 8-byte index has no number, and its key gets 0.
TEST_F(KeyFileRepairTest, CreatesTheKeyFilesOfAnEmptyOwnerFolder) {
    Index("0.vhpi", 8);
    Index("sub/3.vhpi", 48, 41);  // the number at byte 36
    ASSERT_EQ(ReadBytes(project_ / "sub/3.vhpi").substr(36, 4), std::string("\x29\0\0\0", 4));

    EXPECT_EQ(Repair(), std::nullopt);
    EXPECT_EQ(OwnerNames(project_), (std::set<std::string>{"$0$.k", "$sub$3$.k"}));
    EXPECT_EQ(KeyBytes("$0$.k").size(), kKeyFileSize);
    EXPECT_TRUE(IsWrittenKey(KeyBytes("$0$.k"), 0));
    EXPECT_EQ(KeyBytes("$sub$3$.k").size(), kKeyFileSize);
    EXPECT_TRUE(IsWrittenKey(KeyBytes("$sub$3$.k"), 42));
    // Two keys written in one run must not share a GUID.
    EXPECT_NE(KeyBytes("$0$.k").substr(0, 16), KeyBytes("$sub$3$.k").substr(0, 16));
}

// Any 24 bytes count as whole, because content is not checked. Key-named files without an index
// are deleted even when they are empty. A file without the .k suffix and a folder named like a key
// are both left alone.
TEST_F(KeyFileRepairTest, DeletesOrphansAndLeavesWholeKeyFilesAlone) {
    Index("kept.vhpi", 28, 9);
    const std::string whole = "any 24 bytes are trusted";
    ASSERT_EQ(whole.size(), kKeyFileSize);
    Key("$kept$.k", whole);
    Key("$gone$.k", whole);
    Key("$also$gone$.k", "");
    Key("notes.txt", "not a key file");
    fs::create_directory(project_ / ".own" / "folder.k");

    EXPECT_EQ(Repair(), std::nullopt);
    EXPECT_EQ(KeyBytes("$kept$.k"), whole);
    EXPECT_EQ(OwnerNames(project_), (std::set<std::string>{"$kept$.k", "notes.txt", "folder.k"}));
}

// Each index holds the number 1000, so each key should get 1001. Sizes 0 and 23 grow to 24 bytes,
// while sizes 25 and 100 keep their trailing 0xEE bytes.
TEST_F(KeyFileRepairTest, RewritesKeyFilesOfAnyOtherSizeFromOffsetZero) {
    const struct {
        const char* index;
        const char* key;
        std::size_t size;
    } cases[] = {{"a", "$a$.k", 0}, {"b", "$b$.k", 23}, {"c", "$c$.k", 25}, {"d", "$d$.k", 100}};
    for (const auto& c : cases) {
        Index(std::string(c.index) + ".vhpi", 28, 1000);
        Key(c.key, std::string(c.size, '\xEE'));
    }

    EXPECT_EQ(Repair(), std::nullopt);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const std::string bytes = KeyBytes(c.key);
        EXPECT_TRUE(IsWrittenKey(bytes, 1001));
        // The file is written over, not cut: a longer one keeps its extra bytes.
        EXPECT_EQ(bytes.size(), std::max(c.size, kKeyFileSize));
        EXPECT_EQ(bytes.substr(kKeyFileSize), std::string(bytes.size() - kKeyFileSize, '\xEE'));
    }
}

// After the first run every key file is 24 bytes. A rewrite would show up in the snapshot, because
// each written key gets a fresh GUID.
TEST_F(KeyFileRepairTest, ASecondRepairRewritesNothing) {
    Index("0.vhpi", 8);
    Index("sub/deep/7.vhpi", 68, 3);
    Index("sub/8.vhpi", 28, 7);
    Key("$0$.k", std::string(23, '\x01'));
    Key("$sub$8$.k", "");
    Key("$orphan$.k", "x");

    ASSERT_EQ(Repair(), std::nullopt);
    const TreeSnapshot first = SnapshotTree(project_);
    ASSERT_EQ(Repair(), std::nullopt);
    EXPECT_EQ(SnapshotTree(project_), first);
}

// Only exactly 24 bytes counts as whole, so a 25-byte key file is written over again on every run.
TEST_F(KeyFileRepairTest, AKeyFileLongerThanTwentyFourBytesIsRewrittenByEveryRun) {
    Index("x.vhpi", 8);
    Key("$x$.k", std::string(25, '\x03'));

    ASSERT_EQ(Repair(), std::nullopt);
    const std::string first = KeyBytes("$x$.k");
    ASSERT_EQ(Repair(), std::nullopt);
    const std::string second = KeyBytes("$x$.k");
    EXPECT_TRUE(IsWrittenKey(second, 0));
    EXPECT_EQ(second.size(), 25u);
    EXPECT_EQ(second[24], '\x03');
    EXPECT_NE(second.substr(0, 16), first.substr(0, 16)) << "a new GUID each time";
}

// A 20-byte index is reported as damaged. Its key file already exists by then, because it was
// created before the index was read.
TEST_F(KeyFileRepairTest, ADamagedIndexLeavesItsNewKeyFileEmpty) {
    Index("d.vhpi", 20);

    ExpectFailure(Repair(), msg::kDamaged, P("d.vhpi"));
    ASSERT_TRUE(fs::exists(project_ / ".own/$d$.k"));
    // An empty key file is not whole, so a later run rewrites it rather than keeping it.
    EXPECT_EQ(KeyBytes("$d$.k"), "");
}

// Index files anywhere below a folder whose name starts with "." get no key. Their key files are
// then orphans and are deleted, but the index file kept in .own is not a key file and stays.
TEST_F(KeyFileRepairTest, IndexFilesBelowDotFoldersHaveNoKey) {
    Index(".own/i.vhpi", 8);
    Index(".rcv/j.vhpi", 8);
    Index(".cache/k.vhpi", 8);
    Index("sub/.hidden/l.vhpi", 8);
    const std::string whole(kKeyFileSize, '\x11');
    for (const char* key : {"$.own$i$.k", "$.rcv$j$.k", "$.cache$k$.k", "$sub$.hidden$l$.k"}) {
        Key(key, whole);
    }

    EXPECT_EQ(Repair(), std::nullopt);
    EXPECT_EQ(OwnerNames(project_), (std::set<std::string>{"i.vhpi"}));
}

// The key turns back into a path by reading every "$" as a separator, so the index in a$b is
// looked for at a/b/x.vhpi, which does not exist.
TEST_F(KeyFileRepairTest, ADollarInAFolderNameLeadsToAnotherIndexPath) {
    Index("a$b/x.vhpi", 8);

    ExpectFailure(Repair(), msg::kCannotAccess, P("a/b/x.vhpi"));
    EXPECT_EQ(KeyBytes("$a$b$x$.k"), "") << "created before the index file was looked for";

    // A whole key file needs no index file: nothing fails then.
    Key("$a$b$x$.k", std::string(kKeyFileSize, '\x22'));
    // A whole key file is kept without looking for its index, so the missing path is never
    // reached.
    EXPECT_EQ(Repair(), std::nullopt);
}

TEST_F(KeyFileRepairTest, WithoutIndexFilesEveryKeyFileGoes) {
    Key("$0$.k", std::string(kKeyFileSize, '\x01'));
    Key("$sub$1$.k", "");
    Key("$X$.K", "upper-case suffix");
    Key("$X$.k", "and its twin");

    EXPECT_EQ(Repair(), std::nullopt);
    EXPECT_TRUE(OwnerNames(project_).empty());
}

// A .K suffix serves as the key file when there is no exact .k name. When both names exist, only
// the exact .k is used, and the .K twin is neither rewritten nor deleted.
TEST_F(KeyFileRepairTest, AKeyFileWithAnUpperCaseSuffixIsThatKeysFile) {
    Index("whole.vhpi", 8);
    Index("short.vhpi", 8);
    Index("twin.vhpi", 8);
    const std::string whole(kKeyFileSize, '\x66');
    Key("$whole$.K", whole);
    Key("$short$.K", "5 byt");
    Key("$twin$.k", whole);
    Key("$twin$.K", "other");

    EXPECT_EQ(Repair(), std::nullopt);
    EXPECT_EQ(KeyBytes("$whole$.K"), whole);
    EXPECT_TRUE(IsWrittenKey(KeyBytes("$short$.K"), 0));
    EXPECT_EQ(KeyBytes("$twin$.k"), whole) << "the exact name is the key file";
    EXPECT_EQ(KeyBytes("$twin$.K"), "other");
    EXPECT_EQ(OwnerNames(project_),
              (std::set<std::string>{"$whole$.K", "$short$.K", "$twin$.k", "$twin$.K"}));
}

// With no indexes there is nothing to create, so a missing owner folder only fails once a key file
// has to be made inside it.
TEST_F(KeyFileRepairTest, WithoutAnOwnerFolderNewKeyFilesCannotBeMade) {
    fs::remove(project_ / ".own");
    EXPECT_EQ(Repair(), std::nullopt) << "nothing to do";
    Index("0.vhpi", 8);
    ExpectFailure(Repair(), msg::kCannotAccess, P(".own/$0$.k"));
}

// Each key gets its own random bytes for the GUID, so twelve new keys give twelve distinct GUIDs.
TEST_F(KeyFileRepairTest, EveryNewKeyFileHasItsOwnGuid) {
    for (int i = 0; i < 12; ++i) {
        Index(std::to_string(i) + ".vhpi", 8);
    }
    ASSERT_EQ(Repair(), std::nullopt);
    std::set<std::string> guids;
    for (int i = 0; i < 12; ++i) {
        const std::string bytes = KeyBytes("$" + std::to_string(i) + "$.k");
        EXPECT_TRUE(IsWrittenKey(bytes, 0));
        guids.insert(bytes.substr(0, 16));
    }
    EXPECT_EQ(guids.size(), 12u);
}

// The write is refused and reported with the key file's path, and the ten bytes stay as they were.
TEST_F(KeyFileRepairTest, AKeyFileThatCannotBeWrittenStopsTheRepair) {
    Index("r.vhpi", 8);
    Key("$r$.k", std::string(10, '\x07'));
    SetReadOnly(project_ / ".own/$r$.k", true);

    ExpectFailure(Repair(), msg::kCannotAccess, P(".own/$r$.k"));
    EXPECT_EQ(KeyBytes("$r$.k"), std::string(10, '\x07'));
}

// Deleting an orphan that cannot be removed is reported too, rather than skipped.
TEST_F(KeyFileRepairTest, AReadOnlyOrphanCannotBeDeleted) {
    Key("$gone$.k", std::string(kKeyFileSize, '\x07'));
    SetReadOnly(project_ / ".own/$gone$.k", true);

    ExpectFailure(Repair(), msg::kCannotAccess, P(".own/$gone$.k"));
    EXPECT_TRUE(fs::exists(project_ / ".own/$gone$.k"));
}

// While `other` holds a file open, the repair names that file and leaves the short key as it was.
// `other` closes at the end of each iteration, so the last run succeeds and writes 4 + 1 = 5.
TEST_F(KeyFileRepairTest, FilesHeldByAnotherOpenerAreNotUsed) {
    Index("k.vhpi", 28, 4);
    Key("$k$.k", "short");
    const struct {
        const char* what;
        std::u16string held;
    } cases[] = {{"the key file", P(".own/$k$.k")}, {"the index file", P("k.vhpi")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        File other;
        ASSERT_TRUE(other.Open(c.held, platform::kReadShared));
        ExpectFailure(Repair(), msg::kCannotAccess, c.held);
        EXPECT_EQ(KeyBytes("$k$.k"), "short");
    }
    EXPECT_EQ(Repair(), std::nullopt);
    EXPECT_TRUE(IsWrittenKey(KeyBytes("$k$.k"), 5));
}

TEST_F(KeyFileRepairTest, KeysAreWorkedInUtf16CodeUnitOrder) {
    // Damaged index files without key files: each run stops at the first key in order.
    // Upper case sorts before lower case, a key before its longer variants, "$" before
    // letters, and a surrogate pair (U+1F600) before U+FF21, unlike code-point order.
    const std::vector<std::u16string> inOrder = {u"Z",      u"a",          u"a/b",   u"ab",
                                                 u"\u00e9", u"\U0001F600", u"\uFF21"};
    // The files are written in reverse, so their creation order cannot produce the expected order.
    for (auto it = inOrder.rbegin(); it != inOrder.rend(); ++it) {
        WriteBytes(project_ / fs::path(*it + u".vhpi"), IndexBytes(20));
    }
    // Every index is damaged at 20 bytes, so each run stops at the first index in order. Replacing
    // that index with a good 8-byte one lets the next run move on to the following index.
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
        const std::u16string index = P() + u"/" + inOrder[i] + u".vhpi";
        ExpectFailure(Repair(), msg::kDamaged, index);
        for (std::size_t later = i + 1; later < inOrder.size(); ++later) {
            EXPECT_FALSE(fs::exists(
                fs::path(KeyFilePathOf(P(), IndexKeyOf(u"/" + inOrder[later] + u".vhpi")))))
                << "no key file is made after the failing one";
        }
        // An 8-byte index is not damaged, so this key now succeeds and later runs move past it.
        WriteBytes(fs::path(index), IndexBytes(8));
    }
    EXPECT_EQ(Repair(), std::nullopt);
    EXPECT_EQ(OwnerNames(project_).size(), inOrder.size());
}

// Any failing listing must stop the repair before orphans are removed, so $gone$.k survives every
// case. The expected paths show the project opened first, then sub, then .own. Each case picks its
// failing call by kind and count.
TEST_F(KeyFileRepairTest, AFolderThatCannotBeListedKeepsItsKeyFiles) {
    Index("0.vhpi", 8);
    Index("sub/3.vhpi", 8);
    const std::string whole(kKeyFileSize, '\x33');
    Key("$0$.k", whole);
    Key("$sub$3$.k", whole);
    Key("$gone$.k", whole);
    const struct {
        const char* what;
        platform::Call call;
        std::int64_t nth;
        std::u16string path;
    } cases[] = {
        {"the project cannot be opened", platform::Call::OpenFolder, 1, P()},
        {"the subfolder cannot be opened", platform::Call::OpenFolder, 2, P("sub")},
        {"the owner folder cannot be opened", platform::Call::OpenFolder, 3, P(".own")},
        {"the project's listing breaks off", platform::Call::ReadFolder, 2, P()},
    };
    // The snapshot is taken once, because every case must leave the tree exactly as it was.
    const TreeSnapshot before = SnapshotTree(project_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::fault::Reset();
        platform::fault::FailCalls(c.call, EIO, c.nth);
        ExpectFailure(Repair(), msg::kCannotAccess, c.path);
        platform::fault::Reset();
        EXPECT_EQ(SnapshotTree(project_), before) << "no key file deleted on half a listing";
    }
}

// An 8-byte index has no number to read, so the Seek that fails is the key file's. With a 28-byte
// index the failing Seek and Read are the index's, so the failure names w.vhpi.
TEST_F(KeyFileRepairTest, FailuresWhileAKeyFileIsWrittenAreReported) {
    const struct {
        const char* what;
        platform::Call call;
        std::size_t indexSize;
        std::u16string path;
    } cases[] = {
        {"no random bytes for the GUID", platform::Call::Random, 8, P(".own/$w$.k")},
        {"the key file cannot be written", platform::Call::Write, 8, P(".own/$w$.k")},
        {"the key file cannot be positioned", platform::Call::Seek, 8, P(".own/$w$.k")},
        {"the index value cannot be reached", platform::Call::Seek, 28, P("w.vhpi")},
        {"the index value cannot be read", platform::Call::Read, 28, P("w.vhpi")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts without a key file, so the repair has to create one.
        fs::remove(project_ / ".own/$w$.k");
        Index("w.vhpi", c.indexSize, 1);
        platform::fault::Reset();
        platform::fault::FailCalls(c.call, EIO);
        ExpectFailure(Repair(), msg::kCannotAccess, c.path);
        platform::fault::Reset();
        // A key file left at some other size than 24 is not whole, so the clean run that follows
        // rewrites it.
        EXPECT_NE(KeyBytes("$w$.k").size(), kKeyFileSize) << "no half-made key passes as whole";
        ASSERT_EQ(Repair(), std::nullopt);
        // A 28-byte index holds 1, so its key's next number is 2; an 8-byte index gives 0.
        EXPECT_TRUE(IsWrittenKey(KeyBytes("$w$.k"), c.indexSize == 8 ? 0 : 2));
    }
}

// Symbolic links are entries of their own: none is entered, followed or written through.
class KeyFileRepairLinkTest : public KeyFileRepairTest {
  protected:
    // A followed link would reach these index files, whose number 5 would give keys of 6. target.k
    // is ten bytes, so it is not a whole key.
    KeyFileRepairLinkTest() {
        // Outside the project: index files with the names a link would lead to.
        WriteBytes(outside_ / "x.vhpi", IndexBytes(28, 5));
        WriteBytes(outside_ / "b/x.vhpi", IndexBytes(28, 5));
        WriteBytes(outside_ / "target.k", "ten bytes!");
    }
    const fs::path outside_ = folder_.Path() / "outside";
};

// $lnk$x$.k would match outside/x.vhpi through the link. Because the link is not entered, that key
// file is an orphan and is deleted.
TEST_F(KeyFileRepairLinkTest, AFolderLinkIsNotEntered) {
    Index("0.vhpi", 8);
    fs::create_directory_symlink(outside_, project_ / "lnk");
    Key("$lnk$x$.k", std::string(kKeyFileSize, '\x44'));
    const TreeSnapshot outsideBefore = SnapshotTree(outside_);

    EXPECT_EQ(Repair(), std::nullopt);
    EXPECT_EQ(OwnerNames(project_), (std::set<std::string>{"$0$.k"}));
    EXPECT_EQ(SnapshotTree(outside_), outsideBefore);
}

// outside/b/x.vhpi exists, so the index path could only be resolved by passing through the link at
// a, and that is refused.
TEST_F(KeyFileRepairLinkTest, TheWayBackNeverPassesALink) {
    // The key $a$b$x$ of P/a$b/x.vhpi leads back to P/a/b/x.vhpi, and P/a is a link.
    Index("a$b/x.vhpi", 8);
    fs::create_directory_symlink(outside_, project_ / "a");
    const TreeSnapshot outsideBefore = SnapshotTree(outside_);

    ExpectFailure(Repair(), msg::kCannotAccess, P("a/b/x.vhpi"));
    EXPECT_EQ(KeyBytes("$a$b$x$.k"), "");
    EXPECT_EQ(SnapshotTree(outside_), outsideBefore);
}

// The "." and ".." parts of the way back are not followed up out of the project. The short key
// needs its index, so the repair fails and leaves the key's bytes as they were.
TEST_F(KeyFileRepairLinkTest, TheWayBackNeverLeadsUpOutOfTheProject) {
    // The key $..$outside$x$ of P/..$outside$x.vhpi leads back to P/../outside/x.vhpi,
    // which lies beside the project: its number is none of the project's.
    Index("..$outside$x.vhpi", 8);
    Key("$..$outside$x$.k", "short");

    ExpectFailure(Repair(), msg::kCannotAccess, P("../outside/x.vhpi"));
    EXPECT_EQ(KeyBytes("$..$outside$x$.k"), "short");
}

// Reading the index through the link fails. Once a whole key file exists, the index is not read at
// all.
TEST_F(KeyFileRepairLinkTest, AnIndexFileThatIsALinkCannotBeRead) {
    fs::create_symlink(outside_ / "x.vhpi", project_ / "x.vhpi");
    const TreeSnapshot outsideBefore = SnapshotTree(outside_);

    ExpectFailure(Repair(), msg::kCannotAccess, P("x.vhpi"));
    EXPECT_EQ(SnapshotTree(outside_), outsideBefore);

    Key("$x$.k", std::string(kKeyFileSize, '\x55'));
    EXPECT_EQ(Repair(), std::nullopt) << "a whole key file of the link is kept";
}

// symlink_status looks at the link itself, so this checks that the orphan link was removed while
// target.k stayed as it was.
TEST_F(KeyFileRepairLinkTest, AKeyFileThatIsALinkIsNeverWrittenThrough) {
    Index("y.vhpi", 8);
    fs::create_symlink(outside_ / "target.k", project_ / ".own/$y$.k");
    fs::create_symlink(outside_ / "target.k", project_ / ".own/$orphan$.k");
    const TreeSnapshot outsideBefore = SnapshotTree(outside_);

    ExpectFailure(Repair(), msg::kCannotAccess, P(".own/$y$.k"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(project_ / ".own/$orphan$.k")))
        << "the orphan link itself is deleted";
    EXPECT_EQ(SnapshotTree(outside_), outsideBefore);
}

// The owner folder that is a link is refused by its own path, before anything is listed or written
// inside it.
TEST_F(KeyFileRepairLinkTest, AnOwnerFolderThatIsALinkIsNotUsed) {
    Index("0.vhpi", 8);
    fs::remove(project_ / ".own");
    fs::create_directory_symlink(outside_, project_ / ".own");
    const TreeSnapshot outsideBefore = SnapshotTree(outside_);

    ExpectFailure(Repair(), msg::kCannotAccess, P(".own"));
    EXPECT_EQ(SnapshotTree(outside_), outsideBefore);
}

}  // namespace
