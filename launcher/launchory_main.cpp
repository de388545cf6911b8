// Launchory starts Quorvel from its own folder in history view and ends once Quorvel is
// ready for input; a Quorvel for Windows is started through Wine. It shows and prints
// nothing (but developer traces); its exit code is 1 when Quorvel was started and became
// ready, 0 in every other case. Its own arguments are ignored.
#include <string>
#include <vector>

#include "launcher/QuorvelStart.h"
#include "launcher/ReadyWatch.h"
#include "launcher/StartupMessage.h"
#include "platform/environment.h"
#include "platform/native_text.h"
#include "platform/process.h"

namespace {

// Short enough that the end of the program is noticed at once; X events wake us sooner.
constexpr int kChildCheckMilliseconds = 100;

// The folder part of a path, with its trailing separator.
std::u16string FolderOf(const std::u16string& path) {
    const std::size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? std::u16string() : path.substr(0, slash + 1);
}

// A line for a developer, on the standard error while QUORVEL_TRACE is set.
void Trace(const std::u16string& line) {
    if (platform::GetEnvironmentVariable(u"QUORVEL_TRACE")) {
        platform::WriteStandardError(platform::ToUtf8(line + u'\n'));
    }
}

// Waits without a time limit. True once the program is ready; false when it ended first,
// or when neither it nor the display can be watched any longer.
bool WaitUntilReady(launcher::ReadyWatch& watch, platform::ProcessId child) {
    for (;;) {
        const launcher::ReadyWatch::State state = watch.ProcessEvents();
        if (state != launcher::ReadyWatch::State::Waiting) {
            return state == launcher::ReadyWatch::State::Ready;
        }
        const platform::ChildStatus status = platform::PollChild(child);
        if (status.state == platform::ChildState::Failed) {
            return false;
        }
        if (status.state != platform::ChildState::Running) {
            // A window it showed just before it ended still counts.
            return watch.Synchronize() == launcher::ReadyWatch::State::Ready;
        }
        if (platform::WaitForReadable(watch.FileDescriptor(), kChildCheckMilliseconds) ==
            platform::WaitResult::Failed) {
            return false;
        }
    }
}

}  // namespace

int main() {
    const auto modulePath = platform::GetModulePath();
    if (!modulePath) {
        return 0;
    }
    const std::u16string program = FolderOf(*modulePath) + u"Quorvel.exe";
    const std::optional<launcher::StartCommand> start = launcher::HistoryViewStart(program);
    if (!start) {
        Trace(u"launchory: " + program + u" is a Windows program, and no " +
              launcher::kWineProgramName + u" on the PATH can start it");
        return 0;
    }

    // The watch begins before the start, so that a quick program is not missed.
    launcher::ReadyWatch watch(launcher::MakeStartupId());
    // A startup id Launchory was given itself belongs to its own start, not Quorvel's.
    std::vector<std::u16string> environment = {u"DESKTOP_STARTUP_ID"};
    if (watch.Connected()) {
        environment = {u"DESKTOP_STARTUP_ID=" + platform::FromNative(watch.StartupId())};
        watch.Announce("Quorvel", "Quorvel.exe");
    }

    const auto child = platform::StartProcess(start->program, start->arguments, environment);
    if (!child || !watch.Connected()) {
        return 0;
    }
    watch.Follow(static_cast<std::uint32_t>(*child));
    return WaitUntilReady(watch, *child) ? 1 : 0;
}
