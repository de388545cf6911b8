// Start-up of a console run: the language library of the chosen language, its
// version, and the two fixed start-up errors.
#include <algorithm>
#include <clocale>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "basics/MessageText.h"
#include "platform/native_text.h"
#include "shell/Startup.h"
#include "shell/UserLanguage.h"
#include "storage/Paths.h"
#include "support/message_fixture.h"
#include "support/registry_fixture.h"

using namespace storage;
using namespace basics;
using namespace shell;

namespace {

// The two start-up messages are fixed texts, compared character for character because LoadLanguage
// returns them as its message.
TEST(StartupTextTest, FixedTexts) {
    EXPECT_EQ(std::u16string(kCannotLoadLibraryText), u"Cannot load the resource DLL");
    EXPECT_EQ(std::u16string(kWrongLibraryVersionText), u"Incorrect version of resource DLL");
}

struct PathCase {
    std::u16string folder;
    unsigned id;
    std::u16string_view library;
    std::u16string tail;  // after the folder, '/' standing for the system's separator
};

TEST(LanguageLibraryPathTest, FolderLangIdLanguageLibrary) {
    // LanguageLibraryPath appends LangId, the id in decimal and the library name to the folder as
    // given. Ids 0 and 65535 show that the digits are neither padded nor limited.
    const PathCase cases[] = {
        {u"/opt/quorvel/", 1033, kVermutaLibraryName, u"LangId/1033/VermutaRes.txt"},
        {u"/opt/quorvel/", 1041, kSalvaneLibraryName, u"LangId/1041/SalvaneRes.txt"},
        {u"/", 0, kSalvaneLibraryName, u"LangId/0/SalvaneRes.txt"},
        {u"/a b/", 65535, kVermutaLibraryName, u"LangId/65535/VermutaRes.txt"},
    };
    for (const PathCase& c : cases) {
        std::u16string expected = c.folder + c.tail;
        // Only the part after the folder is switched to the system separator; the folder string's
        // own '/' stays as written.
        std::replace(expected.begin() + c.folder.size(), expected.end(), u'/',
                     storage::kNativeSeparator);
        EXPECT_EQ(LanguageLibraryPath(c.folder, c.id, c.library), expected)
            << platform::ToUtf8(expected);
    }
}

TEST(ProgramFolderTest, IsTheRunningProgramsFolderWithItsSeparator) {
    // On Linux, /proc/self/exe links to the running program, so its parent folder plus "/" is the
    // expected result.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(GetProgramFolder(), program.parent_path().u16string() + u"/");
}

// Each case starts with no library installed and ends with none, in the locale it found.
class StartupScope {
  public:
    // The locale name is copied into a string because later setlocale calls may overwrite the text
    // that setlocale returns.
    StartupScope() : locale_(std::setlocale(LC_ALL, nullptr)) { InstallMessageLibrary(nullptr); }
    ~StartupScope() {
        InstallMessageLibrary(nullptr);
        std::setlocale(LC_ALL, locale_.c_str());
    }
    StartupScope(const StartupScope&) = delete;
    StartupScope& operator=(const StartupScope&) = delete;

  private:
    std::string locale_;
};

// A library file to create as program/LangId/<id>/<name> inside the fixture folder.
struct LibraryFile {
    unsigned id;
    std::u16string_view name;
    std::string text;
};

// A library text with the version under key 1 and a sample text under key 300, the two keys these
// tests read.
std::string Library(const std::u16string& version, const std::u16string& text300) {
    return MakeLibraryText({{1, version}, {300, text300}});
}

// languageId is the language LoadLanguage reports, even when it fails. detailPart is text the
// detail must contain, and an empty one matches any detail.
struct StartupCase {
    const char* name;
    std::string lang;
    std::optional<std::string> langIdData;  // the "LangId" setting; nothing: none
    std::vector<LibraryFile> libraries;
    StartupStatus status;
    unsigned languageId;
    std::string detailPart;
    std::optional<std::u16string> text300;  // text 300 afterwards; nothing: no library
};

// Names the case in failure messages.
void PrintTo(const StartupCase& c, std::ostream* os) {
    *os << c.name;
}

class StartupTest : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupTest, LoadsChecksAndInstalls) {
    const StartupCase& c = GetParam();
    SKIP_UNLESS_LOCALE_GIVES_USERS_LANGUAGE(c.lang);
    // Each case builds its own settings and program folder, and its libraries are written under
    // fixture.Folder()/program.
    RegistryFixture fixture(c.lang);
    if (c.langIdData) {
        fixture.WriteLangId(*c.langIdData);
    }
    const std::filesystem::path program = fixture.Folder() / "program";
    for (const LibraryFile& library : c.libraries) {
        WriteFixtureFile(program / "LangId" / std::to_string(library.id) / library.name,
                         library.text);
    }
    // The scope begins after the files are written and before the locale is probed, so both the
    // probe and LoadLanguage run inside it and the locale is restored afterwards.
    StartupScope scope;
    // The locale the start should choose: that of the language shown, when the system has
    // it; else the one in force stays.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const std::string chosen = LocaleNameForLanguage(c.languageId);
    const bool installed = std::setlocale(LC_ALL, chosen.c_str()) != nullptr;
    std::setlocale(LC_ALL, before.c_str());

