// The settings object: the language setting over the user's default, the raw value
// reads, and the Wine answer.
#include <cerrno>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/testing/fault.h"
#include "shell/SettingsReader.h"
#include "support/fault_guard.h"
#include "support/registry_fixture.h"

using namespace shell;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The section of the settings key under the current-user root. Section and value names match
// whatever their case, as the CaseOfKeyAndName cases show.
const std::string kSettingsSection = "[Software\\Varnholt Project\\Quorvel]\n";
// The section of the key that IsRunningOnWine reads from the classes root.
const std::string kWineSection = "[CLSID\\{3D9E5C21-7A4B-4F08-B6D2-91C4E07A5F3B}]\n";

// "hex:" data of `count` bytes, each `byte`.
std::string HexOf(std::size_t count, const char* byte) {
    // For example, HexOf(3, "00") gives "hex:00,00,00", and a count of 0 gives just "hex:".
    std::string data = "hex:";
    for (std::size_t i = 0; i < count; ++i) {
        data += (i == 0 ? "" : ",");
        data += byte;
    }
    return data;
}

// --- GetLangId ---

struct LangIdCase {
    const char* name;
    std::string lang;                        // the user's locale
    std::optional<std::string> currentUser;  // the file's text; nothing: no file
    std::uint16_t expected;
    bool fromSetting;  // whether a value of the setting was taken
};

// Names the case in failure messages.
void PrintTo(const LangIdCase& c, std::ostream* os) {
    *os << c.name;
}

class LangIdTest : public testing::TestWithParam<LangIdCase> {};

// The fixture is built with the case's locale, so the user's default language follows that locale.
// The settings file is written only when the case has text, and LangIdFromSetting reports whether
// the setting replaced the default.
TEST_P(LangIdTest, SettingOverTheUsersDefault) {
    const LangIdCase& c = GetParam();
    SKIP_UNLESS_LOCALE_GIVES_USERS_LANGUAGE(c.lang);
    RegistryFixture fixture(c.lang);
    if (c.currentUser) {
        fixture.WriteCurrentUser(*c.currentUser);
    }
    SettingsReader settings;
    EXPECT_EQ(settings.GetLangId(), c.expected);
    EXPECT_EQ(settings.LangIdFromSetting(), c.fromSetting);
}

// Values are read as little-endian bytes, so hex:11,04 gives 0x0411 whatever type tag it carries.
// Exactly two bytes replace the default. One byte replaces only the low byte: en_US's default
// 0x0409 (1033) with 07 gives 0x0407, and en_GB's keeps its high byte 0x08 to give 0x0811. Zero
// bytes, four bytes or a malformed file leave the default. A text "a" plus its terminator is four
// bytes, while "" is only the two-byte terminator and gives 0.
INSTANTIATE_TEST_SUITE_P(
    Settings, LangIdTest,
    testing::Values(
        LangIdCase{"NoFile", "de_DE.UTF-8", std::nullopt, 1031, false},
        LangIdCase{"KeyMissing", "de_DE.UTF-8", "[Software\\Other]\n\"LangId\"=hex:11,04\n", 1031,
                   false},
        LangIdCase{"ValueMissing", "de_DE.UTF-8", kSettingsSection + "\"Other\"=hex:11,04\n", 1031,
                   false},
        LangIdCase{"TwoBytes", "de_DE.UTF-8", kSettingsSection + "\"LangId\"=hex:11,04\n", 0x0411,
                   true},
        LangIdCase{"TwoBytesTypedBinary", "de_DE.UTF-8",
                   kSettingsSection + "\"LangId\"=hex(3):11,04\n", 0x0411, true},
        LangIdCase{"TwoBytesTypedDword", "de_DE.UTF-8",
                   kSettingsSection + "\"LangId\"=hex(4):11,04\n", 0x0411, true},
        LangIdCase{"TwoBytesTypedText", "de_DE.UTF-8",
                   kSettingsSection + "\"LangId\"=hex(1):11,04\n", 0x0411, true},
        LangIdCase{"DwordIsFourBytes", "de_DE.UTF-8",
                   kSettingsSection + "\"LangId\"=dword:00000411\n", 1031, false},
        LangIdCase{"TextIsTooLong", "de_DE.UTF-8", kSettingsSection + "\"LangId\"=\"a\"\n", 1031,
                   false},
        LangIdCase{"EmptyTextIsTwoBytes", "de_DE.UTF-8", kSettingsSection + "\"LangId\"=\"\"\n", 0,
                   true},
        LangIdCase{"OneByteReplacesTheLowByte", "en_US.UTF-8",
                   kSettingsSection + "\"LangId\"=hex:07\n", 0x0407, true},
        LangIdCase{"OneByteOverAnotherDefault", "en_GB.UTF-8",
                   kSettingsSection + "\"LangId\"=hex:11\n", 0x0811, true},
        LangIdCase{"ZeroBytes", "ja_JP.UTF-8", kSettingsSection + "\"LangId\"=hex:\n", 1041, false},
        LangIdCase{"MalformedFile", "fr_FR.UTF-8",
                   kSettingsSection + "\"LangId\"=hex:11,04\n\"Bad\"=hex:1,2,3,\n", 1036, false},
        LangIdCase{"CaseOfKeyAndName", "de_DE.UTF-8",
                   "[SOFTWARE\\varnholt project\\QUORVEL]\n\"langid\"=hex:11,04\n", 0x0411, true}),
    [](const testing::TestParamInfo<LangIdCase>& info) { return info.param.name; });

