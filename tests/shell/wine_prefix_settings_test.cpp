// Quorvel's own settings in a Wine prefix: the language they give where no settings file
// of ours exists, which file wins, and where the prefix is.
#include <cerrno>
#include <clocale>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "platform/testing/fault.h"
#include "shell/RegistryStore.h"
#include "shell/ResourceLibrary.h"
#include "shell/SettingsReader.h"
#include "shell/Startup.h"
#include "support/env_guard.h"
#include "support/fault_guard.h"
#include "support/registry_fixture.h"

using namespace shell;

namespace {

namespace fs = std::filesystem;

// A file without this header line is not read as Wine's: the NotAWineFile case gives the default
// even though its key and value are right.
const std::string kWineHead =
    "WINE REGISTRY Version 2\n"
    ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n"
    "\n"
    "#arch=win64\n"
    "\n";
// Wine doubles the backslashes in key names and follows the name with a timestamp. A header with
// single backslashes (UnescapedBackslashes) does not match the key.
const std::string kQuorvelKeyLine =
    "[Software\\\\Varnholt Project\\\\Quorvel] 1700000000\n#time=1da2b3c4d5e6f70\n";

// The user.reg of a prefix whose Quorvel has the value line `langId` in its key.
std::string UserReg(const std::string& langId) {
    // The value line comes straight after the Quorvel key's header, so it belongs to that key.
    return kWineHead + kQuorvelKeyLine + langId + "\n";
}

// Settings as a user's programs find them: no QUORVEL_REGISTRY_DIR, our own file under
// XDG_CONFIG_HOME and Quorvel's in WINEPREFIX (or HOME/.wine), all in a scratch folder.
class PrefixSettings {
  public:
    // Every place the reader looks points into the fixture's scratch folder, so nothing of the
    // real user's is read. The lang argument sets the user's default: ja_JP.UTF-8 gives 1041
    // wherever no setting applies.
    explicit PrefixSettings(const std::string& lang) : base_(lang) {
        EnvGuard& environment = base_.Environment();
        environment.Unset("QUORVEL_REGISTRY_DIR");
        environment.Set("XDG_CONFIG_HOME", (base_.Folder() / "config").string());
        environment.Set("HOME", (base_.Folder() / "home").string());
        environment.Set("WINEPREFIX", Prefix().string());
    }

    fs::path Prefix() const { return base_.Folder() / "prefix"; }
    fs::path OwnFile() const {
        return base_.Folder() / "config" / "Varnholt Project" / "HKEY_CURRENT_USER.reg";
    }
    void WriteOwnFile(std::string_view text) const { WriteFixtureFile(OwnFile(), text); }
    void WriteUserReg(std::string_view text) const {
        WriteFixtureFile(Prefix() / "user.reg", text);
    }
    // This is the file read when WINEPREFIX is unset or empty.
    void WriteHomeUserReg(std::string_view text) const {
        WriteFixtureFile(base_.Folder() / "home" / ".wine" / "user.reg", text);
    }
    EnvGuard& Environment() { return base_.Environment(); }
    const fs::path& Folder() const { return base_.Folder(); }