    // The folder passed in ends with the system separator, the same form GetProgramFolder gives.
    const std::u16string programFolder = program.u16string() + storage::kNativeSeparator;
    const StartupResult result = LoadLanguage(kVermutaLibraryName, programFolder);
    // The locale switch is checked only when the start is ready.
    if (result.Ready()) {
        EXPECT_EQ(std::setlocale(LC_ALL, nullptr), installed ? chosen : before);
    }

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.Ready(), c.status == StartupStatus::Ready);
    switch (c.status) {
        case StartupStatus::Ready:
            EXPECT_EQ(result.message, u"");
            break;
        case StartupStatus::CannotLoadLibrary:
            EXPECT_EQ(result.message, u"Cannot load the resource DLL");
            break;
        case StartupStatus::WrongLibraryVersion:
            EXPECT_EQ(result.message, u"Incorrect version of resource DLL");
            break;
    }
    EXPECT_EQ(result.languageId, c.languageId);
    // The path is reported for the language tried even when loading fails, so the detail can name
    // the missing file.
    EXPECT_EQ(result.libraryPath,
              LanguageLibraryPath(programFolder, c.languageId, kVermutaLibraryName));
    // A path in the detail is written with the system's separator.
    std::string detailPart = c.detailPart;
    std::replace(detailPart.begin(), detailPart.end(), '/',
                 static_cast<char>(storage::kNativeSeparator));
    EXPECT_NE(result.detail.find(detailPart), std::string::npos) << result.detail;
    // After a wrong version the library stays installed and text 300 can be read; a failed load
    // leaves none installed.
    EXPECT_EQ(FindMessageText(300), c.text300);
}

// A library with the accepted version "6.4" and an English text 300.
const std::string kGood = Library(u"6.4", u"English");

