// The registry files of a Wine prefix as Wine writes them: values, escapes, keys with
// their times, and what makes a file malformed.
#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/fault.h"
#include "shell/WineRegistryFile.h"
#include "support/fault_guard.h"
#include "support/registry_fixture.h"

using namespace shell;

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace std::string_view_literals;

// The lines Wine puts before the first key.
const std::string kHead =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n";

// A key of Wine's user.reg with one value line, as Wine writes it.
std::string KeyWith(const std::string& valueLine) {
    return kHead + "\n[Software\\\\Varnholt Project\\\\Quorvel] 1700000000\n" +
           "#time=1da2b3c4d5e6f70\n" + valueLine + "\n";
}

// UTF-16LE bytes of `text` and the terminating zero character.
Bytes Stored(std::u16string_view text) {
    // Each UTF-16 unit goes out low byte first, so u"de" gives 64 00 65 00 and then the 00 00
    // terminator. Text values are expected back with this terminator included.
    Bytes bytes;
    for (const char16_t unit : text) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

// The path as a lookup spells it, with single backslashes between the names that KeyWith escapes
// by doubling.
constexpr char16_t kQuorvelKey[] = u"Software\\Varnholt Project\\Quorvel";

// One value lookup: `text` is parsed whole, then `valueName` is looked up under `keyPath`. `name`
// also becomes the test's name, so it has to be a valid gtest name.
struct WineValueCase {
    const char* name;
    std::string text;
    std::u16string keyPath;
    std::u16string valueName;
    std::optional<Bytes> expected;  // nothing: the value must be missing
};

// Names the case in failure messages.
void PrintTo(const WineValueCase& c, std::ostream* os) {
    *os << c.name;
}

class WineRegistryValueTest : public testing::TestWithParam<WineValueCase> {};

// Parsing must succeed in every case, even where no value is expected, so a missing value is told
// apart from a refused file.
TEST_P(WineRegistryValueTest, ReadsTheRawBytes) {
    const WineValueCase& c = GetParam();
    std::string problem;
    const std::optional<RegistryFile> file = ParseWineRegistry(c.text, &problem);
    ASSERT_TRUE(file) << problem;
    // FindValue gives null when either the key or the value is absent, as MissingKey and
    // MissingValue show.
    const RegistryBytes* value = file->FindValue(c.keyPath, c.valueName);
    if (!c.expected) {
        EXPECT_EQ(value, nullptr);
        return;
    }
    ASSERT_NE(value, nullptr);
    // The raw bytes are compared, not a decoded value: a dword gives its four bytes low first, so
    // 00000407 becomes 07 04 00 00.
    EXPECT_EQ(*value, *c.expected);
}

// Escape traces: in TextHexEscapes, \xfc gives ü and \x00df gives ß, while \x65e5b stops after
// four digits, giving 日 and then b. In TextControlAndOctalEscapes, \e gives 0x1B and \1012 stops
// after three octal digits, giving A and then 2. CaseOfKeyAndName shows names match whatever their
// letter case. LaterValueWins shows a key repeated as [k] landing on [K], with its later value
// replacing the earlier one.
INSTANTIATE_TEST_SUITE_P(
    Formats, WineRegistryValueTest,
    testing::Values(
        WineValueCase{"Hex", KeyWith("\"LangId\"=hex:07,04"), kQuorvelKey, u"LangId",
                      Bytes{0x07, 0x04}},
        WineValueCase{"TypedBinary", KeyWith("\"LangId\"=hex(3):07,04"), kQuorvelKey, u"LangId",
                      Bytes{0x07, 0x04}},
        WineValueCase{"Dword", KeyWith("\"LangId\"=dword:00000407"), kQuorvelKey, u"LangId",
                      Bytes{0x07, 0x04, 0, 0}},
        WineValueCase{"Continued", KeyWith("\"LangId\"=hex(3):07,\\\n  04"), kQuorvelKey, u"LangId",
                      Bytes{0x07, 0x04}},
        WineValueCase{"ContinuedTwice", KeyWith("\"A\"=hex:01,\\\n  02,\\\n  03\n\"B\"=hex:09"),
                      kQuorvelKey, u"A", Bytes{1, 2, 3}},
        WineValueCase{"LineAfterContinuation", KeyWith("\"A\"=hex:01,\\\n  02\n\"B\"=hex:09"),
                      kQuorvelKey, u"B", Bytes{9}},
        WineValueCase{"EmptyHex", KeyWith("\"A\"=hex:"), kQuorvelKey, u"A", Bytes{}},
        WineValueCase{"Text", KeyWith("\"A\"=\"de\""), kQuorvelKey, u"A", Stored(u"de")},
        WineValueCase{"TextEscapedQuoteAndBackslash", KeyWith("\"A\"=\"C:\\\\Notes \\\"new\\\"\""),
                      kQuorvelKey, u"A", Stored(u"C:\\Notes \"new\"")},
        // Wine writes every character above 127 as \x with up to four digits.
        WineValueCase{"TextHexEscapes", KeyWith("\"A\"=\"Gr\\xfc\\x00dfe \\x65e5b\""), kQuorvelKey,
                      u"A", Stored(u"Gr\u00fc\u00dfe \u65e5b")},
        WineValueCase{"TextControlAndOctalEscapes",
                      KeyWith("\"A\"=\"\\a\\b\\e\\f\\n\\r\\t\\v\\0\\101\\1012\""), kQuorvelKey,
                      u"A", Stored(u"\a\b\x1B\f\n\r\t\v\0AA2"sv)},
        WineValueCase{"TextOtherEscapesStandForThemselves", KeyWith("\"A\"=\"\\[\\]\\q\\%\""),
                      kQuorvelKey, u"A", Stored(u"[]q%")},
        WineValueCase{"TextUtf8", KeyWith("\"A\"=\"\xC3\xA9\\\\\xE6\x97\xA5\""), kQuorvelKey, u"A",
                      Stored(u"\u00e9\\\u65e5")},
        WineValueCase{"TextWithType", KeyWith("\"A\"=str(2):\"%USERPROFILE%\\\\Notes\""),
                      kQuorvelKey, u"A", Stored(u"%USERPROFILE%\\Notes")},
        WineValueCase{"TextList", KeyWith("\"A\"=str(7):\"a\\0b\\0\""), kQuorvelKey, u"A",
                      Stored(u"a\0b\0"sv)},
        WineValueCase{"DefaultValue", KeyWith("@=\"x\""), kQuorvelKey, u"", Stored(u"x")},
        WineValueCase{"EscapedName", KeyWith("\"a\\\"b\\\\c\"=hex:05"), kQuorvelKey, u"a\"b\\c",
                      Bytes{5}},
        WineValueCase{"CaseOfKeyAndName", KeyWith("\"LangId\"=hex:07,04"),
                      u"SOFTWARE\\varnholt project\\QUORVEL", u"langid", Bytes{0x07, 0x04}},
        WineValueCase{"KeyWithoutTime", kHead + "[K]\n\"A\"=hex:01\n", u"K", u"A", Bytes{1}},
        WineValueCase{"KeyWithEscapedBracket",
                      kHead + "[Software\\\\A\\]B\\\\C] 1700000000\n\"A\"=hex:01\n",
                      u"Software\\A]B\\C", u"A", Bytes{1}},
        WineValueCase{"KeyWithHexEscape", kHead + "[Software\\\\Caf\\xe9] 1\n\"A\"=hex:01\n",
                      u"Software\\Caf\u00e9", u"A", Bytes{1}},
        // Unescaped, a backslash escapes the next letter, which joins the names.
        WineValueCase{"UnescapedBackslashes",
                      kHead + "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=hex:07,04\n",
                      kQuorvelKey, u"LangId", std::nullopt},
        WineValueCase{"OptionLines",
                      kHead + "[K] 1700000000\n#time=1da2b3c4d5e6f70\n#class=\"Shell\"\n"
                              "#link\n\"A\"=hex:01\n",
                      u"K", u"A", Bytes{1}},
        WineValueCase{"OtherKeysAround",
                      kHead + "[Software\\\\Wine] 1\n\"LangId\"=hex:11,04\n\n"
                              "[Software\\\\Varnholt Project\\\\Quorvel] 2\n\"LangId\"=hex:07,04\n"
                              "\n[Software\\\\Varnholt Project\\\\Quorvel\\\\Sub] 3\n"
                              "\"LangId\"=hex:09,04\n",
                      kQuorvelKey, u"LangId", Bytes{0x07, 0x04}},
        WineValueCase{"ParentOfAKeyExists", KeyWith("\"A\"=hex:01"), u"Software\\Varnholt Project",
                      u"A", std::nullopt},
        WineValueCase{"CrLfLines", KeyWith("\"A\"=hex:01,\\\r\n  02\r"), kQuorvelKey, u"A",
                      Bytes{1, 2}},
        WineValueCase{"NoFinalLineFeed", kHead + "[K]\n\"A\"=hex:01", u"K", u"A", Bytes{1}},
        WineValueCase{"LaterValueWins", kHead + "[K]\n\"A\"=hex:01\n[k]\n\"a\"=hex:02\n", u"K",
                      u"A", Bytes{2}},
        WineValueCase{"MissingKey", kHead + "[Software\\\\Wine] 1\n\"LangId\"=hex:07,04\n",
                      kQuorvelKey, u"LangId", std::nullopt},
        WineValueCase{"MissingValue", KeyWith("\"Version\"=\"6.4\""), kQuorvelKey, u"LangId",
                      std::nullopt}),
    [](const testing::TestParamInfo<WineValueCase>& info) { return info.param.name; });

// With no value line, the key and every prefix of its path must still be found. A middle name on
// its own is not a key, because lookups start from the top.
TEST(WineRegistryFileTest, AKeyAndItsParentsExist) {
    const std::optional<RegistryFile> file = ParseWineRegistry(KeyWith(""), nullptr);
    ASSERT_TRUE(file);
    for (const std::u16string_view key :
         {u"Software", u"Software\\Varnholt Project", kQuorvelKey}) {
        EXPECT_NE(file->FindKey(key), nullptr);
    }
    EXPECT_EQ(file->FindKey(u"Varnholt Project"), nullptr);
}

// One file the parser must refuse whole. `line` is the start the problem text must have: a line
// number counted from 1 that includes the header, or, for bad encoding, a phrase naming the whole
// file.
struct WineMalformedCase {
    const char* name;
    std::string text;
    std::string line;  // the line that the problem names
};

// Names the case in failure messages.
void PrintTo(const WineMalformedCase& c, std::ostream* os) {
    *os << c.name;
}

class WineRegistryMalformedTest : public testing::TestWithParam<WineMalformedCase> {};

// Refusal gives no partial result: the optional is empty even where an earlier key was well
// formed, and `problem` must still name the line.
TEST_P(WineRegistryMalformedTest, RefusesTheWholeFile) {
    const WineMalformedCase& c = GetParam();
    std::string problem;
    EXPECT_FALSE(ParseWineRegistry(c.text, &problem));
    EXPECT_TRUE(problem.starts_with(c.line)) << problem;
}

// kHead takes lines 1 to 4; KeyWith's value line is line 8.
INSTANTIATE_TEST_SUITE_P(
    Formats, WineRegistryMalformedTest,
    testing::Values(
        WineMalformedCase{"Empty", "", "line 1:"},
        WineMalformedCase{"NoHeader", "[K]\n\"A\"=hex:01\n", "line 1:"},
        WineMalformedCase{"ExportHeader", "Windows Registry Editor Version 5.00\n[K]\n", "line 1:"},
        WineMalformedCase{"OtherVersion", "WINE REGISTRY Version 1\n[K]\n", "line 1:"},
        WineMalformedCase{"HeaderNotFirst", "\nWINE REGISTRY Version 2\n[K]\n", "line 1:"},
        WineMalformedCase{"KeyUnclosed", kHead + "[Software\\\\K 1700000000\n", "line 5:"},
        WineMalformedCase{"KeyBracketOnlyEscaped", kHead + "[Software\\\\K\\]\n", "line 5:"},
        WineMalformedCase{"KeyFollowedByText", kHead + "[K] 17000x\n", "line 5:"},
        WineMalformedCase{"KeyEmpty", kHead + "[] 1\n", "line 5:"},
        WineMalformedCase{"KeyEmptyName", kHead + "[A\\\\\\\\B] 1\n", "line 5:"},
        WineMalformedCase{"ValueBeforeKey", kHead + "\"A\"=hex:01\n[K]\n", "line 5:"},
        WineMalformedCase{"NoEquals", KeyWith("\"A\" hex:01"), "line 8:"},
        WineMalformedCase{"ByteNotHex", KeyWith("\"LangId\"=hex:07,0g"), "line 8:"},
        WineMalformedCase{"TrailingComma", KeyWith("\"LangId\"=hex:07,"), "line 8:"},
        WineMalformedCase{"HexTypeNotHex", KeyWith("\"LangId\"=hex(zz):07,04"), "line 8:"},
        WineMalformedCase{"DwordTooLong", KeyWith("\"LangId\"=dword:000000407"), "line 8:"},
        WineMalformedCase{"UnknownKind", KeyWith("\"LangId\"=qword:07"), "line 8:"},
        WineMalformedCase{"ContinuationAtTheEnd", KeyWith("\"LangId\"=hex:07,\\"), "line 8:"},
        WineMalformedCase{"BadByteOnContinuation", KeyWith("\"LangId\"=hex:07,\\\n  zz"),
                          "line 9:"},
        WineMalformedCase{"UnclosedText", KeyWith("\"A\"=\"abc"), "line 8:"},
        WineMalformedCase{"BackslashEndsText", KeyWith("\"A\"=\"abc\\"), "line 8:"},
        WineMalformedCase{"HexEscapeWithoutDigit", KeyWith("\"A\"=\"\\xg\""), "line 8:"},
        WineMalformedCase{"TextAfterText", KeyWith("\"A\"=\"abc\" x"), "line 8:"},
        WineMalformedCase{"TypedTextWithoutQuote", KeyWith("\"A\"=str(2):abc"), "line 8:"},
        WineMalformedCase{"TextTypeNotHex", KeyWith("\"A\"=str(zz):\"a\""), "line 8:"},
        WineMalformedCase{"UnclosedName", KeyWith("\"LangId=hex:07,04"), "line 8:"},
        WineMalformedCase{"StrayLine", KeyWith("LangId=0407"), "line 8:"},
        WineMalformedCase{"NotUtf8", KeyWith("\"A\"=\"\xFF\""), "the file is not UTF-8"}),
    [](const testing::TestParamInfo<WineMalformedCase>& info) { return info.param.name; });

// Loading reads through the platform, so a missing file and a read failing with EIO must both give
// no file and a non-empty problem.
TEST(WineRegistryLoadTest, ReadsAFileAndRefusesOneThatCannotBeRead) {
    RegistryFixture fixture;
    const std::filesystem::path path = fixture.Folder() / "user.reg";
    WriteFixtureFile(path, KeyWith("\"LangId\"=hex:07,04"));
    std::string problem;
    const std::optional<RegistryFile> file = LoadWineRegistry(path.u16string(), &problem);
    ASSERT_TRUE(file) << problem;
    EXPECT_NE(file->FindValue(kQuorvelKey, u"LangId"), nullptr);

    EXPECT_FALSE(LoadWineRegistry((fixture.Folder() / "absent.reg").u16string(), &problem));
    EXPECT_FALSE(problem.empty());

    FaultGuard guard;
    platform::fault::FailCalls(platform::Call::Read, EIO);
    // Cleared first so that the check below can pass only on text from this failing load.
    problem.clear();
    EXPECT_FALSE(LoadWineRegistry(path.u16string(), &problem));
    // Delivered shows the injected read failure was actually hit, so the refusal comes from it and
    // not from another cause.
    EXPECT_TRUE(platform::fault::Delivered());
    EXPECT_FALSE(problem.empty());
}

}  // namespace
