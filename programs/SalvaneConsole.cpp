/*
 * Recovery session for the console: log lines go to the standard output with no prefix, and a
 * run's or check's outcome becomes the exit status, its error text going to the standard error.
 */
#include "programs/SalvaneConsole.h"

#include "programs/CheckStatus.h"
#include "shell/ConsoleMode.h"

namespace programs {

void SalvaneConsole::AppendLogLine(const std::u16string& text) {
    shell::WriteConsoleLogLine(u"", text);
}

int SalvaneConsole::Run(const std::u16string& path, bool desktop) {
    const session::RunOutcome outcome = AutoStart(path, desktop);
    if (!outcome.errorText.empty()) {
        shell::WriteConsoleError(outcome.errorText);
    }
    return outcome.succeeded ? shell::kExitSucceeded : shell::kExitFailed;
}

int SalvaneConsole::CheckProject(const std::u16string& path) {
    return CheckExitStatus(Check(path));
}

}  // namespace programs