// Only the current-user root is read. The same value under the classes root leaves the de_DE
// default 1031.
TEST(LangIdTest, TheClassesRootDoesNotCount) {
    SKIP_UNLESS_LOCALE_GIVES_USERS_LANGUAGE("de_DE.UTF-8");
    RegistryFixture fixture("de_DE.UTF-8");
    fixture.WriteClassesRoot(kSettingsSection + "\"LangId\"=hex:11,04\n");
    EXPECT_EQ(SettingsReader().GetLangId(), 1031);
}

// The first GetLangId keeps its answer. A later change to the file is not seen and costs no
// platform call, while a new reader sees it at once. MarkPending makes the same object read the
// file again.
TEST(LangIdTest, ReadOnceUntilMarkedPending) {
    RegistryFixture fixture("de_DE.UTF-8");
    fixture.WriteLangId("hex:11,04");
    SettingsReader settings;
    ASSERT_EQ(settings.GetLangId(), 0x0411);

    fixture.WriteLangId("hex:09,04");
    // Zero platform calls during the lambda shows that the kept value is returned without touching
    // the file.
    EXPECT_EQ(CountPlatformCalls([&settings] { EXPECT_EQ(settings.GetLangId(), 0x0411); }), 0);
    EXPECT_EQ(SettingsReader().GetLangId(), 0x0409);

    settings.MarkPending();
    EXPECT_EQ(settings.GetLangId(), 0x0409);
}

TEST(LangIdTest, AFailedReadLeavesTheDefault) {
    SKIP_UNLESS_LOCALE_GIVES_USERS_LANGUAGE("de_DE.UTF-8");
    // A failure of either the open or the read must give the locale default, not part of the
    // stored value.
    for (const platform::Call call : {platform::Call::Open, platform::Call::Read}) {
        RegistryFixture fixture("de_DE.UTF-8");
        fixture.WriteLangId("hex:11,04");
        // The guard is declared inside the loop, so each iteration plans its fault under its own
        // guard.
        FaultGuard guard;
        platform::fault::FailCalls(call, EIO);
        EXPECT_EQ(SettingsReader().GetLangId(), 1031) << platform::CallName(call);
        EXPECT_TRUE(platform::fault::Delivered());
    }
}

// --- QueryValue ---

struct QueryCase {
    const char* name;
    std::string data;  // the value's data in the file; empty: no such value
    bool nullBuffer;
    std::uint32_t bufferSize;
    std::uint32_t expected;
    Bytes buffer;  // the buffer afterwards
};

// Names the case in failure messages.
void PrintTo(const QueryCase& c, std::ostream* os) {
    *os << c.name;
}

class QueryValueTest : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryValueTest, ReadsRawBytes) {
    const QueryCase& c = GetParam();
    RegistryFixture fixture;
    // The file always holds a neighbour value "Other", so the key exists. "Value" is written only
    // when the case has data, which makes MissingValue a missing value and not a missing key.
    fixture.WriteCurrentUser("[Software\\Test]\n\"Other\"=hex:ff\n" +
                             (c.data.empty() ? "" : "\"Value\"=" + c.data + "\n"));
    // Six bytes of 0xAA show exactly how many bytes QueryValue wrote and that nothing is written
    // past them.
    Bytes buffer(6, 0xAA);
    SettingsReader settings;
    EXPECT_EQ(settings.QueryValue(c.nullBuffer ? nullptr : buffer.data(), c.bufferSize,
                                  RegistryRoot::CurrentUser, u"Software\\Test", u"Value"),
              c.expected);
    EXPECT_EQ(buffer, c.buffer);
}

