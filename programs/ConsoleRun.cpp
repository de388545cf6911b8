#include "programs/ConsoleRun.h"

#include "shell/ConsoleMode.h"

namespace programs {

void ConsoleRun::Log(const basics::LogLine& line) {
    shell::WriteConsoleLogLine(prefix_, line.text);
}

int ConsoleRun::Finish(const session::RunOutcome& outcome) const {
    if (!outcome.errorText.empty()) {
        shell::WriteConsoleError(outcome.errorText);
    }
    return outcome.succeeded ? shell::kExitSucceeded : shell::kExitFailed;
}

int ConsoleRun::Finish(const session::CheckOutcome& outcome) const {
    if (!outcome.errorText.empty()) {
        shell::WriteConsoleError(outcome.errorText);
    }
    return shell::ExitStatusOf(outcome.verdict);
}

}  // namespace programs
