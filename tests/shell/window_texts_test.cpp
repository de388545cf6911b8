// What the windows show when the start-up is not perfect: the box of a library that cannot
// be used, and the English text of a window text the user's library lacks.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "basics/MessageText.h"
#include "platform/native_text.h"
#include "shell/ResourceLibrary.h"
#include "shell/Startup.h"
#include "storage/UtilFile.h"
#include "support/error_capture.h"
#include "support/registry_fixture.h"

using namespace shell;

namespace {

namespace fs = std::filesystem;

// A program folder of the test's own, the language chosen by the setting, and no library
// installed before or after.
class WindowTextsTest : public testing::Test {
  protected:
    // The process locale is saved here and restored in the destructor. No message library is
    // installed at either end, so each test starts and ends with none.
    WindowTextsTest() : locale_(std::setlocale(LC_ALL, nullptr)) { InstallMessageLibrary(nullptr); }
    ~WindowTextsTest() override {
        InstallMessageLibrary(nullptr);
        std::setlocale(LC_ALL, locale_.c_str());
    }
    // Each library is a text file under LangId/<id>/. Its lines hold a key, a tab and a text, and
    // the line keyed 1 carries the version that the startup cases compare.
    void AddLibrary(unsigned id, const std::string& text) const {
        WriteFixtureFile(Program() / "LangId" / std::to_string(id) / "SalvaneRes.txt", text);
    }
    fs::path Program() const { return fixture_.Folder() / "program"; }
    // The trailing separator is part of the value, so the folder is passed to LoadLanguage ready
    // for the library's relative path to be appended.
    std::u16string ProgramFolder() const {
        return Program().u16string() + storage::kNativeSeparator;
    }

    RegistryFixture fixture_{"en_US.UTF-8"};
    std::string locale_;
};

// A complete English library at version 6.4. It has texts 300 and 313 and items 131 and 132 of
// dialog 111, written as 111.131 and 111.132.
const std::string kEnglish =
    "1\t6.4\n300\tRecovering\n313\tCa&ncel\n111.131\t&Browse...\n111.132\t&Recover\n";

TEST_F(WindowTextsTest, AWindowTextTheLibraryLacksIsTheEnglishOne) {
    struct Case {
        const char* name;
        const char* langId;  // the setting
        std::string english;
        bool fallsBack;
    };
    // The setting hex:07,04 selects library folder 1031 and hex:09,04 selects 1033. English texts
    // fill the gaps only when the chosen language is not English itself and an English library of
    // the same version 6.4 exists.
    const std::vector<Case> cases = {
        {"German without the texts", "hex:07,04", kEnglish, true},
        {"English without the texts", "hex:09,04", kEnglish, false},
        {"an English library of another version", "hex:07,04", "1\t6.3\n111.132\tRecover\n", false},
        {"no English library", "hex:07,04", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program folder is removed first so libraries written for an earlier case cannot
        // satisfy a later one.
        fs::remove_all(Program());
        fixture_.WriteLangId(c.langId);
        const std::string lacking = "1\t6.4\n300\tWiederherstellen\n111.131\t&Durchsuchen...\n";
        // The German-worded library lacks 313 and 111.132. It goes into the chosen language's
        // folder; with the English setting that folder is 1033 itself, so no second English
        // library is written.
        AddLibrary(std::string(c.langId) == "hex:09,04" ? 1033 : 1031, lacking);
        if (!c.english.empty() && std::string(c.langId) != "hex:09,04") {
            AddLibrary(1033, c.english);
        }
        ASSERT_TRUE(LoadLanguage(kSalvaneLibraryName, ProgramFolder()).Ready());
        EXPECT_EQ(FindDialogText(111, 131), u"&Durchsuchen...") << "the library's own text";
        EXPECT_EQ(FindDialogText(111, 132),
                  c.fallsBack ? std::optional<std::u16string>(u"&Recover") : std::nullopt);
        EXPECT_EQ(FindWindowMessage(313),
                  c.fallsBack ? std::optional<std::u16string>(u"Ca&ncel") : std::nullopt);
        EXPECT_EQ(FindDialogText(111, 0), std::nullopt) << "in neither library";
        // A run's log lines stay in the run's language, or fail as a missing text.
        EXPECT_EQ(basics::FindMessageText(313), std::nullopt);
        EXPECT_EQ(FindWindowMessage(300), u"Wiederherstellen");
        // The chooser's texts must be there: in neither library, they stop it.
        if (c.fallsBack) {
            EXPECT_EQ(LoadWindowMessage(313), u"Ca&ncel");
        } else {
            // With 313 in neither library, LoadWindowMessage must raise the missing-text failure
            // rather than return an empty text.
            EXPECT_TRUE(ThrowsMissingText([] { LoadWindowMessage(313); }));
        }
    }
}

TEST_F(WindowTextsTest, TheStartupBoxNamesTheFolderSearchedAndWhatToDo) {
    struct Case {
        const char* name;
        std::string library;  // the English library; empty: none
        bool programFolder;
        std::u16string first;  // the fixed text
        bool namesFolder;
    };
    // A line without a tab makes a library unusable, giving the same fixed text as no library at
    // all. Version 6.3 against 6.4 gives the version text instead. An empty program folder leaves
    // no folder for the box to name.
    const std::vector<Case> cases = {
        {"no library", "", true, kCannotLoadLibraryText, true},
        {"a damaged library", "1\t6.4\nno tab\n", true, kCannotLoadLibraryText, true},
        {"another version", "1\t6.3\n", true, kWrongLibraryVersionText, true},
        {"no program folder", "", false, kCannotLoadLibraryText, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Program());
        // The folder is created so that "no library" means an existing program folder with no
        // LangId beneath it.
        fs::create_directories(Program());
        if (!c.library.empty()) {
            AddLibrary(1033, c.library);
        }
        const StartupResult startup =
            LoadLanguage(kSalvaneLibraryName, c.programFolder ? ProgramFolder() : u"");
        ASSERT_FALSE(startup.Ready());
        const std::u16string text = StartupErrorBoxText(startup, u"Salvane");
        // The box must begin with the fixed text followed by a blank line. Failures print the text
        // as UTF-8 so it can be read.
        EXPECT_TRUE(text.starts_with(c.first + u"\n\n")) << platform::ToUtf8(text);
        // The folder named is the English one, 1033, because the fixture's locale is en_US.UTF-8.
        const std::u16string folder = (Program() / "LangId" / "1033").u16string();
        EXPECT_EQ(text.find(folder) != std::u16string::npos, c.namesFolder)
            << platform::ToUtf8(text);
        // Every case, including the one with no program folder, tells the user to reinstall.
        EXPECT_NE(text.find(u"Reinstall Salvane"), std::u16string::npos);
        if (c.namesFolder) {
            EXPECT_NE(text.find(u"SalvaneRes.txt"), std::u16string::npos);
            EXPECT_NE(text.find(u"LangId folder"), std::u16string::npos);
        }
    }
}

}  // namespace
