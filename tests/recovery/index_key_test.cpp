// Index keys both ways, the key file's bytes and path, new GUIDs, and the next number
// that an index file gives its key file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "basics/MessageNumbers.h"
#include "platform/files.h"
#include "platform/testing/fault.h"
#include "recovery/IndexKey.h"
#include "recovery/KeyFileRepair.h"
#include "storage/File.h"
#include "storage/Paths.h"
#include "support/error_capture.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

using namespace storage;
using namespace basics;
using namespace recovery;

namespace {

namespace fs = std::filesystem;

// Tests how index files (".vhpi") below a project map to "$"-joined keys and back again, where key
// files live under ".own", the 24 bytes of a key file, new random GUIDs, the next number read from
// an index file's size and last entry, and the gathering of keys from a project tree. Cases are
// written once with '/', and Native turns them into the system's separator. Text turns a UTF-16
// path into narrow text for failure messages. IndexBytes builds index files of a chosen size with
// one value placed in them. FailCalls makes the random, read or seek calls fail with EIO.
std::string Text(const std::u16string& text) {
    return fs::path(text).string();
}

// A path written with '/' in the system's own form.
std::u16string Native(std::u16string path) {
    // Each '/' becomes kNativeSeparator, so one literal case serves every platform.
    std::replace(path.begin(), path.end(), u'/', kNativeSeparator);
    return path;
}

// A path relative to the project, with the key expected for it or the key it must lead back to.
struct KeyCase {
    std::u16string relativePath;
    std::u16string key;
};

TEST(IndexKeyTest, KeyFromThePathBelowTheProject) {
    // Each separator becomes '$', the five-unit suffix is dropped, and a '$' closes the key:
    // "/sub/deep/7.vhpi" gives "$sub$deep$7$". "/a$b/x.vhpi" gives the same key as "/a/b/x.vhpi"
    // would. A character outside the BMP passes through unchanged.
    const KeyCase cases[] = {
        {u"/0.vhpi", u"$0$"},
        {u"/sub/deep/7.vhpi", u"$sub$deep$7$"},
        {u"/sub/deep/7.VHPI", u"$sub$deep$7$"},  // the suffix is dropped by its length
        {u"/a$b/x.vhpi", u"$a$b$x$"},
        {u"/\u00e9t\u00e9/\U0001F600.vhpi", u"$\u00e9t\u00e9$\U0001F600$"},
    };
    for (const KeyCase& c : cases) {
        // Text names the failing case in the message.
        EXPECT_EQ(IndexKeyOf(Native(c.relativePath)), c.key) << Text(c.relativePath);
    }
#if !defined(_WIN32)
    // A backslash is an ordinary character of a POSIX name.
    EXPECT_EQ(IndexKeyOf(u"/a\\b/x.vhpi"), u"$a\\b$x$");
#endif
}

TEST(IndexKeyTest, KeyFromFolderPrefixAndFileName) {
    // The two-argument form joins a folder prefix and a file name. An empty prefix leaves only the
    // name's part, and "7.Vhpi" still loses its suffix.
    EXPECT_EQ(IndexKeyOf(u"", u"0.vhpi"), u"$0$");
    EXPECT_EQ(IndexKeyOf(Native(u"/sub/deep"), u"7.vhpi"), u"$sub$deep$7$");
    EXPECT_EQ(IndexKeyOf(Native(u"/sub"), u"7.Vhpi"), u"$sub$7$");
}

TEST(IndexKeyTest, WayBackFromKeyToIndexFile) {
    // The way back drops at most one trailing '$', turns every other '$' into a separator and adds
    // ".vhpi" after the project path. So "$x$$" becomes "/x/" and then "/x/.vhpi", and "$x"
    // becomes "/x.vhpi".
    const KeyCase cases[] = {
        {u"/p.mdpj/sub/deep/7.vhpi", u"$sub$deep$7$"},
        {u"/p.mdpj/0.vhpi", u"$0$"},
        {u"/p.mdpj/x.vhpi", u"$x"},           // no trailing "$": nothing is dropped
        {u"/p.mdpj/x/.vhpi", u"$x$$"},        // only one trailing "$" is dropped
        {u"/p.mdpj/a/b/x.vhpi", u"$a$b$x$"},  // a "$" from a name becomes a separator
    };
    for (const KeyCase& c : cases) {
        EXPECT_EQ(IndexFilePathOf(Native(u"/p.mdpj"), c.key), Native(c.relativePath))
            << Text(c.key);
    }
}

TEST(IndexKeyTest, KeyFileLivesInTheOwnerFolder) {
    const std::u16string project = Native(u"/home/u/p.mdpj");
    // The key is used as the file name unchanged, '$' signs included, with ".k" added inside the
    // project's ".own" folder.
    EXPECT_EQ(OwnerFolderOf(project), Native(u"/home/u/p.mdpj/.own"));
    EXPECT_EQ(KeyFilePathOf(project, u"$sub$deep$7$"),
              Native(u"/home/u/p.mdpj/.own/$sub$deep$7$.k"));
    EXPECT_EQ(KeyFilePathOf(project, u"$0$"), Native(u"/home/u/p.mdpj/.own/$0$.k"));
}

TEST(IndexKeyTest, KeyFileBytesAreTheGuidInMemoryThenZeroThenNextNumber) {
    Guid guid;
    guid.data1 = 0x04030201u;
    guid.data2 = 0x0605u;
    guid.data3 = 0x0807u;
    guid.data4 = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};
    // Each field is laid out little-endian, as the expected bytes show. data1 0x04030201 gives 01
    // 02 03 04, data4 is copied as it stands, four zero bytes follow, and 0xA1B2C3D4 ends as D4 C3
    // B2 A1.
    const KeyFileBytes bytes = EncodeKeyFile(guid, 0xA1B2C3D4u);
    const KeyFileBytes expected = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,
                                   0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10,
                                   0x00, 0x00, 0x00, 0x00, 0xD4, 0xC3, 0xB2, 0xA1};
    EXPECT_EQ(bytes, expected);
}

