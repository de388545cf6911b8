// vermuta --console as a user runs it: the built program, the shipped English texts.
#include <gtest/gtest.h>

#include "basics/FormatString.h"
#include "conversion_fixture.h"
#include "platform/native_text.h"
#include "platform/testing/pseudo_terminal.h"
#include "shell/ResourceLibrary.h"
#include "support/message_fixture.h"
#include "support/program_runner.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

using namespace basics;
using namespace shell;

namespace {

namespace fs = std::filesystem;

// Each test gets its own folder holding a settings subfolder, and the shipped English library, so
// expected output is built from the same texts the program prints.
class VermutaConsoleTest : public ::testing::Test {
  protected:
    VermutaConsoleTest() {
        fs::create_directories(folder_.Path() / "settings");
        auto library = ResourceLibrary::Load(ShippedLibraryPath(1033, u"VermutaRes.txt"), nullptr);
        EXPECT_TRUE(library.has_value());
        // If loading fails, the test is marked failed and library_ keeps its default value.
        if (library) {
            library_ = *library;
        }
    }

    // Runs the program with English texts: no language setting, the C locale.
    ProgramOutcome Vermuta(const std::vector<std::string>& arguments,
                           const std::string& settings = {}, const fs::path& errorTo = {}) {
        // Without settings no file is written, so the run has no language setting and uses the
        // English texts.
        if (!settings.empty()) {
            WriteBytes(folder_.Path() / "settings" / "HKEY_CURRENT_USER.reg", settings);
        }
        // The program runs in the test's folder, so relative project names resolve there, and
        // QUORVEL_REGISTRY_DIR points it at the settings folder.
        return RunProgram(folder_.Path(), "vermuta", arguments,
                          {"QUORVEL_REGISTRY_DIR=" + (folder_.Path() / "settings").string()},
                          errorTo);
    }

    std::string Text(unsigned number) const {
        // A missing text becomes '?', which then fails the comparison it is used in rather than
        // throwing.
        return platform::ToUtf8(library_.FindMessage(number).value_or(u"?"));
    }

