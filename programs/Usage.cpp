/*
 * Builds the texts the programs print about themselves from a ProgramUsage and writes them to the
 * console streams. UsageLines is the head of both the help and a usage error; HelpText adds the
 * switches, the exit statuses, and where language libraries and settings are, asking the registry
 * store each time it runs. Usage and window errors return the usage status.
 */
#include "programs/Usage.h"

#include "shell/ConsoleMode.h"
#include "shell/RegistryStore.h"
#include "shell/Startup.h"
#include "storage/Paths.h"

namespace programs {

namespace {

// The library path in the help uses the native separator: a folder "/opt/salvane/" gives
// "/opt/salvane/LangId/<id>/SalvaneRes.txt" where the separator is '/'.
constexpr char16_t kSeparator = storage::kNativeSeparator;

// Where the settings are when no file holds them.
#ifdef _WIN32
constexpr char16_t kNoSettingsFile[] =
    u"the registry, HKEY_CURRENT_USER\\Software\\Varnholt Project\\Quorvel";
#else
constexpr char16_t kNoSettingsFile[] = u"none, as neither HOME nor XDG_CONFIG_HOME is set";
#endif

// Each line ends with a line feed, which AnswerHelpOrVersion relies on when it drops the last one.
void AppendLine(std::u16string& text, std::u16string_view line) {
    text += line;
    text += u'\n';
}

}  // namespace

std::u16string UsageLines(const ProgramUsage& usage) {
    std::u16string text;
    AppendLine(text, u"usage: " + std::u16string(usage.windowLine));
    // Seven spaces line each further command line up under the first one after "usage: ".
    AppendLine(text, u"       " + std::u16string(usage.consoleLine));
    AppendLine(text, u"       " + std::u16string(usage.name) + u" --check PROJECT.mdpj");
    AppendLine(text, u"       " + std::u16string(usage.name) + u" --help | -h | --version");
    return text;
}

std::u16string HelpText(const ProgramUsage& usage, const std::u16string& programFolder) {
    std::u16string text = UsageLines(usage);
    text += u'\n';
    AppendLine(text, usage.purpose);
    text += u'\n';
    AppendLine(text, u"  --console   run without a window, the log on the standard output");
    // The program's switches arrive as whole lines, each already ending in a line feed, so they
    // are appended without AppendLine.
    text += usage.switches;
    AppendLine(text, u"  --check     check what a run would do, and whether it would work,");
    AppendLine(text, u"              without changing anything");
    AppendLine(text, u"  --progress, --no-progress");
    AppendLine(text, u"              show how far a console run or check is on the standard");
    AppendLine(text, u"              error stream, or not (by default, on a terminal only)");
    AppendLine(text, u"  --help, -h  print this text");
    AppendLine(text, u"  --version   print the program's name and version");
    text += u'\n';
    AppendLine(text,
               u"Exit status: 0 success (or the window was closed), 1 the run failed and the");
    AppendLine(text,
               u"log says why, 2 a usage or start-up error. A check: 0 nothing to do, 3 work");
    AppendLine(text, u"to do and nothing found that would stop it, 1 a run would fail. Either: 4");
    AppendLine(text, u"stopped by Ctrl+C or SIGTERM where it safely could (a conversion undone,");
    AppendLine(text, u"a recovery to be run again).");
    AppendLine(text, u"Language libraries: " + programFolder + u"LangId" + kSeparator + u"<id>" +
                         kSeparator + std::u16string(usage.libraryName));
    // An empty path means no settings file is known; the fixed text then says where the settings
    // are instead, the registry on Windows.
    const std::u16string settings = shell::RegistryFilePath(shell::RegistryRoot::CurrentUser);
    AppendLine(text,
               u"Settings: " + (settings.empty() ? std::u16string(kNoSettingsFile) : settings));
    // Where Quorvel itself runs under Wine, its language is taken without a file of ours.
    const std::u16string wineSettings = shell::WineUserRegistryPath();
    // The Wine lines appear only where that path is known.
    if (!wineSettings.empty()) {
        AppendLine(text, u"  without that file, Quorvel's LangId under Wine: " + wineSettings);
        AppendLine(text,
                   u"  (" + std::u16string(shell::kWinePrefixVariable) + u" names another prefix)");
    }
    AppendLine(text,
               u"  (" + std::u16string(shell::kRegistryFolderVariable) + u" names another folder)");
    return text;
}

std::u16string VersionText(const ProgramUsage& usage) {
    return std::u16string(usage.name) + u" " + shell::kLibraryVersion;
}

std::optional<int> AnswerHelpOrVersion(const shell::CommandLine& commandLine,
                                       const ProgramUsage& usage) {
    if (commandLine.help) {
        std::u16string text = HelpText(usage, shell::GetProgramFolder());
        // HelpText always ends with a line feed, so the text is never empty and pop_back is valid.
        text.pop_back();  // the console adds the last line feed
        shell::WriteConsoleLogLine(u"", text);
        // Help is answered first, so --help together with --version prints the help only.
        return shell::kExitSucceeded;
    }
    if (commandLine.version) {
        shell::WriteConsoleLogLine(u"", VersionText(usage));
        return shell::kExitSucceeded;
    }
    return std::nullopt;
}

int ReportUsageError(const ProgramUsage& usage) {
    // The usage lines end with a line feed, so the hint stands on its own line.
    shell::WriteConsoleError(UsageLines(usage) + u"Try '" + std::u16string(usage.name) +
                             u" --help' for more.");
    return shell::kExitUsage;
}

int ReportNoWindow(std::u16string_view why, std::u16string_view consoleUsage) {
    // The reason comes first, then the console mode's command line, as two separate writes to the
    // standard error.
    shell::WriteConsoleError(u"The window cannot be shown: " + std::u16string(why));
    shell::WriteConsoleError(u"To run without a window: " + std::u16string(consoleUsage));
    return shell::kExitUsage;
}

}  // namespace programs
