// The end of a console check, the same for both programs.
#pragma once

#include "session/RunOutcome.h"

namespace programs {

// Writes an error the check raised to the standard error; returns the check's exit status.
int CheckExitStatus(const session::CheckOutcome& outcome);

}  // namespace programs