    TempFolder folder_;
    ResourceLibrary library_;
};

TEST_F(VermutaConsoleTest, ConvertsAndThenReportsTheProjectAsConverted) {
    const fs::path project = folder_.Path() / "My Notes.mdpj";
    fixtures::MakeVersion4Project(project, 50);
    const TreeSnapshot before = SnapshotTree(project);

    // Each log line is printed with a '> ' prefix: text 300, then the project name as given, then
    // text 301.
    const ProgramOutcome first = Vermuta({"--console", "My Notes.mdpj"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "> " + Text(300) + "\n> My Notes.mdpj\n> " + Text(301) + "\n");
    std::string problem;
    EXPECT_TRUE(IsConversionOf(before, SnapshotTree(project), problem)) << problem;

    // A second run on the converted project is no failure: status 0, then text 305 filled with the
    // project name, then 301.
    const ProgramOutcome second = Vermuta({"--console", "My Notes.mdpj"});
    EXPECT_EQ(second.status, 0);
    std::u16string already;
    // FormatString works on UTF-16, so text 305 goes to UTF-16 and back.
    platform::FromUtf8(Text(305), already);
    const std::string alreadyText = platform::ToUtf8(FormatString(already, u"My Notes.mdpj"));
    EXPECT_EQ(second.out, "> " + alreadyText + "\n> " + Text(301) + "\n");
}

TEST_F(VermutaConsoleTest, FailurePrintsTheErrorReportLineByLine) {
    const fs::path project = folder_.Path() / "Locked.mdpj";
    fixtures::MakeVersion4Project(project, 5);
    // A read-only table makes the conversion fail with status 1. The report prints as one logged
    // line, then lines indented two spaces, ending with text 272 as its cause; text 302 follows,
    // and the project is left as it was.
    SetReadOnly(project / "notes" / "7.vhtb", true);
    const TreeSnapshot before = SnapshotTree(project);

    const ProgramOutcome outcome = Vermuta({"--console", project.string()});
    EXPECT_EQ(outcome.status, 1);
    const std::string path = (project / "notes" / "7.vhtb").string();
    EXPECT_EQ(outcome.out, "> " + Text(300) + "\n> " + project.string() +
                               "\n> Error:VermutaDlg(169)\n  " + Text(251) + "\n  " + path +
                               "\n  " + Text(272) + "\n> " + Text(302) + "\n");
    EXPECT_EQ(SnapshotTree(project), before);
}

// The progress line goes to a terminal, or where --progress sends it, and is cleared at the
// end; the standard output is the log alone, and a pipe or a file gets no progress.
TEST_F(VermutaConsoleTest, ProgressShowsOnATerminalAndTheOutputStaysTheLog) {
    // One pseudo terminal serves every case; where none can be made, the terminal cases are
    // skipped.
    platform::testing::PseudoTerminal terminal;
    struct Case {
        const char* name;
        const char* option;  // or none
        bool toTerminal;
        bool shown;
    };
    const Case cases[] = {
        {"a terminal", nullptr, true, true},
        {"a terminal, told not to", "--no-progress", true, false},
        {"a file", nullptr, false, false},
        {"a file, told to", "--progress", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.toTerminal && !terminal.Made()) {
            continue;  // no terminal on this system
        }
        const fs::path project = folder_.Path() / "Notes.mdpj";
        // Each case converts a newly made project, since the case before converted it.
        fs::remove_all(project);
        fixtures::MakeVersion4Project(project, 50);
        std::vector<std::string> arguments = {"--console", "Notes.mdpj"};
        if (c.option != nullptr) {
            // The progress option goes before --console.
            arguments.insert(arguments.begin(), c.option);
        }
        const ProgramOutcome outcome =
            Vermuta(arguments, {}, c.toTerminal ? fs::path(terminal.Device()) : fs::path());
        EXPECT_EQ(outcome.status, 0);
        EXPECT_EQ(outcome.out, "> " + Text(300) + "\n> Notes.mdpj\n> " + Text(301) + "\n");
        // The progress is read from the terminal in the terminal cases, and from the captured
        // error output otherwise.
        const std::string shown = c.toTerminal ? terminal.Read() : outcome.err;
        if (!c.shown) {
            EXPECT_EQ(shown, "");
            continue;
        }
        // The first step shows at once; the line is written over and at last taken away.
        EXPECT_TRUE(shown.starts_with("\r" + Text(340))) << shown;
        EXPECT_TRUE(shown.ends_with("\r")) << shown;
        EXPECT_EQ(shown.find('\n'), std::string::npos) << shown;
    }
}

TEST_F(VermutaConsoleTest, UsageAndStartUpErrorsEndWithStatus2) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string settings;
        std::string error;
    };
    // Every usage error prints this text; stderr is compared only up to its length, so more may
    // follow.
    const std::string usage =
        "usage: vermuta [PROJECT.mdpj]\n"
        "       vermuta --console PROJECT.mdpj\n"
        "       vermuta --check PROJECT.mdpj\n"
        "       vermuta --help | -h | --version\n"
        "Try 'vermuta --help' for more.\n";
    // A LangId setting with no library for it stops the start with the library error instead of
    // the usage text.
    const Case cases[] = {
        {"no project", {"--console"}, "", usage},
        {"unknown switch", {"--console", "--fast", "x.mdpj"}, "", usage},
        {"two projects", {"--console", "a.mdpj", "b.mdpj"}, "", usage},
        {"a language without library",
         {"--console", "x.mdpj"},
         "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=hex:0c,04\n",
         "Cannot load the resource DLL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramOutcome outcome = Vermuta(c.arguments, c.settings);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.substr(0, c.error.size()), c.error);
    }
}

}  // namespace
