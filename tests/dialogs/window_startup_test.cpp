// The start of the programs with a window: the language library and its version (a box
// with the fixed English text when it fails), the initial message, the main window; and,
// run as a user runs them, the programs without a display.
#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "chooser/QtText.h"
#include "dialogs/ConversionWindow.h"
#include "dialogs/RecoveryWindow.h"
#include "dialogs/TextDialog.h"
#include "dialogs_fixture.h"
#include "platform/native_text.h"
#include "programs/WindowStartup.h"
#include "shell/ResourceLibrary.h"
#include "shell/Startup.h"
#include "storage/Paths.h"
#include "support/env_guard.h"
#include "support/program_runner.h"
#include "support/registry_fixture.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

using chooser::FromQt;

namespace {

// A program folder of the test's own, with the English library of the build whose
// version line may be changed.
class ProgramFolder {
  public:
    // Copies the shipped English library (language 1033) line by line into LangId/1033, replacing
    // the version line, the one starting with 1 and a tab: version "6.40" writes "1\t6.40". The
    // default 6.4 matches what the programs print for --version.
    void AddLibrary(const std::string& name, const std::string& version = "6.4") const {
        std::ifstream shipped(
            platform::ToUtf8(ShippedLibraryPath(1033, platform::FromNative(name))));
        std::ofstream copy(LangFolder() / name, std::ios::binary);
        for (std::string line; std::getline(shipped, line);) {
            copy << (line.starts_with("1\t") ? "1\t" + version : line) << "\n";
        }
    }
    // The program folder as the programs take it: the temporary path with a trailing slash.
    std::u16string Path() const { return ToU16(temp_.Path()) + u"/"; }

  private:
    // create_directories does nothing when the folder is already there, so every call may create
    // it and then return it.
    fs::path LangFolder() const {
        fs::create_directories(temp_.Path() / "LangId" / "1033");
        return temp_.Path() / "LangId" / "1033";
    }
    TempFolder temp_;
};

// What the windows showed, in order: the class of each and its title (a box: the first
// line of its text); and each box's whole text.
struct Shown {
    // Entries read 'box: ' plus the first line of the box's text, 'message: ' plus the initial
    // message's title, or 'window: ' plus another window's title.
    std::vector<std::string> windows;
    std::vector<QString> boxTexts;
};

// Closes the windows as they come: the initial message with OK, the main window with
// its close button once a run it started by itself has ended (closing during a run asks
// whether to stop it), a start-up error box with OK.
void CloseWhatShows(Shown& shown, int count) {
    // Each handled window registers the handler again with one less to go, so at most count
    // windows are handled, in the order they show; zero registers nothing.
    if (count == 0) {
        return;
    }
    // The predicate takes any modal window; its kind decides below how it is recorded and closed.
    WhenModalShows(
        "a window", [](QWidget&) { return true; },
        [&shown, count](QWidget& window) {
            if (auto* box = dynamic_cast<QMessageBox*>(&window)) {
                shown.windows.push_back("box: " + box->text().section('\n', 0, 0).toStdString());
                shown.boxTexts.push_back(box->text());
                // A box is closed with its first button.
                box->buttons().value(0)->click();
            } else {
                const char* kind = dynamic_cast<dialogs::InitialMessage*>(&window) != nullptr
                                       ? "message: "
                                       : "window: ";
                shown.windows.push_back(kind + window.windowTitle().toStdString());
                if (auto* run = dynamic_cast<dialogs::RunWindow*>(&window)) {
                    // Up to a minute is allowed for the run to end before the window is closed.
                    EXPECT_TRUE(QTest::qWaitFor([run] { return !run->IsRunning(); }, 60000));
                }
                window.close();
            }
            CloseWhatShows(shown, count - 1);
        });
}

class WindowStartupTest : public ::testing::Test {
  protected:
    // Removes any language library a test installed, so the next test starts with none.
    ~WindowStartupTest() override { shell::InstallMessageLibrary(nullptr); }

