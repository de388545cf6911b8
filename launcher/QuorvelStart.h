// How Launchory starts Quorvel: the program file itself, or, for a Windows program, Wine
// from the search path with the file as its first argument, as Quorvel for Windows runs
// on Linux. Either way Quorvel gets the one switch.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace launcher {

inline constexpr char16_t kHistoryViewSwitch[] = u"-histview";
inline constexpr char16_t kWineProgramName[] = u"wine";

struct StartCommand {
    std::u16string program;                 // the file that is run
    std::vector<std::u16string> arguments;  // the whole vector, the program's own name first
};

// Whether a file begins as a Windows program does, with "MZ"; false when its first bytes
// cannot be read.
bool IsWindowsProgram(const std::u16string& path);

// The start of the Quorvel at `quorvel` in its history view: itself, or through wine when
// it is a Windows program. Nothing when it is one and no wine is found on the search path.
std::optional<StartCommand> HistoryViewStart(const std::u16string& quorvel);

}  // namespace launcher