// A LangId setting wins over the locale, so 0x0411 gives 1041 even under de_DE, and it never falls
// back when its library is missing. A language taken from the locale falls back to 1033 only when
// its file is absent; a broken 1031 library fails as 1031. When 1033 is missing too, the failure
// names 1033. Key 1 must be exactly "6.4". A blank before or after it, "6.40", "6.3", a line break
// or no key 1 gives WrongLibraryVersion.
INSTANTIATE_TEST_SUITE_P(
    Languages, StartupTest,
    testing::Values(StartupCase{"GoodLibrary",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, kGood}},
                                StartupStatus::Ready,
                                1033,
                                "",
                                u"English"},
                    // A language that only the locale names falls back to English when
                    // it has no library, not when its library is there or broken.
                    StartupCase{"UsersLanguageWithoutLibraryGetsEnglish",
                                "fr_FR.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, kGood}},
                                StartupStatus::Ready,
                                1033,
                                "",
                                u"English"},
                    StartupCase{"UsersLanguageWithItsLibrary",
                                "de_DE.UTF-8",
                                std::nullopt,
                                {{1031, kVermutaLibraryName, Library(u"6.4", u"Deutsch")},
                                 {1033, kVermutaLibraryName, kGood}},
                                StartupStatus::Ready,
                                1031,
                                "",
                                u"Deutsch"},
                    StartupCase{"UsersLanguageWithABrokenLibrary",
                                "de_DE.UTF-8",
                                std::nullopt,
                                {{1031, kVermutaLibraryName, kGood + "no tab on this line\n"},
                                 {1033, kVermutaLibraryName, kGood}},
                                StartupStatus::CannotLoadLibrary,
                                1031,
                                "LangId/1031/VermutaRes.txt",
                                std::nullopt},
                    StartupCase{"NeitherTheUsersLanguageNorEnglish",
                                "ja_JP.UTF-8",
                                std::nullopt,
                                {{1031, kVermutaLibraryName, Library(u"6.4", u"Deutsch")}},
                                StartupStatus::CannotLoadLibrary,
                                1033,
                                "LangId/1033/VermutaRes.txt",
                                std::nullopt},
                    StartupCase{"SettingChoosesAnotherLanguage",
                                "de_DE.UTF-8",
                                "hex:11,04",
                                {{1031, kVermutaLibraryName, Library(u"6.4", u"Deutsch")},
                                 {1041, kVermutaLibraryName, Library(u"6.4", u"Japanese")}},
                                StartupStatus::Ready,
                                1041,
                                "",
                                u"Japanese"},
                    StartupCase{"SettingChoosesAMissingLanguage",
                                "en_US.UTF-8",
                                "hex:11,04",
                                {{1033, kVermutaLibraryName, kGood}},
                                StartupStatus::CannotLoadLibrary,
                                1041,
                                "LangId/1041/VermutaRes.txt",
                                std::nullopt},
                    StartupCase{"OnlyTheOtherProgramsLibrary",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kSalvaneLibraryName, kGood}},
                                StartupStatus::CannotLoadLibrary,
                                1033,
                                "LangId/1033/VermutaRes.txt",
                                std::nullopt},
                    StartupCase{"MalformedLibrary",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, kGood + "no tab on this line\n"}},
                                StartupStatus::CannotLoadLibrary,
                                1033,
                                "LangId/1033/VermutaRes.txt",
                                std::nullopt},
                    StartupCase{"VersionWithTrailingBlank",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, Library(u"6.4 ", u"English")}},
                                StartupStatus::WrongLibraryVersion,
                                1033,
                                "\"6.4 \"",
                                u"English"},
                    StartupCase{"VersionSixFourty",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, Library(u"6.40", u"English")}},
                                StartupStatus::WrongLibraryVersion,
                                1033,
                                "\"6.40\"",
                                u"English"},
                    StartupCase{"VersionWithLeadingBlank",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, Library(u" 6.4", u"English")}},
                                StartupStatus::WrongLibraryVersion,
                                1033,
                                "\" 6.4\"",
                                u"English"},
                    StartupCase{"OlderVersion",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, Library(u"6.3", u"English")}},
                                StartupStatus::WrongLibraryVersion,
                                1033,
                                "\"6.3\"",
                                u"English"},
                    StartupCase{"VersionWithLineBreak",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, Library(u"6.4\n", u"English")}},
                                StartupStatus::WrongLibraryVersion,
                                1033,
                                "LangId/1033",
                                u"English"},
                    StartupCase{"NoVersionText",
                                "en_US.UTF-8",
                                std::nullopt,
                                {{1033, kVermutaLibraryName, MakeLibraryText({{300, u"English"}})}},
                                StartupStatus::WrongLibraryVersion,
                                1033,
                                "no version text",
                                u"English"}),
    [](const testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

TEST(StartupFailureTest, ALibraryThatIsAFolderCannotBeLoaded) {
    RegistryFixture fixture("en_US.UTF-8");
    const std::filesystem::path program = fixture.Folder() / "program";
    // create_directories makes VermutaRes.txt itself a folder, so the library path names a folder
    // and not a file.
    std::filesystem::create_directories(program / "LangId" / "1033" / "VermutaRes.txt");
    StartupScope scope;
    const std::u16string programFolder = program.u16string() + storage::kNativeSeparator;
    const StartupResult result = LoadLanguage(kVermutaLibraryName, programFolder);
    EXPECT_EQ(result.status, StartupStatus::CannotLoadLibrary);
    EXPECT_EQ(result.message, kCannotLoadLibraryText);
    EXPECT_EQ(FindMessageText(1), std::nullopt);
}

TEST(StartupFailureTest, WithoutAProgramFolderNothingIsLoaded) {
    RegistryFixture fixture("en_US.UTF-8");
    // A library relative to the current folder must not be picked up.
    StartupScope scope;
    const StartupResult result = LoadLanguage(kVermutaLibraryName, u"");
    EXPECT_EQ(result.status, StartupStatus::CannotLoadLibrary);
    EXPECT_EQ(result.message, kCannotLoadLibraryText);
    // The detail must still say something even though there is no folder to name.
    EXPECT_FALSE(result.detail.empty());
    EXPECT_EQ(FindMessageText(1), std::nullopt);
}

// A failed version check leaves the old library installed, and a later good start must replace it,
// so text 300 then reads "New" and not "Old".
TEST(StartupFailureTest, ALaterGoodStartReplacesTheLibrary) {
    RegistryFixture fixture("en_US.UTF-8");
    const std::filesystem::path program = fixture.Folder() / "program";
    const std::filesystem::path library = program / "LangId" / "1033" / "VermutaRes.txt";
    StartupScope scope;
    WriteFixtureFile(library, Library(u"6.40", u"Old"));
    ASSERT_EQ(LoadLanguage(kVermutaLibraryName, program.u16string() + u"/").status,
              StartupStatus::WrongLibraryVersion);
    WriteFixtureFile(library, Library(u"6.4", u"New"));
    ASSERT_TRUE(LoadLanguage(kVermutaLibraryName, program.u16string() + u"/").Ready());
    EXPECT_EQ(LoadMessageText(300), u"New");
}

TEST(StartupFailureTest, TheRunningProgramsFolderIsSearched) {
    SKIP_UNLESS_LOCALE_GIVES_USERS_LANGUAGE("en_US.UTF-8");
    RegistryFixture fixture("en_US.UTF-8");
    StartupScope scope;
    const std::u16string expected =
        LanguageLibraryPath(GetProgramFolder(), 1033, kVermutaLibraryName);
    // With no folder given, LoadLanguage looks in GetProgramFolder(), the folder of the running
    // test program.
    const StartupResult result = LoadLanguage(kVermutaLibraryName);
    EXPECT_EQ(result.libraryPath, expected);
    // The build copies the shipped libraries beside the programs; without them the
    // start fails as it must.
    const bool shipped = std::filesystem::is_regular_file(std::filesystem::path(expected));
    EXPECT_EQ(result.status, shipped ? StartupStatus::Ready : StartupStatus::CannotLoadLibrary);
}

}  // namespace
