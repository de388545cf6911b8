// The command line of the programs: the file name, the desktop switch, and the
// switches that are ignored.
#include "shell/CommandLine.h"

#include <gtest/gtest.h>

#include "platform/native_text.h"

#include <string>
#include <vector>

using shell::CommandLine;
using shell::ParseCommandLine;
using shell::SalvaneCommandLine;

namespace {

// Builds the list the parser expects: a program name first, then each argument converted from
// native text to UTF-16. The "nothing" case shows that this first entry is never taken as the file
// name.
template <typename Info>
Info Parsed(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "salvane");
    Info info;
    std::vector<std::u16string> texts;
    for (const char* argument : arguments) {
        texts.push_back(platform::FromNative(argument));
    }
    ParseCommandLine(texts, info);
    return info;
}

// The rows pin the rules. The desktop switch matches in any case, with one or two dashes, on its
// first seven letters only, so "-desktopX" counts and "-deskto" does not. The first argument
// without a dash is the file name, and later ones are dropped. Any other dash argument, even a
// lone "-", is skipped.
TEST(CommandLineTest, TheRecoveryToolsModes) {
    struct Case {
        const char* name;
        std::vector<const char*> arguments;
        std::u16string fileName;
        int desktop;
    };
    const std::vector<Case> cases = {
        {"nothing", {}, u"", 0},
        {"a project", {"/home/ann/Notes.mdpj"}, u"/home/ann/Notes.mdpj", 0},
        {"desktop and a project", {"-desktop", "/tmp/x.mdpj"}, u"/tmp/x.mdpj", 1},
        {"desktop alone, any case", {"-Desktop"}, u"", 1},
        {"two dashes", {"--DESKTOP", "x.mdpj"}, u"x.mdpj", 1},
        {"seven letters are enough", {"-desktopX", "x.mdpj"}, u"x.mdpj", 1},
        {"six are not", {"-deskto", "x.mdpj"}, u"x.mdpj", 0},
        {"a second path does not replace the first", {"a.mdpj", "b.mdpj"}, u"a.mdpj", 0},
        {"unknown switches are ignored", {"-p", "--frobnicate", "a.mdpj"}, u"a.mdpj", 0},
        {"a lone dash is a switch", {"-", "a.mdpj"}, u"a.mdpj", 0},
        {"a name with blanks and letters beyond ASCII",
         {"/home/ann/Größe Notes.mdpj"},
         u"/home/ann/Größe Notes.mdpj",
         0},
    };
    // SCOPED_TRACE puts the row name into every failure message. Console must stay false because
    // no row passes that switch.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto info = Parsed<SalvaneCommandLine>(c.arguments);
        EXPECT_EQ(info.fileName, c.fileName);
        EXPECT_EQ(info.desktop, c.desktop);
        EXPECT_FALSE(info.console);
    }
}

// Both info types accept console and help. For the plain type, "-desktop" is skipped as a switch
// and never becomes the file name.
TEST(CommandLineTest, ConsoleAndHelpAreKnownToEveryProgram) {
    const auto recovery = Parsed<SalvaneCommandLine>({"--console", "-Help", "a.mdpj"});
    EXPECT_TRUE(recovery.console);
    EXPECT_TRUE(recovery.help);
    const auto converter = Parsed<CommandLine>({"-desktop", "-console"});
    EXPECT_TRUE(converter.console);
    EXPECT_FALSE(converter.help);
    EXPECT_EQ(converter.fileName, u"") << "a switch is never the file name";
}

// Help matches only a lowercase "h", so "-H" is nothing. Version matches in any case but must be
// the whole word, so "--versions" is nothing. A combined "-hv", or words without a dash, set
// neither.
TEST(CommandLineTest, HelpAndVersionSwitches) {
    struct Case {
        std::vector<const char*> arguments;
        bool help;
        bool version;
    };
    const Case cases[] = {
        {{"-h"}, true, false},       {{"--h"}, true, false},
        {{"-H"}, false, false},      {{"--version"}, false, true},
        {{"-VERSION"}, false, true}, {{"--versions"}, false, false},
        {{"-hv"}, false, false},     {{"h", "version"}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const auto info = Parsed<CommandLine>(c.arguments);
        EXPECT_EQ(info.help, c.help);
        EXPECT_EQ(info.version, c.version);
    }
}

}  // namespace