// The result is the value's byte count, and bytes are copied only when they all fit.
// dword:04030201 is stored as 01 02 03 04 and fills a 4-byte buffer, but a 3-byte buffer gets
// nothing and 0 is returned. A null buffer returns the size whatever bufferSize says, for example
// 8 for "abc", which is four UTF-16 units with the terminator. A zero-byte value returns 0, just
// like a missing one.
INSTANTIATE_TEST_SUITE_P(
    Buffers, QueryValueTest,
    testing::Values(
        QueryCase{"FitsExactly", "dword:04030201", false, 4, 4, Bytes{1, 2, 3, 4, 0xAA, 0xAA}},
        QueryCase{"LargerBuffer", "hex:01,02", false, 6, 2, Bytes{1, 2, 0xAA, 0xAA, 0xAA, 0xAA}},
        QueryCase{"SmallerBufferUntouched", "dword:04030201", false, 3, 0, Bytes(6, 0xAA)},
        QueryCase{"NullBufferGivesTheSize", "\"abc\"", true, 0, 8, Bytes(6, 0xAA)},
        QueryCase{"NullBufferWithAnySize", "hex:01,02,03", true, 1, 3, Bytes(6, 0xAA)},
        QueryCase{"ZeroBytesLikeAFailure", "hex:", false, 6, 0, Bytes(6, 0xAA)},
        QueryCase{"ZeroBytesNullBuffer", "hex:", true, 0, 0, Bytes(6, 0xAA)},
        QueryCase{"MissingValue", "", false, 6, 0, Bytes(6, 0xAA)},
        QueryCase{"MissingValueNullBuffer", "", true, 0, 0, Bytes(6, 0xAA)}),
    [](const testing::TestParamInfo<QueryCase>& info) { return info.param.name; });

// The first call runs before any file exists. A missing file, a missing key and the wrong root all
// return 0; only the right root and key give the one-byte value.
TEST(QueryValueTest, MissingKeyOrFileReadsNothing) {
    RegistryFixture fixture;
    SettingsReader settings;
    std::uint8_t buffer[4] = {};
    EXPECT_EQ(
        settings.QueryValue(buffer, 4, RegistryRoot::CurrentUser, u"Software\\Test", u"Value"), 0u);
    fixture.WriteCurrentUser("[Software\\Test]\n\"Value\"=hex:01\n");
    EXPECT_EQ(
        settings.QueryValue(buffer, 4, RegistryRoot::CurrentUser, u"Software\\Absent", u"Value"),
        0u);
    EXPECT_EQ(
        settings.QueryValue(buffer, 4, RegistryRoot::ClassesRoot, u"Software\\Test", u"Value"), 0u);
    EXPECT_EQ(
        settings.QueryValue(buffer, 4, RegistryRoot::CurrentUser, u"Software\\Test", u"Value"), 1u);
}

// --- IsRunningOnWine ---

// Forgets the process-wide answer before and after each case.
class WineAnswerScope {
  public:
    // This is needed because IsRunningOnWine keeps its first answer for the whole process, as
    // AskedOncePerProcess shows.
    WineAnswerScope() { ResetWineAnswerForTesting(); }
    ~WineAnswerScope() { ResetWineAnswerForTesting(); }
    WineAnswerScope(const WineAnswerScope&) = delete;
    WineAnswerScope& operator=(const WineAnswerScope&) = delete;
};

struct WineCase {
    const char* name;
    std::optional<std::string> classesRoot;  // nothing: no file
    int expected;
};

// Names the case in failure messages.
void PrintTo(const WineCase& c, std::ostream* os) {
    *os << c.name;
}

class WineTest : public testing::TestWithParam<WineCase> {};

// The scope begins after the file is written and before the call, so this case's file is the one
// read.
TEST_P(WineTest, AnswersFromTheVersionText) {
    const WineCase& c = GetParam();
    RegistryFixture fixture;
    if (c.classesRoot) {
        fixture.WriteClassesRoot(*c.classesRoot);
    }
    WineAnswerScope scope;
    EXPECT_EQ(IsRunningOnWine(), c.expected);
}

std::string WineVersion(const std::string& data) {
    return kWineSection + "\"WineVersion\"=" + data + "\n";
}

