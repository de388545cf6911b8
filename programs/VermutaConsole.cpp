/*
 * Conversion session for the console: each log line goes to the standard output with the "> "
 * prefix, and a conversion's or check's outcome becomes the exit status, its error text going to
 * the standard error.
 */
#include "programs/VermutaConsole.h"

#include "programs/CheckStatus.h"
#include "shell/ConsoleMode.h"

namespace programs {

void VermutaConsole::AppendLogLine(const std::u16string& text) {
    shell::WriteConsoleLogLine(u"> ", text);
}

int VermutaConsole::Run(const std::u16string& path) {
    const session::RunOutcome outcome = Convert(path);
    if (!outcome.errorText.empty()) {
        shell::WriteConsoleError(outcome.errorText);
    }
    return outcome.succeeded ? shell::kExitSucceeded : shell::kExitFailed;
}

int VermutaConsole::CheckProject(const std::u16string& path) {
    return CheckExitStatus(Check(path));
}

}  // namespace programs
