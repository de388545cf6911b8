/*
 * Writes any error text the check raised to the standard error, then maps its verdict to the exit
 * status.
 */
#include "programs/CheckStatus.h"

#include "shell/ConsoleMode.h"

namespace programs {

int CheckExitStatus(const session::CheckOutcome& outcome) {
    if (!outcome.errorText.empty()) {
        shell::WriteConsoleError(outcome.errorText);
    }
    return shell::ExitStatusOf(outcome.verdict);
}

}  // namespace programs
