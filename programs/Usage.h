// What the programs print for --help, --version and a command line they cannot use.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/CommandLine.h"

namespace programs {

// A program's command lines and what its switches do.
struct ProgramUsage {
    std::u16string_view name;         // "salvane"
    std::u16string_view purpose;      // one sentence
    std::u16string_view windowLine;   // the command line that opens the window
    std::u16string_view consoleLine;  // the command line of the console mode
    std::u16string_view switches;     // the program's own switches, a line each
    std::u16string_view libraryName;  // "SalvaneRes.txt"
};

// The command lines alone, for a usage error.
std::u16string UsageLines(const ProgramUsage& usage);

// The whole help: command lines, purpose, switches, exit statuses, and where the language
// libraries (beside `programFolder`) and the settings are.
std::u16string HelpText(const ProgramUsage& usage, const std::u16string& programFolder);

// "salvane 6.4".
std::u16string VersionText(const ProgramUsage& usage);

// For --help or --version: prints the help (with the libraries beside the running
// program) or the version on the standard output and gives the exit status; nothing
// for any other command line.
std::optional<int> AnswerHelpOrVersion(const shell::CommandLine& commandLine,
                                       const ProgramUsage& usage);

// Writes the usage lines and a pointer to --help to the standard error; returns the
// usage error's status.
int ReportUsageError(const ProgramUsage& usage);

// Writes why no window can be shown and the console mode's command line (`consoleUsage`)
// to the standard error; returns the usage error's status.
int ReportNoWindow(std::u16string_view why, std::u16string_view consoleUsage);

}  // namespace programs
