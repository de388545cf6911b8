/*
 * Carries out the console observer: each log line first clears the progress line, progress is
 * redrawn at most every 100 ms and only when its text changes, and Finish ends the stop-signal
 * handling, clears progress and turns the outcome into an exit status.
 */
#include "programs/ConsoleRun.h"

#include "basics/FormatString.h"
#include "platform/environment.h"
#include "shell/ConsoleMode.h"

namespace programs {

namespace {

// A terminal takes ten new lines a second at most; more would cost the run time.
constexpr std::chrono::milliseconds kRedrawEvery{100};

}  // namespace

std::u16string ProgressLine(const basics::Progress& progress) {
    std::u16string line = basics::StepText(progress);
    if (progress.total != 0) {
        // Truncates: 84 of 200 done gives 8400 / 200 = 42; a zero total shows no share, as it
        // cannot divide.
        const auto percent = static_cast<unsigned>(progress.done * 100 / progress.total);
        line += basics::FormatString(line.empty() ? u"%u%%" : u"  %u%%", percent);
    }
    return line;
}

void ConsoleRun::Log(const basics::LogLine& line) {
    // Clearing first keeps the log line from landing on the terminal line the progress line holds.
    ClearProgress();
    shell::WriteConsoleLogLine(prefix_, line.text);
}

void ConsoleRun::Progressed(const basics::Progress& progress) {
    if (!showProgress_) {
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // Nothing shown yet means drawing at once; otherwise calls within 100 ms of the last draw are
    // dropped.
    if (!shown_.empty() && now - shownAt_ < kRedrawEvery) {
        return;
    }
    const std::u16string line = ProgressLine(progress);
    // An empty or unchanged line leaves shownAt_ as it was.
    if (line.empty() || line == shown_) {
        return;
    }
    shell::WriteOverConsoleLine(line, shown_);
    shown_ = line;
    shownAt_ = now;
}

bool ConsoleRun::StopRequested() {
    return platform::StopSignalled();
}

void ConsoleRun::ClearProgress() {
    if (shown_.empty()) {
        return;
    }
    shell::WriteOverConsoleLine({}, shown_);
    shown_.clear();
}

int ConsoleRun::Finish(const session::RunOutcome& outcome) {
    platform::StopSignalsDone();
    ClearProgress();
    if (!outcome.errorText.empty()) {
        shell::WriteConsoleError(outcome.errorText);
    }
    if (outcome.cancelled) {
        return shell::kExitStopped;
    }
    return outcome.succeeded ? shell::kExitSucceeded : shell::kExitFailed;
}

int ConsoleRun::Finish(const session::CheckOutcome& outcome) {
    platform::StopSignalsDone();
    ClearProgress();
    if (!outcome.errorText.empty()) {
        shell::WriteConsoleError(outcome.errorText);
    }
    return shell::ExitStatusOf(outcome.verdict);
}

}  // namespace programs