TEST(IndexKeyTest, NewGuidsAreRandomVersion4) {
    FaultGuard guard;
    std::set<std::tuple<std::uint32_t, std::uint16_t, std::uint16_t, std::uint64_t>> seen;
    for (int i = 0; i < 64; ++i) {
        const std::optional<Guid> guid = NewRandomGuid();
        ASSERT_TRUE(guid.has_value());
        // Version 4 sets the top four bits of data3. The variant sets the top two bits of data4[0]
        // to binary 10.
        EXPECT_EQ(guid->data3 >> 12, 4u) << "version";
        EXPECT_EQ(guid->data4[0] >> 6, 2u) << "variant";
        const KeyFileBytes bytes = EncodeKeyFile(*guid, 0);
        // data3 fills bytes 6 and 7 low byte first, so its high byte is bytes[7]. bytes[8] is
        // data4[0].
        EXPECT_EQ(bytes[7] >> 4, 4) << "the version lies in the high byte of Data3";
        EXPECT_EQ(bytes[8] & 0xC0, 0x80);
        std::uint64_t tail = 0;
        for (std::uint8_t byte : guid->data4) {
            // data4's eight bytes are packed into one 64-bit value so that the whole GUID fits one
            // tuple in the set.
            tail = tail << 8 | byte;
        }
        seen.insert({guid->data1, guid->data2, guid->data3, tail});
    }
    EXPECT_EQ(seen.size(), 64u) << "every GUID is new";
}

TEST(IndexKeyTest, NoGuidWithoutTheRandomSource) {
    FaultGuard guard;
    // With every Random call failing, NewRandomGuid gives no value.
    platform::fault::FailCalls(platform::Call::Random, EIO);
    EXPECT_FALSE(NewRandomGuid().has_value());
}

