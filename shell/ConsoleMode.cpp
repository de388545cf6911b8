/*
 * Turns console command lines into ConsoleArguments and writes the console's output. Log lines go
 * to standard output; errors and the overwritable progress line go to standard error. Each is
 * converted by ForOutput to native bytes when possible, and to UTF-8 otherwise. A console run
 * first calls StartConsoleRun to load the language library, and ExitStatusOf maps a check's
 * verdict to the process status. WriteOverConsoleLine relies on the caller passing back the text
 * it showed last, since it pads to that text's terminal width.
 */
#include "shell/ConsoleMode.h"

#include <vector>

#include "platform/environment.h"
#include "platform/native_text.h"
#include "shell/Startup.h"
#include "storage/UtilFile.h"

namespace shell {

using storage::EqualsNoCase;

namespace {

// Bytes for the terminal: names keep the bytes they have on disk.
std::string ForOutput(std::u16string_view text) {
    std::string bytes;
    // Native bytes are used when the text converts; otherwise the text goes out as UTF-8.
    return platform::ToNative(text, bytes) ? bytes : platform::ToUtf8(text);
}

}  // namespace

ConsoleArguments ParseConsoleArguments(const std::vector<std::u16string>& arguments,
                                       bool allowDesktop) {
    ConsoleArguments result;
    bool havePath = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::u16string argument = arguments[i];
        // An empty argument counts as a path, since it has no leading '-'.
        if (argument.empty() || argument[0] != u'-') {
            if (havePath) {
                return result;  // a second path would be silently ignored: refuse instead
            }
            result.path = std::move(argument);
            havePath = true;
            continue;
        }
        std::u16string_view name(argument);
        // A lone '-' or '--' leaves an empty name, which falls through to the refusal below.
        name.remove_prefix(name.starts_with(u"--") ? 2 : 1);
        if (EqualsNoCase(name, u"console")) {
            result.console = true;
        } else if (EqualsNoCase(name, u"check")) {
            result.check = true;
        } else if (EqualsNoCase(name, u"progress") || EqualsNoCase(name, u"no-progress")) {
            // When both are given, the last one wins.
            result.progress = EqualsNoCase(name, u"progress");
        } else if (allowDesktop && name.size() >= 7 &&
                   EqualsNoCase(name.substr(0, 7), u"desktop")) {
            result.desktop = true;
        } else {
            // An unknown switch, or a desktop switch when allowDesktop is false, returns with
            // valid still false.
            return result;
        }
    }
    // A check of a desktop copy would check a copy that is not there yet.
    result.valid = havePath && !(result.check && result.desktop);
    return result;
}

int ExitStatusOf(basics::CheckVerdict verdict) {
    switch (verdict) {
        case basics::CheckVerdict::NothingToDo:
            return kExitSucceeded;
        case basics::CheckVerdict::WorkToDo:
            return kExitWorkToDo;
        case basics::CheckVerdict::Cancelled:
            return kExitStopped;
        case basics::CheckVerdict::WouldFail:
            break;
    }
    // WouldFail, and any value outside the four named ones, ends with status 1.
    return kExitFailed;
}

void WriteConsoleLogLine(std::u16string_view prefix, std::u16string_view text) {
    std::u16string line(prefix);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only the CR of a CR LF pair is dropped, and a lone CR is kept: for example "a\r\nb" is
        // written as "a\nb\n".
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            continue;
        }
        line += text[i];
    }
    line += u'\n';
    platform::WriteStandardOutput(ForOutput(line));
}

void WriteStartupError(const StartupResult& startup) {
    std::u16string detail;
    platform::FromUtf8(startup.detail, detail);
    WriteConsoleError(startup.message);
    WriteConsoleError(detail);
}

bool StartConsoleRun(std::u16string_view libraryName) {
    const StartupResult startup = LoadLanguage(libraryName);
    if (!startup.Ready()) {
        WriteStartupError(startup);
    }
    return startup.Ready();
}

namespace {

// The columns a text takes on a terminal: the wide characters of East Asian scripts take
// two.
std::size_t TerminalWidth(std::u16string_view text) {
    std::size_t width = 0;
    for (const char16_t c : text) {
        const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) ||
                          (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
                          (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
                          (c >= 0xFFE0 && c <= 0xFFE6);
        width += wide ? 2 : 1;
    }
    return width;
}

}  // namespace

void WriteOverConsoleLine(std::u16string_view line, std::u16string_view shown) {
    std::u16string text = u"\r";
    text += line;
    const std::size_t width = TerminalWidth(line);
    const std::size_t covered = TerminalWidth(shown);
    // Spaces blank the rest of a wider shown line: a shown width of 10 against a new width of 6
    // appends 4 spaces.
    if (width < covered) {
        text.append(covered - width, u' ');
    }
    if (line.empty()) {
        // The closing CR brings the cursor back to the start after an empty line has blanked the
        // old one.
        text += u'\r';
    }
    platform::WriteStandardError(ForOutput(text));
}

void WriteConsoleError(std::u16string_view text) {
    std::u16string line(text);
    line += u'\n';
    platform::WriteStandardError(ForOutput(line));
}

}  // namespace shell