  private:
    RegistryFixture base_;
};

// Windows reads the settings from its own registry, never from a file of Wine's.
class WinePrefixTest : public testing::Test {
  protected:
    // Skipping in SetUp skips every test built on this fixture, including the parameterised ones
    // derived from it.
    void SetUp() override {
#ifdef _WIN32
        GTEST_SKIP() << "Windows reads its own registry";
#endif
    }
};

// --- The language from the prefix's user.reg ---

struct UserRegCase {
    const char* name;
    std::optional<std::string> userReg;  // nothing: no file
    std::uint16_t expected;              // the user's default is 1041
};

// Names the case in failure messages.
void PrintTo(const UserRegCase& c, std::ostream* os) {
    *os << c.name;
}

// With ja_JP.UTF-8 as the locale, 1041 in a case means the prefix gave nothing usable. "hex:07,04"
// is read as the bytes 0x07 and 0x04, giving 0x0407.
class UserRegLanguageTest : public WinePrefixTest,
                            public testing::WithParamInterface<UserRegCase> {};

// The typed form hex(3) reads like plain hex, and a value continued with a backslash and a new
// line is joined. A LangId under another key, or under Quorvel's own subkey History, is not taken.
// Key and value names match whatever their case.
TEST_P(UserRegLanguageTest, ChoosesTheLanguage) {
    const UserRegCase& c = GetParam();
    PrefixSettings settings("ja_JP.UTF-8");
    if (c.userReg) {
        settings.WriteUserReg(*c.userReg);
    }
    SettingsReader reader;
    EXPECT_EQ(reader.GetLangId(), c.expected);
    // Quorvel's language is a wish, not a setting of ours: it gives way as the locale's does.
    EXPECT_FALSE(reader.LangIdFromSetting());
}

// Both libraries are version 6.4. The prefix asks first for hex:0c,04, which has no library, so
// 1033 is shown. hex:07,04 gives 1031, which has one. The locale and the installed library are put
// back at the end, since the loading runs in this test without a fixture that would do it.
TEST_F(WinePrefixTest, QuorvelsLanguageWithoutALibraryOfOursGivesWayToEnglish) {
    PrefixSettings settings("en_US.UTF-8");
    const fs::path program = settings.Folder() / "program";
    WriteFixtureFile(program / "LangId" / "1033" / "VermutaRes.txt", "1\t6.4\n");
    WriteFixtureFile(program / "LangId" / "1031" / "VermutaRes.txt", "1\t6.4\n");
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    struct Case {
        const char* langId;
        unsigned shown;
    };
    for (const Case& c : {Case{"hex:0c,04", 1033}, Case{"hex:07,04", 1031}}) {
        SCOPED_TRACE(c.langId);
        settings.WriteUserReg(UserReg(std::string("\"LangId\"=") + c.langId));
        const StartupResult startup = LoadLanguage(kVermutaLibraryName, program.u16string() + u"/");
        EXPECT_TRUE(startup.Ready()) << startup.detail;
        EXPECT_EQ(startup.languageId, c.shown);
    }
    InstallMessageLibrary(nullptr);
    std::setlocale(LC_ALL, locale.c_str());
}

// One bad hex digit, or a file cut off inside a continued value, makes the whole file give 1041.
// This holds even though the LangId line before it was well formed, so a damaged file yields
// nothing rather than what was read up to the damage.
INSTANTIATE_TEST_SUITE_P(
    Prefix, UserRegLanguageTest,
    testing::Values(
        UserRegCase{"NoFile", std::nullopt, 1041},
        UserRegCase{"Binary", UserReg("\"LangId\"=hex:07,04"), 0x0407},
        UserRegCase{"TypedBinary", UserReg("\"LangId\"=hex(3):07,04"), 0x0407},
        UserRegCase{"Continued", UserReg("\"LangId\"=hex(3):07,\\\n  04"), 0x0407},
        // Four bytes do not fit the two that are read, as in a file of ours.
        UserRegCase{"DwordTooLarge", UserReg("\"LangId\"=dword:00000407"), 1041},
        UserRegCase{"AmongOtherKeys",
                    kWineHead + "[Software\\\\Wine\\\\Fonts] 1\n\"LangId\"=hex:11,04\n\n" +
                        kQuorvelKeyLine +
                        "\"Window\"=hex(3):00,01,\\\n  02,03\n\"LangId\"=hex:07,04\n" +
                        "\"Title\"=\"C:\\\\Notes \\\"x\\\" \\x00e4\"\n\n" +
                        "[Software\\\\Varnholt Project\\\\Quorvel\\\\History] 1\n" +
                        "\"LangId\"=hex:09,04\n",
                    0x0407},
        UserRegCase{
            "KeyOfOtherCase",
            kWineHead + "[software\\\\VARNHOLT PROJECT\\\\quorvel] 1\n\"langid\"=hex:07,04\n",
            0x0407},
        UserRegCase{"KeyMissing", kWineHead + "[Software\\\\Wine] 1\n\"LangId\"=hex:07,04\n", 1041},
        UserRegCase{"ValueMissing", UserReg("\"Version\"=\"6.4\""), 1041},
        UserRegCase{"UnescapedBackslashes",
                    kWineHead + "[Software\\Varnholt Project\\Quorvel] 1\n\"LangId\"=hex:07,04\n",
                    1041},
        UserRegCase{"DamagedFile", UserReg("\"LangId\"=hex:07,04\n\"Next\"=hex:0g"), 1041},
        UserRegCase{"CutOffInAValue", UserReg("\"LangId\"=hex:07,04\n\"Next\"=hex:01,\\"), 1041},
        UserRegCase{"NotAWineFile",
                    "Windows Registry Editor Version 5.00\n\n"
                    "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=hex:07,04\n",
                    1041}),
    [](const testing::TestParamInfo<UserRegCase>& info) { return info.param.name; });

// --- Our own file comes first ---

struct OwnFileCase {
    const char* name;
    std::optional<std::string> ownFile;  // nothing: no file
    std::uint16_t expected;              // the prefix says 0x0407, the user's default 1041
};

// Names the case in failure messages.
void PrintTo(const OwnFileCase& c, std::ostream* os) {
    *os << c.name;
}

class OwnFileFirstTest : public WinePrefixTest, public testing::WithParamInterface<OwnFileCase> {};

// The prefix always says 0x0407. Any file of ours, even an empty one, one without LangId or one
// with a broken header, stops the prefix from being consulted, and the result is then that file's
// LangId or the default 1041.
TEST_P(OwnFileFirstTest, ThePrefixCountsOnlyWithoutOurFile) {
    const OwnFileCase& c = GetParam();
    PrefixSettings settings("ja_JP.UTF-8");
    settings.WriteUserReg(UserReg("\"LangId\"=hex:07,04"));
    if (c.ownFile) {
        settings.WriteOwnFile(*c.ownFile);
    }
    EXPECT_EQ(SettingsReader().GetLangId(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Prefix, OwnFileFirstTest,
    testing::Values(
        OwnFileCase{"NoOwnFile", std::nullopt, 0x0407},
        OwnFileCase{"OwnLangIdWins",
                    "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=hex:09,04\n", 0x0409},
        OwnFileCase{"OwnFileWithoutLangId", "[Software\\Varnholt Project\\Quorvel]\n", 1041},
        OwnFileCase{"OwnFileEmpty", "", 1041},
        OwnFileCase{"OwnFileMalformed", "[Software\\Varnholt Project\\Quorvel\n", 1041}),
    [](const testing::TestParamInfo<OwnFileCase>& info) { return info.param.name; });

// A folder where our file should be counts as our file being present, so the prefix is not read
// and the default 1041 stays.
TEST_F(WinePrefixTest, AFolderInPlaceOfOurFileIsNotPassedOver) {
    PrefixSettings settings("ja_JP.UTF-8");
    settings.WriteUserReg(UserReg("\"LangId\"=hex:07,04"));
    fs::create_directories(settings.OwnFile());
    EXPECT_EQ(SettingsReader().GetLangId(), 1041);
}

// Our file can be passed over only when it is known to be missing.
TEST_F(WinePrefixTest, OurFileThatCannotBeExaminedIsNotPassedOver) {
    struct Case {
        int error;
        std::uint16_t expected;
    };
    // Only ENOENT from the status call lets the prefix decide (0x0407). EACCES and EIO leave the
    // default. Delivered confirms that the injected failure was actually hit.
    for (const Case& c : {Case{ENOENT, 0x0407}, Case{EACCES, 1041}, Case{EIO, 1041}}) {
        PrefixSettings settings("ja_JP.UTF-8");
        settings.WriteUserReg(UserReg("\"LangId\"=hex:07,04"));
        FaultGuard guard;
        platform::fault::FailCalls(platform::Call::LinkStat, c.error);
        EXPECT_EQ(SettingsReader().GetLangId(), c.expected) << c.error;
        EXPECT_TRUE(platform::fault::Delivered());
    }
}

// A failure opening or reading user.reg gives the default 1041, never a value partly read.
TEST_F(WinePrefixTest, AFailedReadOfThePrefixLeavesTheDefault) {
    for (const platform::Call call : {platform::Call::Open, platform::Call::Read}) {
        PrefixSettings settings("ja_JP.UTF-8");
        settings.WriteUserReg(UserReg("\"LangId\"=hex:07,04"));
        FaultGuard guard;
        platform::fault::FailCalls(call, EIO);
        EXPECT_EQ(SettingsReader().GetLangId(), 1041) << platform::CallName(call);
        EXPECT_TRUE(platform::fault::Delivered());
    }
}

// --- Where the prefix is ---

TEST_F(WinePrefixTest, WithoutWinePrefixTheHomesWineFolder) {
    // A set WINEPREFIX is followed, giving 0x0407 from the prefix. Unset or empty, it gives way to
    // HOME/.wine, whose hex:0c,04 gives 0x040C.
    PrefixSettings settings("ja_JP.UTF-8");
    settings.WriteUserReg(UserReg("\"LangId\"=hex:07,04"));
    settings.WriteHomeUserReg(UserReg("\"LangId\"=hex:0c,04"));
    EXPECT_EQ(SettingsReader().GetLangId(), 0x0407);

    for (const std::optional<std::string>& unset :
         {std::optional<std::string>(), std::optional<std::string>("")}) {
        settings.Environment().Put("WINEPREFIX", unset);
        EXPECT_EQ(SettingsReader().GetLangId(), 0x040C);
    }
}

// With neither XDG_CONFIG_HOME nor HOME there is no path for our file, yet the prefix named by
// WINEPREFIX is still read.
TEST_F(WinePrefixTest, ReadWithoutAnyPlaceForOurFile) {
    PrefixSettings settings("ja_JP.UTF-8");
    settings.WriteUserReg(UserReg("\"LangId\"=hex:07,04"));
    settings.Environment().Unset("XDG_CONFIG_HOME");
    settings.Environment().Unset("HOME");
    ASSERT_EQ(RegistryFilePath(RegistryRoot::CurrentUser), u"");
    EXPECT_EQ(SettingsReader().GetLangId(), 0x0407);
}

// A folder of settings named for the programs is the whole store: tests and scripts that
// name an empty one get the user's default, whatever prefix the machine has.
TEST_F(WinePrefixTest, NeverReadWithAFolderOfOurOwn) {
    // Once QUORVEL_REGISTRY_DIR names a folder, neither the prefix nor HOME/.wine is read, even
    // when WINEPREFIX is unset.
    PrefixSettings settings("ja_JP.UTF-8");
    settings.WriteUserReg(UserReg("\"LangId\"=hex:07,04"));
    settings.WriteHomeUserReg(UserReg("\"LangId\"=hex:07,04"));
    settings.Environment().Set("QUORVEL_REGISTRY_DIR", (settings.Folder() / "empty").string());
    EXPECT_EQ(SettingsReader().GetLangId(), 1041);
    settings.Environment().Unset("WINEPREFIX");
    EXPECT_EQ(SettingsReader().GetLangId(), 1041);
}

// The classes root is ours alone: user.reg holds none of it, and a program on Linux does
// not run under Wine.
TEST_F(WinePrefixTest, OnlyTheCurrentUsersKeys) {
    // user.reg here holds only a CLSID key. The current-user open of kWineKey must succeed, the
    // classes-root open must fail, and IsRunningOnWine must answer 0. The reset calls on either
    // side keep its answer from carrying over between tests.
    PrefixSettings settings("ja_JP.UTF-8");
    settings.WriteUserReg(kWineHead +
                          "[CLSID\\\\{3D9E5C21-7A4B-4F08-B6D2-91C4E07A5F3B}] 1\n"
                          "\"WineVersion\"=\"8.0\"\n");
    EXPECT_TRUE(RegistryKey::Open(RegistryRoot::CurrentUser, shell::kWineKey));
    EXPECT_FALSE(RegistryKey::Open(RegistryRoot::ClassesRoot, shell::kWineKey));
    ResetWineAnswerForTesting();
    EXPECT_EQ(IsRunningOnWine(), 0);
    ResetWineAnswerForTesting();
}

struct PrefixPathCase {
    const char* name;
    std::optional<std::string> registryDir;
    std::optional<std::string> winePrefix;
    std::optional<std::string> home;
    std::u16string expected;
};

// Names the case in failure messages.
void PrintTo(const PrefixPathCase& c, std::ostream* os) {
    *os << c.name;
}

class WinePrefixPathTest : public testing::TestWithParam<PrefixPathCase> {};

TEST_P(WinePrefixPathTest, FollowsTheEnvironment) {
    const PrefixPathCase& c = GetParam();
    EnvGuard environment;
    environment.Put("QUORVEL_REGISTRY_DIR", c.registryDir);
    environment.Put("WINEPREFIX", c.winePrefix);
    environment.Put("HOME", c.home);
#ifdef _WIN32
    // On Windows no Wine path is ever given, so the expected value is empty whatever the case.
    const std::u16string expected;
#else
    const std::u16string& expected = c.expected;
#endif
    EXPECT_EQ(WineUserRegistryPath(), expected);
}

// A trailing separator on WINEPREFIX does not double the separator. An empty QUORVEL_REGISTRY_DIR
// counts as unset, while a non-empty one gives no path at all. A relative WINEPREFIX gives ""
// rather than falling back to HOME.
INSTANTIATE_TEST_SUITE_P(
    Environment, WinePrefixPathTest,
    testing::Values(PrefixPathCase{"WinePrefix", std::nullopt, "/srv/prefix", "/home/u",
                                   u"/srv/prefix/user.reg"},
                    PrefixPathCase{"WinePrefixWithSeparator", std::nullopt, "/srv/prefix/",
                                   "/home/u", u"/srv/prefix/user.reg"},
                    PrefixPathCase{"HomeWhenUnset", std::nullopt, std::nullopt, "/home/u",
                                   u"/home/u/.wine/user.reg"},
                    PrefixPathCase{"HomeWhenEmpty", "", "", "/home/u/", u"/home/u/.wine/user.reg"},
                    PrefixPathCase{"RelativeWinePrefix", std::nullopt, "prefix", "/home/u", u""},
                    PrefixPathCase{"NothingSet", std::nullopt, std::nullopt, std::nullopt, u""},
                    PrefixPathCase{"OwnFolderNamed", "/srv/settings", "/srv/prefix", "/home/u",
                                   u""}),
    [](const testing::TestParamInfo<PrefixPathCase>& info) { return info.param.name; });

}  // namespace