// An index file of `size` bytes whose 4 bytes at size - 12 are `last` (when it has room).
std::string IndexBytes(std::size_t size, std::string_view last = {}) {
    // The filler 0x77 keeps the planted value apart from the rest. A `last` shorter than 4 bytes
    // replaces only its own bytes, and files under 12 bytes get nothing planted.
    std::string bytes(size, '\x77');
    if (size >= 12 && !last.empty()) {
        bytes.replace(size - 12, last.size(), last);
    }
    return bytes;
}

// `message` 0 means a number is expected; `number` is compared only then.
struct NextCase {
    const char* what;
    std::string bytes;
    unsigned message;
    std::uint32_t number;
};

TEST(NextNumberTest, FromTheSizeAndTheLastEntry) {
    // In these cases sizes 8, 28, 29 and 48 are read, while 0, 1, 7, 9, 20 and 27 are kDamaged.
    // The number is the value at size - 12 plus one: 5 at offset 16 of 28 bytes gives 6.
    // 0xFFFFFFFE and 0xFFFFFFFF both give 0, so 0xFFFFFFFF is never handed out. Strings with NUL
    // bytes are built with an explicit length of 4, because a bare literal would end at its first
    // NUL.
    const NextCase cases[] = {
        {"a header without entries", IndexBytes(8), 0, 0},
        {"one entry", IndexBytes(28, std::string("\x05\x00\x00\x00", 4)), 0, 6},
        {"0xFFFFFFFE wraps to 0", IndexBytes(28, "\xFE\xFF\xFF\xFF"), 0, 0},
        {"0xFFFFFFFF wraps to 0", IndexBytes(28, "\xFF\xFF\xFF\xFF"), 0, 0},
        {"0xFFFFFFFD", IndexBytes(28, "\xFD\xFF\xFF\xFF"), 0, 0xFFFFFFFEu},
        {"two entries, little-endian", IndexBytes(48, "\x78\x56\x34\x12"), 0, 0x12345679u},
        {"taken from the end whatever the size", IndexBytes(29, std::string("\x10\x00\x00\x00", 4)),
         0, 17},
        {"20 bytes", IndexBytes(20), msg::kDamaged, 0},
        {"0 bytes", IndexBytes(0), msg::kDamaged, 0},
        {"9 bytes", IndexBytes(9), msg::kDamaged, 0},
        {"27 bytes", IndexBytes(27), msg::kDamaged, 0},
        {"7 bytes", IndexBytes(7), msg::kDamaged, 0},
        {"1 byte", IndexBytes(1), msg::kDamaged, 0},
    };
    TempFolder folder;
    for (const NextCase& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path index = folder.Path() / "x.vhpi";
        WriteBytes(index, c.bytes);
        // One path, x.vhpi, is rewritten for each case.
        const NextNumber next = NextNumberFromIndex(storage::TheDisk(), ToU16(index));
        EXPECT_EQ(next.message, c.message);
        if (c.message == 0) {
            EXPECT_EQ(next.number, c.number);
        }
        EXPECT_EQ(ReadBytes(index), c.bytes) << "the index file is only read";
    }
}

