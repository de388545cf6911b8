// The settings files: the registry-export format, where the files are found, and a
// key opened from them.
#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/native_text.h"
#include "platform/testing/fault.h"
#include "shell/RegistryFile.h"
#include "shell/RegistryStore.h"
#include "support/env_guard.h"
#include "support/fault_guard.h"
#include "support/registry_fixture.h"

using namespace shell;

namespace {

using Bytes = std::vector<std::uint8_t>;

// One parse case: the file text, the key and value to look up, and the raw bytes expected.
struct ValueCase {
    const char* name;
    std::string text;
    std::u16string keyPath;
    std::u16string valueName;
    std::optional<Bytes> expected;  // nothing: the value must be missing
};

// Names the case in failure messages.
void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.name;
}

// The instantiation names each test after the case's name field, so every name must be a valid
// gtest identifier.
class RegistryValueTest : public testing::TestWithParam<ValueCase> {};

TEST_P(RegistryValueTest, ReadsTheRawBytes) {
    const ValueCase& c = GetParam();
    std::string problem;
    const std::optional<RegistryFile> file = RegistryFile::Parse(c.text, &problem);
    ASSERT_TRUE(file) << problem;
    const RegistryBytes* value = file->FindValue(c.keyPath, c.valueName);
    // A case without expected bytes requires a null pointer, not an empty value.
    if (!c.expected) {
        EXPECT_EQ(value, nullptr);
        return;
    }
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, *c.expected);
}

// Each case pins one rule. Hex bytes are kept as written whatever type sits in the parentheses,
// and a trailing backslash continues them on the next line. A dword becomes four little-endian
// bytes: dword:00000411 gives 11 04 00 00, and dword:1 is padded to 01 00 00 00. Quoted text
// becomes UTF-16LE with a two-byte terminator, so "ab" gives six bytes and "" gives two. Keys and
// names match in any case. A later assignment to the same key and name wins, even in a repeated
// section. A subkey's values are not its parent's.
INSTANTIATE_TEST_SUITE_P(
    Formats, RegistryValueTest,
    testing::Values(
        ValueCase{"Hex", "[K]\n\"A\"=hex:11,04\n", u"K", u"A", Bytes{0x11, 0x04}},
        ValueCase{"HexWithType", "[K]\n\"A\"=hex(3):11,04\n", u"K", u"A", Bytes{0x11, 0x04}},
        ValueCase{"HexWithHexType", "[K]\n\"A\"=hex(b):ff\n", u"K", u"A", Bytes{0xFF}},
        ValueCase{"HexOneDigitAndBlanks", "[K]\n\"A\" = hex: 1 , A0 \n", u"K", u"A",
                  Bytes{0x01, 0xA0}},
        ValueCase{"HexEmpty", "[K]\n\"A\"=hex:\n", u"K", u"A", Bytes{}},
        ValueCase{"HexContinued", "[K]\n\"A\"=hex:01,02,\\\n  03,04\n", u"K", u"A",
                  Bytes{1, 2, 3, 4}},
        ValueCase{"HexContinuedTwice", "[K]\n\"A\"=hex(7):01,\\\n  02,\\\n  03\n\"B\"=hex:09\n",
                  u"K", u"A", Bytes{1, 2, 3}},
        ValueCase{"LineAfterContinuation", "[K]\n\"A\"=hex(7):01,\\\n  02\n\"B\"=hex:09\n", u"K",
                  u"B", Bytes{9}},
        ValueCase{"CrLfLines", "[K]\r\n\"A\"=hex:01,\\\r\n  02\r\n", u"K", u"A", Bytes{1, 2}},
        ValueCase{"Dword", "[K]\n\"A\"=dword:00000411\n", u"K", u"A", Bytes{0x11, 0x04, 0, 0}},
        ValueCase{"DwordShort", "[K]\n\"A\"=dword:1\n", u"K", u"A", Bytes{1, 0, 0, 0}},
        ValueCase{"DwordHigh", "[K]\n\"A\"=dword:A1B2C3D4\n", u"K", u"A",
                  Bytes{0xD4, 0xC3, 0xB2, 0xA1}},
        ValueCase{"Text", "[K]\n\"A\"=\"ab\"\n", u"K", u"A", Bytes{'a', 0, 'b', 0, 0, 0}},
        ValueCase{"TextEmpty", "[K]\n\"A\"=\"\"\n", u"K", u"A", Bytes{0, 0}},
        ValueCase{"TextEscapes", "[K]\n\"A\"=\"\\\"\\\\\"\n", u"K", u"A",
                  Bytes{'"', 0, '\\', 0, 0, 0}},
        ValueCase{"TextNotAscii", "[K]\n\"A\"=\"\xC3\xA9\xE6\x97\xA5\"\n", u"K", u"A",
                  Bytes{0xE9, 0x00, 0xE5, 0x65, 0, 0}},
        ValueCase{"DefaultValue", "[K]\n@=\"x\"\n", u"K", u"", Bytes{'x', 0, 0, 0}},
        ValueCase{"EscapedName", "[K]\n\"a\\\"b\"=hex:05\n", u"K", u"a\"b", Bytes{5}},
        ValueCase{"NameWithBlanks", "[K]\n\"Wine Version\"=hex:05\n", u"K", u"Wine Version",
                  Bytes{5}},
        ValueCase{"CaseOfKeyAndName", "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=hex:07\n",
                  u"SOFTWARE\\varnholt PROJECT\\quorvel", u"langID", Bytes{7}},
        ValueCase{"HeaderCommentsBlanks",
                  "Windows Registry Editor Version 5.00\n\n; comment\n  ; indented comment\n"
                  "[K]\n\n\t\"A\"=hex:01\n",
                  u"K", u"A", Bytes{1}},
        ValueCase{"ByteOrderMark",
                  "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n[K]\n"
                  "\"A\"=hex:01\n",
                  u"K", u"A", Bytes{1}},
        ValueCase{"NoFinalLineFeed", "[K]\n\"A\"=hex:01", u"K", u"A", Bytes{1}},
        ValueCase{"LaterValueWins", "[K]\n\"A\"=hex:01\n[L]\n\"A\"=hex:02\n[k]\n\"a\"=hex:03\n",
                  u"K", u"A", Bytes{3}},
        ValueCase{"SectionsKeepTheirValues", "[K]\n\"A\"=hex:01\n[L]\n\"A\"=hex:02\n", u"L", u"A",
                  Bytes{2}},
        ValueCase{"MissingValue", "[K]\n\"A\"=hex:01\n", u"K", u"B", std::nullopt},
        ValueCase{"MissingKey", "[K]\n\"A\"=hex:01\n", u"L", u"A", std::nullopt},
        ValueCase{"ValueOfSubkeyIsNotTheParents", "[K\\S]\n\"A\"=hex:01\n", u"K", u"A",
                  std::nullopt},
        ValueCase{"PathWithTrailingSeparatorIsAnotherKey", "[K]\n\"A\"=hex:01\n", u"K\\", u"A",
                  std::nullopt}),
    [](const testing::TestParamInfo<ValueCase>& info) { return info.param.name; });

