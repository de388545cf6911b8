// The converter's work on a project, the same with and without a window: the convert
// button. The window and the console derive from it and decide where the log lines go.
//
// Failure: nothing leaves Convert; an error the run raised comes back as the outcome's
// errorText, after the failure message was logged.
#pragma once

#include <string>

#include "conversion/VermutaRun.h"
#include "session/RunOutcome.h"

namespace session {

class ConversionSession : public conversion::VermutaRun {
  public:
    // Converts path and logs the verdict: the success message, or the failure message.
    RunOutcome Convert(const std::u16string& path);
    // Checks what converting path would do, changing nothing (ConversionCheck.h).
    CheckOutcome Check(const std::u16string& path);
};

}  // namespace session
