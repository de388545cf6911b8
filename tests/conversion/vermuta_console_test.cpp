// vermuta --console as a user runs it: the built program, the shipped English texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "conversion_fixture.h"
#include "platform/native_text.h"
#include "shell/ResourceLibrary.h"
#include "storage/FormatString.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

class VermutaConsoleTest : public ::testing::Test {
protected:
    VermutaConsoleTest() {
        fs::create_directories(folder_.Path() / "settings");
        auto library = ResourceLibrary::Load(ShippedLibraryPath(1033, u"VermutaRes.txt"), nullptr);
        EXPECT_TRUE(library.has_value());
        if (library) {
            library_ = *library;
        }
    }

    // Runs the program with a clean language setting (English) through the shell.
    Outcome Vermuta(const std::string& arguments, const std::string& settings = {}) {
        const fs::path dir = folder_.Path();
        if (!settings.empty()) {
            WriteBytes(dir / "settings" / "HKEY_CURRENT_USER.reg", settings);
        }
        const std::string program = platform::ToUtf8(TestBinFolder()) + "/vermuta";
        const std::string command = "cd '" + dir.string() + "' && env -u LC_MESSAGES LC_ALL=C LANG=C " +
                                    "QUORVEL_REGISTRY_DIR='" + (dir / "settings").string() + "' '" +
                                    program + "' " + arguments + " >out.txt 2>err.txt; echo $? >status.txt";
        EXPECT_EQ(std::system(command.c_str()), 0);
        Outcome outcome;
        outcome.status = std::stoi(ReadBytes(dir / "status.txt"));
        outcome.out = ReadBytes(dir / "out.txt");
        outcome.err = ReadBytes(dir / "err.txt");
        return outcome;
    }

    std::string Text(unsigned number) const {
        return platform::ToUtf8(library_.FindMessage(number).value_or(u"?"));
    }

    TempFolder folder_;
    ResourceLibrary library_;
};

TEST_F(VermutaConsoleTest, ConvertsAndThenReportsTheProjectAsConverted) {
    const fs::path project = folder_.Path() / "My Notes.mdpj";
    fixtures::MakeVersion4Project(project, 50);
    const TreeSnapshot before = SnapshotTree(project);

    const Outcome first = Vermuta("--console 'My Notes.mdpj'");
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "> " + Text(300) + "\n> My Notes.mdpj\n> " + Text(301) + "\n");
    std::string problem;
    EXPECT_TRUE(IsConversionOf(before, SnapshotTree(project), problem)) << problem;

    const Outcome second = Vermuta("--console 'My Notes.mdpj'");
    EXPECT_EQ(second.status, 0);
    std::u16string already;
    platform::FromUtf8(Text(305), already);
    const std::string alreadyText =
        platform::ToUtf8(FormatString(already, u"My Notes.mdpj"));
    EXPECT_EQ(second.out, "> " + alreadyText + "\n> " + Text(301) + "\n");
}

TEST_F(VermutaConsoleTest, FailurePrintsTheErrorReportLineByLine) {
    const fs::path project = folder_.Path() / "Locked.mdpj";
    fixtures::MakeVersion4Project(project, 5);
    SetReadOnly(project / "notes" / "7.vhtb", true);
    const TreeSnapshot before = SnapshotTree(project);

    const Outcome outcome = Vermuta("--console " + project.string());
    EXPECT_EQ(outcome.status, 1);
    const std::string path = (project / "notes" / "7.vhtb").string();
    EXPECT_EQ(outcome.out, "> " + Text(300) + "\n> " + project.string() +
                               "\n> Error:VermutaDlg(169)\n  " + Text(251) + "\n  " + path +
                               "\n> " + Text(302) + "\n");
    EXPECT_EQ(SnapshotTree(project), before);
}

TEST_F(VermutaConsoleTest, UsageAndStartUpErrorsEndWithStatus2) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string settings;
        std::string error;
    };
    const Case cases[] = {
        {"no arguments", "", "", "usage: vermuta --console PROJECT.mdpj\n"},
        {"no console switch", "x.mdpj", "", "usage: vermuta --console PROJECT.mdpj\n"},
        {"unknown switch", "--console --fast x.mdpj", "", "usage: vermuta --console PROJECT.mdpj\n"},
        {"two projects", "--console a.mdpj b.mdpj", "", "usage: vermuta --console PROJECT.mdpj\n"},
        {"a language without library", "--console x.mdpj",
         "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=hex:07,04\n",
         "Cannot load the resource DLL\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = Vermuta(c.arguments, c.settings);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err.substr(0, c.error.size()), c.error);
    }
}

}  // namespace
