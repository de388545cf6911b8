#include "launcher/QuorvelStart.h"

#include <string_view>

#include "platform/process.h"

namespace launcher {
namespace {

// The first bytes of every Windows program (the DOS header's signature).
constexpr std::string_view kWindowsProgramStart = "MZ";

}  // namespace

bool IsWindowsProgram(const std::u16string& path) {
    const std::optional<std::string> start =
        platform::ReadProgramStart(path, kWindowsProgramStart.size());
    return start && *start == kWindowsProgramStart;
}

std::optional<StartCommand> HistoryViewStart(const std::u16string& quorvel) {
    // Anything else, a missing file included, is left to the start to accept or refuse.
    if (!IsWindowsProgram(quorvel)) {
        return StartCommand{quorvel, {quorvel, kHistoryViewSwitch}};
    }
    const std::optional<std::u16string> wine = platform::FindProgramOnPath(kWineProgramName);
    if (!wine) {
        return std::nullopt;
    }
    return StartCommand{*wine, {*wine, quorvel, kHistoryViewSwitch}};
}

}  // namespace launcher