struct MalformedCase {
    const char* name;
    std::string text;
    // The problem text must start with this prefix: "line N:" counted from 1, or the UTF-8
    // message, which names no line.
    std::string line;  // the line that the problem names
};

// Names the case in failure messages.
void PrintTo(const MalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryMalformedTest : public testing::TestWithParam<MalformedCase> {};

// One bad line refuses the whole file rather than being skipped. The problem names the line where
// parsing stopped.
TEST_P(RegistryMalformedTest, RefusesTheWholeFile) {
    const MalformedCase& c = GetParam();
    std::string problem;
    EXPECT_FALSE(RegistryFile::Parse(c.text, &problem));
    EXPECT_TRUE(problem.starts_with(c.line)) << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Formats, RegistryMalformedTest,
    testing::Values(
        MalformedCase{"ValueBeforeKey", "\"A\"=hex:01\n[K]\n", "line 1:"},
        MalformedCase{"KeyWithoutBracket", "[K]\n\"A\"=hex:01\n[L\n", "line 3:"},
        MalformedCase{"EmptyKey", "[]\n", "line 1:"},
        MalformedCase{"EmptyKeyName", "[A\\\\B]\n", "line 1:"},
        MalformedCase{"KeyEndsWithSeparator", "[A\\]\n", "line 1:"},
        MalformedCase{"KeyStartsWithSeparator", "[\\A]\n", "line 1:"},
        MalformedCase{"DeletedKey", "[-A]\n", "line 1:"},
        MalformedCase{"DeletedValue", "[K]\n\"A\"=-\n", "line 2:"},
        MalformedCase{"UnknownKind", "[K]\n\"A\"=qword:01\n", "line 2:"},
        MalformedCase{"NoData", "[K]\n\"A\"=\n", "line 2:"},
        MalformedCase{"NoEquals", "[K]\n\"A\" hex:01\n", "line 2:"},
        MalformedCase{"ByteNotHex", "[K]\n\"A\"=hex:1g\n", "line 2:"},
        MalformedCase{"ByteOfThreeDigits", "[K]\n\"A\"=hex:123\n", "line 2:"},
        MalformedCase{"TrailingComma", "[K]\n\"A\"=hex:11,\n", "line 2:"},
        MalformedCase{"EmptyByte", "[K]\n\"A\"=hex:11,,04\n", "line 2:"},
        MalformedCase{"HexWithoutType", "[K]\n\"A\"=hex():11\n", "line 2:"},
        MalformedCase{"HexTypeNotHex", "[K]\n\"A\"=hex(zz):11\n", "line 2:"},
        MalformedCase{"HexTypeUnclosed", "[K]\n\"A\"=hex(3:11\n", "line 2:"},
        MalformedCase{"DwordEmpty", "[K]\n\"A\"=dword:\n", "line 2:"},
        MalformedCase{"DwordTooLong", "[K]\n\"A\"=dword:000000411\n", "line 2:"},
        MalformedCase{"DwordNotHex", "[K]\n\"A\"=dword:0000041x\n", "line 2:"},
        MalformedCase{"UnknownEscape", "[K]\n\"A\"=\"a\\nb\"\n", "line 2:"},
        MalformedCase{"UnclosedText", "[K]\n\"A\"=\"abc\n", "line 2:"},
        MalformedCase{"UnclosedName", "[K]\n\"A=hex:01\n", "line 2:"},
        MalformedCase{"TextAfterText", "[K]\n\"A\"=\"abc\" x\n", "line 2:"},
        MalformedCase{"ContinuationAtTheEnd", "[K]\n\"A\"=hex:01,\\\n", "line 2:"},
        MalformedCase{"BadByteOnContinuation", "[K]\n\"A\"=hex:01,\\\n  zz\n", "line 3:"},
        MalformedCase{"HeaderNotFirst", "[K]\nWindows Registry Editor Version 5.00\n", "line 2:"},
        MalformedCase{"StrayLine", "[K]\nLangId=1\n", "line 2:"},
        MalformedCase{"NotUtf8", "[K]\n\"A\"=\"\xFF\"\n", "the file is not UTF-8"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return info.param.name; });

// Declaring one deep key makes every prefix ending at a backslash a key too, found in any case. A
// later component alone, a cut-off component, and the empty path are not keys.
TEST(RegistryFileTest, EveryParentOfAKeyExists) {
    const std::optional<RegistryFile> file =
        RegistryFile::Parse("[Software\\Varnholt Project\\Quorvel]\n", nullptr);
    ASSERT_TRUE(file);
    for (const std::u16string_view key :
         {u"Software", u"software\\varnholt project", u"Software\\Varnholt Project\\Quorvel"}) {
        EXPECT_NE(file->FindKey(key), nullptr) << platform::ToUtf8(key);
    }
    for (const std::u16string_view key : {u"Varnholt Project", u"Software\\Varnholt", u""}) {
        EXPECT_EQ(file->FindKey(key), nullptr) << platform::ToUtf8(key);
    }
}

// --- Reading files ---

TEST(RegistryFileLoadTest, ReadsAFileLongerThanOneReadChunk) {
    // Repeats 1002-byte comment lines past 200000 bytes and puts the only value last. The value is
    // found only if every chunk of the file is read.
    RegistryFixture fixture;
    std::string text = "[K]\n";
    const std::string comment = "; " + std::string(1000, 'x') + "\n";
    while (text.size() < 200000) {
        text += comment;
    }
    text += "\"A\"=hex:2a\n";
    const std::filesystem::path path = fixture.Folder() / "long.reg";
    WriteFixtureFile(path, text);

    std::string problem;
    const std::optional<RegistryFile> file = RegistryFile::Load(path.u16string(), &problem);
    ASSERT_TRUE(file) << problem;
    const RegistryBytes* value = file->FindValue(u"K", u"A");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, Bytes{0x2A});
}

TEST(RegistryFileLoadTest, RefusesAFileAboveTheSizeLimit) {
    RegistryFixture fixture;
    std::string text = "[K]\n\"A\"=hex:01\n";
    // Pads with line feeds, which parse as blank lines, to one byte over the limit. The size is
    // then the only reason to refuse, and the problem must say "too large".
    text.resize(RegistryFile::kMaxFileSize + 1, '\n');
    const std::filesystem::path path = fixture.Folder() / "huge.reg";
    WriteFixtureFile(path, text);

    std::string problem;
    EXPECT_FALSE(RegistryFile::Load(path.u16string(), &problem));
    EXPECT_NE(problem.find("too large"), std::string::npos) << problem;
}

struct LoadFaultCase {
    const char* name;
    // The platform call to make fail for this case.
    platform::Call call;
};

// Names the case in failure messages.
void PrintTo(const LoadFaultCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryFileLoadFaultTest : public testing::TestWithParam<LoadFaultCase> {};

TEST_P(RegistryFileLoadFaultTest, AFailedCallGivesNoFile) {
    RegistryFixture fixture;
    const std::filesystem::path path = fixture.Folder() / "ok.reg";
    WriteFixtureFile(path, "[K]\n\"A\"=hex:01\n");
    // A first load without faults shows the file is good, so the later failure can come only from
    // the failed call.
    ASSERT_TRUE(RegistryFile::Load(path.u16string(), nullptr));

    FaultGuard guard;
    // Fails the chosen call with EIO. Delivered then shows the failure actually reached Load, so
    // the call was made and not skipped.
    platform::fault::FailCalls(GetParam().call, EIO);
    std::string problem;
    EXPECT_FALSE(RegistryFile::Load(path.u16string(), &problem));
    EXPECT_TRUE(platform::fault::Delivered());
    EXPECT_FALSE(problem.empty());
}

INSTANTIATE_TEST_SUITE_P(Calls, RegistryFileLoadFaultTest,
                         testing::Values(LoadFaultCase{"Open", platform::Call::Open},
                                         LoadFaultCase{"Read", platform::Call::Read}),
                         [](const testing::TestParamInfo<LoadFaultCase>& info) {
                             return info.param.name;
                         });

TEST(RegistryFileLoadTest, AMissingFileGivesNoFile) {
    RegistryFixture fixture;
    std::string problem;
    // A missing file fails with a non-empty problem; it is not read as an empty file.
    EXPECT_FALSE(RegistryFile::Load((fixture.Folder() / "absent.reg").u16string(), &problem));
    EXPECT_FALSE(problem.empty());
}

// --- Where the files are ---

struct FolderCase {
    const char* name;
    // Each variable is either nullopt or a value, possibly empty; the rows treat these as separate
    // cases.
    std::optional<std::string> registryDir;
    std::optional<std::string> configHome;
    std::optional<std::string> home;
    std::u16string expected;
};

// Names the case in failure messages.
void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryFolderTest : public testing::TestWithParam<FolderCase> {};

TEST_P(RegistryFolderTest, FollowsTheEnvironment) {
    const FolderCase& c = GetParam();
    // The folder is the program's own variable when it is set and not empty. Otherwise it is an
    // absolute XDG_CONFIG_HOME plus the folder name, or else HOME plus ".config" and the folder
    // name. A trailing slash is not doubled, and a relative config home is ignored. With nothing
    // usable the result is empty.
    EnvGuard environment;
    environment.Put("QUORVEL_REGISTRY_DIR", c.registryDir);
    environment.Put("XDG_CONFIG_HOME", c.configHome);
    environment.Put("HOME", c.home);
#ifdef _WIN32
    // Windows keeps the settings in its registry: only the variable names a folder.
    const std::u16string expected = c.registryDir && !c.registryDir->empty() ? c.expected : u"";
#else
    // On other systems every row expects exactly the table's value.
    const std::u16string& expected = c.expected;
#endif
    EXPECT_EQ(RegistryFolder(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, RegistryFolderTest,
    testing::Values(
        FolderCase{"OwnVariableFirst", "/srv/settings", "/cfg", "/home/u", u"/srv/settings"},
        FolderCase{"ConfigHome", std::nullopt, "/cfg", "/home/u", u"/cfg/Varnholt Project"},
        FolderCase{"EmptyOwnVariable", "", "/cfg/", "/home/u", u"/cfg/Varnholt Project"},
        FolderCase{"HomeWhenNoConfigHome", std::nullopt, std::nullopt, "/home/u",
                   u"/home/u/.config/Varnholt Project"},
        FolderCase{"HomeWhenConfigHomeEmpty", std::nullopt, "", "/home/u/",
                   u"/home/u/.config/Varnholt Project"},
        FolderCase{"RelativeConfigHomeIgnored", std::nullopt, "cfg", "/home/u",
                   u"/home/u/.config/Varnholt Project"},
        FolderCase{"NothingSet", std::nullopt, std::nullopt, std::nullopt, u""},
        FolderCase{"NothingUsable", std::nullopt, "cfg", "", u""}),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });

// Each root gets its own file, named after the root with ".reg", joined to the folder without
// doubling the trailing slash. With no usable folder the path is empty as well.
TEST(RegistryFolderTest, OneFilePerRoot) {
    EnvGuard environment;
    environment.Set("QUORVEL_REGISTRY_DIR", "/srv/settings/");
    EXPECT_EQ(RegistryFilePath(RegistryRoot::CurrentUser), u"/srv/settings/HKEY_CURRENT_USER.reg");
    EXPECT_EQ(RegistryFilePath(RegistryRoot::ClassesRoot), u"/srv/settings/HKEY_CLASSES_ROOT.reg");

    environment.Unset("QUORVEL_REGISTRY_DIR");
    environment.Unset("XDG_CONFIG_HOME");
    environment.Unset("HOME");
    EXPECT_EQ(RegistryFilePath(RegistryRoot::CurrentUser), u"");
}

// --- Opened keys ---

TEST(RegistryKeyTest, OpensAKeyOfTheRightRoot) {
    RegistryFixture fixture;
    // The two roots hold the same key and value with different bytes, so reading 1 or 2 shows
    // which root's file was opened.
    fixture.WriteCurrentUser("[K]\n\"A\"=hex:01\n");
    fixture.WriteClassesRoot("[K]\n\"A\"=hex:02\n");
    for (const auto& [root, expected] :
         {std::pair{RegistryRoot::CurrentUser, 1}, std::pair{RegistryRoot::ClassesRoot, 2}}) {
        // Asks for "k" while the file says "K", so the key matches in any case.
        const std::optional<RegistryKey> key = RegistryKey::Open(root, u"k");
        ASSERT_TRUE(key);
        std::uint8_t byte = 0;
        // Size goes in as the buffer's capacity; one byte is enough for this value.
        std::uint32_t size = 1;
        ASSERT_TRUE(key->QueryValue(u"a", &byte, size));
        EXPECT_EQ(byte, expected);
    }
    // A key absent from a readable file gives no key.
    EXPECT_FALSE(RegistryKey::Open(RegistryRoot::CurrentUser, u"L"));
}

TEST(RegistryKeyTest, AMalformedFileIsLikeAMissingOne) {
    RegistryFixture fixture;
    fixture.WriteCurrentUser("[K]\n\"A\"=hex:01\n\"B\"=hex:zz\n");
    // One bad line later in the file makes the whole file unusable, so even K, whose own lines are
    // good, cannot be opened.
    EXPECT_FALSE(RegistryKey::Open(RegistryRoot::CurrentUser, u"K"));
}

struct KeyQueryCase {
    const char* name;
    // Whether a buffer is passed at all; without one, only the size is asked for.
    bool withData;
    std::uint32_t capacity;
    bool succeeds;
    std::uint32_t size;  // size reported afterwards
    Bytes data;          // the buffer afterwards
};

// Names the case in failure messages.
void PrintTo(const KeyQueryCase& c, std::ostream* os) {
    *os << c.name;
}

class RegistryKeyQueryTest : public testing::TestWithParam<KeyQueryCase> {};

TEST_P(RegistryKeyQueryTest, BehavesAsTheRegistry) {
    const KeyQueryCase& c = GetParam();
    RegistryFixture fixture;
    fixture.WriteCurrentUser("[K]\n\"A\"=hex:01,02,03\n");
    const std::optional<RegistryKey> key = RegistryKey::Open(RegistryRoot::CurrentUser, u"K");
    ASSERT_TRUE(key);
    // The buffer starts as 0xEE bytes, so any byte written, including one past the value's three,
    // shows in the comparison.
    Bytes buffer(4, 0xEE);
    // The in-out size starts as the capacity and must come back as the value's size.
    std::uint32_t size = c.capacity;
    EXPECT_EQ(key->QueryValue(u"A", c.withData ? buffer.data() : nullptr, size), c.succeeds);
    EXPECT_EQ(size, c.size);
    EXPECT_EQ(buffer, c.data);
}

// A null buffer succeeds and reports 3. A buffer of 3 or more gets the three bytes and nothing
// beyond them. A buffer of 2 fails, still reports the needed 3, and is left untouched.
INSTANTIATE_TEST_SUITE_P(
    Buffers, RegistryKeyQueryTest,
    testing::Values(KeyQueryCase{"SizeOnly", false, 0, true, 3, Bytes{0xEE, 0xEE, 0xEE, 0xEE}},
                    KeyQueryCase{"ExactCapacity", true, 3, true, 3, Bytes{1, 2, 3, 0xEE}},
                    KeyQueryCase{"LargerCapacity", true, 4, true, 3, Bytes{1, 2, 3, 0xEE}},
                    KeyQueryCase{"SmallerCapacity", true, 2, false, 3,
                                 Bytes{0xEE, 0xEE, 0xEE, 0xEE}}),
    [](const testing::TestParamInfo<KeyQueryCase>& info) { return info.param.name; });

}  // namespace