// The answer is 1 when the value exists and its text, read as UTF-16 up to the first zero unit or
// the end, is anything but exactly "0". A lone odd byte counts as a character, so hex:30 reads
// "0". "", "00" and four zero bytes give 1, while hex:30,00,00,00,31,00 stops at "0" and gives 0.
// Up to 200 bytes are accepted: 99 sevens plus the terminator is 200 bytes and gives 1, while 202
// or 201 bytes give 0. The .substr(4) drops "hex:", so 2 + 198 bytes make 200.
INSTANTIATE_TEST_SUITE_P(
    Settings, WineTest,
    testing::Values(
        WineCase{"NoFile", std::nullopt, 0},
        WineCase{"KeyMissing",
                 "[CLSID\\{00000000-0000-0000-0000-000000000000}]\n"
                 "\"WineVersion\"=\"8.0\"\n",
                 0},
        WineCase{"ValueMissing", kWineSection + "\"Other\"=\"8.0\"\n", 0},
        WineCase{"TextZero", WineVersion("\"0\""), 0},
        WineCase{"TextVersion", WineVersion("\"8.0\""), 1},
        WineCase{"TextEmpty", WineVersion("\"\""), 1},
        WineCase{"TextZeroZero", WineVersion("\"00\""), 1},
        WineCase{"TextZeroBlank", WineVersion("\"0 \""), 1},
        WineCase{"DwordZeroIsEmptyText", WineVersion("dword:00000000"), 1},
        WineCase{"ZeroWithoutTerminator", WineVersion("hex:30,00"), 0},
        WineCase{"TextEndsAtFirstZero", WineVersion("hex:30,00,00,00,31,00"), 0},
        WineCase{"OddByteCountsAsCharacter", WineVersion("hex:30"), 0},
        WineCase{"ZeroBytes", WineVersion("hex:"), 1},
        WineCase{"TwoHundredBytes", WineVersion("\"" + std::string(99, '7') + "\""), 1},
        WineCase{"TwoHundredBytesOfZero", WineVersion("hex:30,00," + HexOf(198, "00").substr(4)),
                 0},
        WineCase{"TooLongText", WineVersion("\"" + std::string(100, '7') + "\""), 0},
        WineCase{"TooLongBytes", WineVersion(HexOf(201, "30")), 0},
        WineCase{"CaseOfKeyAndName",
                 "[clsid\\{3d9e5c21-7a4b-4f08-b6d2-91c4e07a5f3b}]\n\"WINEVERSION\"=\"5\"\n", 1},
        WineCase{"MalformedFile", WineVersion("\"8.0\"") + "garbage\n", 0}),
    [](const testing::TestParamInfo<WineCase>& info) { return info.param.name; });

// Only the classes root is read, so the same value under the current user answers 0.
TEST(WineTest, TheCurrentUserDoesNotCount) {
    RegistryFixture fixture;
    fixture.WriteCurrentUser(WineVersion("\"8.0\""));
    WineAnswerScope scope;
    EXPECT_EQ(IsRunningOnWine(), 0);
}

TEST(WineTest, AskedOncePerProcess) {
    RegistryFixture fixture;
    WineAnswerScope scope;
    ASSERT_EQ(IsRunningOnWine(), 0);

    // Once known, the answer costs no call and ignores later changes of the settings.
    fixture.WriteClassesRoot(WineVersion("\"8.0\""));
    EXPECT_EQ(CountPlatformCalls([] { EXPECT_EQ(IsRunningOnWine(), 0); }), 0);

    // After a reset the new file is read and gives 1. Removing the file afterwards changes
    // nothing, because the kept answer is used without any platform call.
    ResetWineAnswerForTesting();
    ASSERT_EQ(IsRunningOnWine(), 1);
    std::filesystem::remove(fixture.Folder() / "HKEY_CLASSES_ROOT.reg");
    EXPECT_EQ(CountPlatformCalls([] { EXPECT_EQ(IsRunningOnWine(), 1); }), 0);
}

// A failed read answers 0 rather than an error, even though the file holds a version.
TEST(WineTest, AFailedReadAnswersNo) {
    RegistryFixture fixture;
    fixture.WriteClassesRoot(WineVersion("\"8.0\""));
    WineAnswerScope scope;
    FaultGuard guard;
    platform::fault::FailCalls(platform::Call::Read, EIO);
    EXPECT_EQ(IsRunningOnWine(), 0);
    EXPECT_TRUE(platform::fault::Delivered());
}

}  // namespace