    RegistryFixture settings_{"C"};
    ProgramFolder program_;
};

// A new ProgramFolder per case keeps an earlier case's library away. The version must match
// exactly: a trailing blank and "6.40" are both refused as wrong, while no file gives a different
// box. Both programs end with status 2 after one box, whose text holds the folder computed from
// the Salvane library's path and the word Reinstall.
TEST_F(WindowStartupTest, ALibraryThatCannotBeUsedEndsTheStartWithItsBox) {
    struct Case {
        const char* name;
        const char* version;  // of the library; null: none
        std::string box;
    };
    const std::vector<Case> cases = {
        {"no library", nullptr, "box: Cannot load the resource DLL"},
        {"a blank after the version", "6.4 ", "box: Incorrect version of resource DLL"},
        {"another version", "6.40", "box: Incorrect version of resource DLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder program;
        if (c.version != nullptr) {
            program.AddLibrary("SalvaneRes.txt", c.version);
            program.AddLibrary("VermutaRes.txt", c.version);
        }
        Shown salvane;
        CloseWhatShows(salvane, 1);
        EXPECT_EQ(programs::RunSalvaneGui({}, program.Path()), 2);
        EXPECT_EQ(salvane.windows, std::vector<std::string>{c.box});
        Shown vermuta;
        CloseWhatShows(vermuta, 1);
        EXPECT_EQ(programs::RunVermutaGui(program.Path(), u""), 2);
        EXPECT_EQ(vermuta.windows, std::vector<std::string>{c.box});
        // A desktop user sees where the library was looked for, and what to do.
        const QString folder = chooser::ToQt(storage::GetPathFolder(
            shell::LanguageLibraryPath(program.Path(), 1033, shell::kSalvaneLibraryName), true));
        for (const Shown* shown : {&salvane, &vermuta}) {
            ASSERT_EQ(shown->boxTexts.size(), 1U);
            EXPECT_TRUE(shown->boxTexts[0].contains(folder)) << shown->boxTexts[0].toStdString();
            EXPECT_TRUE(shown->boxTexts[0].contains(QStringLiteral("Reinstall")));
        }
    }
}

// Without a project Salvane shows the initial message, then its main window; given one, even a
// file that does not exist, it skips the message and still ends with status 0. Vermuta without a
// project shows the message first too.
TEST_F(WindowStartupTest, TheInitialMessageComesFirstUnlessSalvaneWasGivenAProject) {
    program_.AddLibrary("SalvaneRes.txt");
    program_.AddLibrary("VermutaRes.txt");
    const std::string salvane = "Salvane - Quorvel document recovery";
    {
        SCOPED_TRACE("salvane without a project");
        Shown shown;
        CloseWhatShows(shown, 2);
        EXPECT_EQ(programs::RunSalvaneGui({}, program_.Path()), 0);
        EXPECT_EQ(shown.windows,
                  (std::vector<std::string>{"message: Salvane", "window: " + salvane}));
    }
    {
        SCOPED_TRACE("salvane given a project");
        shell::SalvaneCommandLine commandLine;
        commandLine.fileName = u"missing.mdpj";
        Shown shown;
        CloseWhatShows(shown, 1);
        EXPECT_EQ(programs::RunSalvaneGui(commandLine, program_.Path()), 0);
        EXPECT_EQ(shown.windows, std::vector<std::string>{"window: " + salvane});
    }
    {
        SCOPED_TRACE("vermuta");
        Shown shown;
        CloseWhatShows(shown, 2);
        EXPECT_EQ(programs::RunVermutaGui(program_.Path(), u""), 0);
        EXPECT_EQ(shown.windows,
                  (std::vector<std::string>{"message: Vermuta",
                                            "window: Vermuta - Quorvel project converter"}));
    }
}

// path, startable and logged start with values the checks reject, so a callback that never ran
// fails the test: logged starts at 1, not 0. The window handler is registered inside the message's
// handler, so it catches the window after the message; the 100 ms pause would let a run that had
// started log its lines.
TEST_F(WindowStartupTest, VermutaGivenAProjectPutsItIntoThePathFieldAndWaits) {
    program_.AddLibrary("VermutaRes.txt");
    const QString project = QStringLiteral("/nowhere/Given.mdpj");
    QString path;
    bool startable = false;
    std::size_t logged = 1;
    WhenModalShows(
        "the initial message",
        [](QWidget& window) { return dynamic_cast<dialogs::InitialMessage*>(&window) != nullptr; },
        [&](QWidget& message) {
            WhenShows<dialogs::ConversionWindow>([&](dialogs::ConversionWindow& window) {
                path = window.findChild<QLineEdit*>(QStringLiteral("pathField"))->text();
                startable =
                    window.findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled();
                QTest::qWait(100);
                logged = LogLines(window).size();
                window.close();
            });
            message.close();
        });
    EXPECT_EQ(programs::RunVermutaGui(program_.Path(), chooser::FromQt(project)), 0);
    EXPECT_EQ(path, project);
    EXPECT_TRUE(startable);
    EXPECT_EQ(logged, 0U) << "nothing starts before Convert";
}

#ifndef _WIN32
// Windows always has a display; elsewhere there may be none, or one that cannot be opened.
TEST(ProgramsWithoutDisplayTest, TheProgramsSayItAndNameTheConsoleMode) {
    // In none all three variables are cleared, while in unusable DISPLAY=:4242 gives a display the
    // case expects cannot be opened. Each program must end with status 2 and nothing on standard
    // output, its error output holding the reason and ending with the console-mode hint.
    TempFolder folder;
    struct Case {
        const char* name;
        std::string program;
        std::vector<std::string> arguments;
        std::vector<std::string> display;  // environment changes
        std::string hint;
    };
    const std::vector<std::string> none = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};
    const std::vector<std::string> unusable = {"WAYLAND_DISPLAY", "QT_QPA_PLATFORM",
                                               "DISPLAY=:4242"};
    const std::vector<Case> cases = {
        {"salvane, no display",
         "salvane",
         {"x.mdpj"},
         none,
         "To run without a window: salvane --console [--desktop] PROJECT.mdpj\n"},
        {"vermuta, no display",
         "vermuta",
         {},
         none,
         "To run without a window: vermuta --console PROJECT.mdpj\n"},
        {"salvane, a display that cannot be opened",
         "salvane",
         {"-desktop", "x.mdpj"},
         unusable,
         "To run without a window: salvane --console [--desktop] PROJECT.mdpj\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramOutcome outcome = RunProgram(folder.Path(), c.program, c.arguments, c.display);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        // Qt may say first what it tried.
        EXPECT_NE(outcome.err.find("The window cannot be shown: "), std::string::npos)
            << outcome.err;
        EXPECT_TRUE(outcome.err.ends_with(c.hint)) << outcome.err;
    }
}

#endif

// With all three unset only the non-Windows build reports a missing display, in a text naming
// DISPLAY and WAYLAND_DISPLAY; any one of the three set, QT_QPA_PLATFORM=offscreen included, is
// enough for no message. Each EnvGuard in the loop ends with its pass, so only one variable is set
// at a time.
TEST(MissingDisplayTest, OnlyLinuxCanBeWithoutADisplay) {
    EnvGuard environment;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        environment.Unset(name);
    }
#ifdef _WIN32
    EXPECT_EQ(programs::MissingDisplay(), std::nullopt) << "Windows has its desktop";
#else
    EXPECT_EQ(programs::MissingDisplay(),
              u"no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set)");
#endif
    const std::vector<std::pair<std::string, std::string>> displays = {
        {"QT_QPA_PLATFORM", "offscreen"}, {"DISPLAY", ":1"}, {"WAYLAND_DISPLAY", "wayland-0"}};
    for (const auto& [name, value] : displays) {
        SCOPED_TRACE(name);
        EnvGuard one;
        one.Set(name, value);
        EXPECT_EQ(programs::MissingDisplay(), std::nullopt);
    }
}

// Help and version go to the standard output with status 0, and need no display.
TEST(ProgramsWithoutDisplayTest, HelpAndVersionNeedNoDisplay) {
    // DISPLAY and WAYLAND_DISPLAY are removed for every case, and each must still give status 0
    // with nothing on the error output. -h wins over --console and a project given with it. The
    // settings text differs: the registry key on Windows, a HKEY_CURRENT_USER.reg file elsewhere.
    TempFolder folder;
    struct Case {
        const char* program;
        std::vector<std::string> arguments;
        std::string start;               // what the output begins with
        std::vector<std::string> parts;  // what else it names
    };
#ifdef _WIN32
    const std::string salvaneLibrary = "LangId\\<id>\\SalvaneRes.txt";
    const std::string vermutaLibrary = "LangId\\<id>\\VermutaRes.txt";
    const std::string settings = "Settings: the registry, HKEY_CURRENT_USER\\Software";
#else
    const std::string salvaneLibrary = "LangId/<id>/SalvaneRes.txt";
    const std::string vermutaLibrary = "LangId/<id>/VermutaRes.txt";
    const std::string settings = "HKEY_CURRENT_USER.reg";
#endif
    const Case cases[] = {
        {"salvane",
         {"--help"},
         "usage: salvane [--desktop] [PROJECT.mdpj]\n"
         "       salvane --console [--desktop] PROJECT.mdpj\n"
         "       salvane --check PROJECT.mdpj\n"
         "       salvane --help | -h | --version\n",
         {"--desktop ", "Exit status: 0", salvaneLibrary, settings}},
        {"salvane",
         {"-h", "--console", "x.mdpj"},
         "usage: salvane [--desktop] [PROJECT.mdpj]\n",
         {}},
        {"vermuta",
         {"--help"},
         "usage: vermuta [PROJECT.mdpj]\n"
         "       vermuta --console PROJECT.mdpj\n"
         "       vermuta --check PROJECT.mdpj\n"
         "       vermuta --help | -h | --version\n",
         {"Exit status: 0", vermutaLibrary, "QUORVEL_REGISTRY_DIR"}},
        {"salvane", {"--version"}, "salvane 6.4\n", {}},
        {"vermuta", {"--version"}, "vermuta 6.4\n", {}},
    };
    for (const Case& c : cases) {
        // front() needs at least one argument in each case, which every entry has.
        SCOPED_TRACE(std::string(c.program) + " " + c.arguments.front());
        const ProgramOutcome outcome =
            RunProgram(folder.Path(), c.program, c.arguments, {"DISPLAY", "WAYLAND_DISPLAY"});
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(outcome.out.starts_with(c.start)) << outcome.out;
        for (const std::string& part : c.parts) {
            EXPECT_NE(outcome.out.find(part), std::string::npos) << part;
        }
    }
}

}  // namespace
