// What the programs share when they run without a window: the command line
// and the output of log lines.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "basics/Run.h"

namespace shell {

struct ConsoleArguments {
    bool valid = false;    // false: print the usage and end with status 2
    bool console = false;  // --console
    bool check = false;    // --check: a console run that changes nothing
    bool desktop = false;  // --desktop (the recovery tool only)
    // --progress, --no-progress: whether a progress line shows on the standard error
    // stream; nothing when neither is given (then it shows on a terminal only).
    std::optional<bool> progress;
    std::u16string path;
};

// Reads `--console [--desktop] P` or `--check P` (a check takes no --desktop), either with
// `--progress` or `--no-progress`. A switch begins with
// '-' or '--'; a leading '/' begins a path. The desktop switch counts when its first seven letters
// read "desktop" in any case.
// `arguments` begins with the program's name.
ConsoleArguments ParseConsoleArguments(const std::vector<std::u16string>& arguments,
                                       bool allowDesktop);

// Writes one log line to the standard output: prefix and text in UTF-8, with each
// CR LF inside the text printed as a line feed, then a line feed.
void WriteConsoleLogLine(std::u16string_view prefix, std::u16string_view text);
// Writes a text and a line feed to the standard error stream.
void WriteConsoleError(std::u16string_view text);
// Writes `line` over the line `shown` that the standard error stream's terminal shows,
// from its start and without a line feed; an empty `line` takes `shown` away.
void WriteOverConsoleLine(std::u16string_view line, std::u16string_view shown);

struct StartupResult;

// Writes a failed start-up to the standard error stream: its fixed text, then what was
// wrong with which library.
void WriteStartupError(const StartupResult& startup);

// Loads the language library of the program for a console run; when it cannot, writes
// the start-up error to the standard error stream and returns false.
bool StartConsoleRun(std::u16string_view libraryName);

// Exit statuses of a console run.
inline constexpr int kExitSucceeded = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitUsage = 2;
// A check's statuses, in the manner of a file-system checker's: 0 nothing to do, 3 work
// to do that nothing was found to stop, 1 a run would fail, 2 usage or start-up error.
inline constexpr int kExitWorkToDo = 3;
// A run or a check that was asked to stop (SIGINT, SIGTERM; Ctrl+C, Ctrl+Break or the
// console's closing on Windows) and did.
inline constexpr int kExitStopped = 4;
int ExitStatusOf(basics::CheckVerdict verdict);

}  // namespace shell