TEST(NextNumberTest, AnIndexThatCannotBeOpenedForReadingAlone) {
    TempFolder folder;
    const fs::path outside = folder.Path() / "outside.vhpi";
    WriteBytes(outside, IndexBytes(28, "\x05"));
    fs::create_directory(folder.Path() / "folder.vhpi");
    // The link points to a readable index, so only the refusal to follow links explains the
    // kCannotAccess.
    fs::create_symlink(outside, folder.Path() / "link.vhpi");
    WriteBytes(folder.Path() / "held.vhpi", IndexBytes(8));

    EXPECT_EQ(NextNumberFromIndex(storage::TheDisk(), folder.U16("missing.vhpi")).message,
              msg::kCannotAccess);
    EXPECT_EQ(NextNumberFromIndex(storage::TheDisk(), folder.U16("folder.vhpi")).message,
              msg::kCannotAccess);
    EXPECT_EQ(NextNumberFromIndex(storage::TheDisk(), folder.U16("link.vhpi")).message,
              msg::kCannotAccess)
        << "a link is not followed";

    File other;
    // While another File holds held.vhpi, the unshared open fails. After Close, the same
    // header-only file reads with message 0.
    ASSERT_TRUE(other.Open(folder.U16("held.vhpi"), platform::kReadShared));
    EXPECT_EQ(NextNumberFromIndex(storage::TheDisk(), folder.U16("held.vhpi")).message,
              msg::kCannotAccess)
        << "the index file is opened without sharing";
    other.Close();
    EXPECT_EQ(NextNumberFromIndex(storage::TheDisk(), folder.U16("held.vhpi")).message, 0u);
}

TEST(NextNumberTest, AValueThatCannotBeReadGivesNoNumber) {
    const struct {
        platform::Call call;
        const char* what;
    } cases[] = {
        {platform::Call::Read, "the read of the value fails"},
        {platform::Call::Seek, "the move to the value fails"},
    };
    TempFolder folder;
    const fs::path index = folder.Path() / "x.vhpi";
    WriteBytes(index, IndexBytes(28, "\x05"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FaultGuard guard;
        // The fault is set inside the loop under a fresh guard, so each case makes only its own
        // call fail.
        platform::fault::FailCalls(c.call, EIO);
        EXPECT_EQ(NextNumberFromIndex(storage::TheDisk(), ToU16(index)).message,
                  msg::kCannotAccess);
    }
}

TEST(CollectIndexKeysTest, IndexFilesOutsideDotFoldersWithAnySuffixCase) {
    TempFolder folder;
    const fs::path project = folder.Path() / "p.mdpj";
    // Kept are 0.vhpi, the upper-case 7.VHPI, 3.vhpi and "sub/deep/.vhpi", whose empty name gives
    // "$sub$deep$$". Skipped are anything inside a folder whose name starts with '.', the suffixes
    // ".vhpt" and ".vhpix", and a name "vhpi" without a dot.
    for (const char* name : {"0.vhpi", "sub/deep/7.VHPI", "sub/3.vhpi", "sub/.x/hidden.vhpi",
                             ".own/i.vhpi", ".rcv/j.vhpi", ".cache/deep/k.vhpi", "0.vhpt",
                             "sub/x.vhpix", "sub/vhpi", "sub/deep/.vhpi"}) {
        WriteBytes(project / name, IndexBytes(8));
    }
    fs::create_directories(project / "empty.vhpi");  // a folder is no index file

    KeySet keys;
    CollectIndexKeys(storage::TheDisk(), keys, u"", ToU16(project));
    const KeySet expected = {u"$0$", u"$sub$deep$7$", u"$sub$3$", u"$sub$deep$$"};
    EXPECT_EQ(keys, expected);

    KeySet below;
    // With the prefix "/sub", only the files below sub are gathered, and each keeps its full key
    // from the project.
    CollectIndexKeys(storage::TheDisk(), below, Native(u"/sub"), ToU16(project));
    const KeySet expectedBelow = {u"$sub$deep$7$", u"$sub$3$", u"$sub$deep$$"};
    EXPECT_EQ(below, expectedBelow);
}

TEST(CollectIndexKeysTest, AProjectThatCannotBeListedIsAFailure) {
    TempFolder folder;
    const std::u16string missing = folder.U16("missing.mdpj");
    KeySet keys;
    // Caught gives the Failure the call throws. It names only the project that could not be
    // listed.
    const basics::Failure failure =
        Caught([&] { CollectIndexKeys(storage::TheDisk(), keys, u"", missing); });
    EXPECT_EQ(failure.Message(), msg::kCannotAccess);
    EXPECT_EQ(failure.Paths(), std::vector<std::u16string>{missing});
}

}  // namespace
