// The converter's work on a project, the same with and without a window: the convert
// button. Its lines go to the observer it is given: the console's, or a window's worker.
//
// Failure: nothing leaves Convert; a fault of the program (a text the language library
// lacks) comes back as the outcome's errorText, after the failure message was logged.
#pragma once

#include <string>

#include "basics/Run.h"
#include "session/RunOutcome.h"

namespace session {

class ConversionSession {
  public:
    explicit ConversionSession(basics::RunObserver& observer) : observer_(observer) {}

    // Converts path and logs the verdict: the success message, or the failure message.
    RunOutcome Convert(const std::u16string& path);
    // Checks what converting path would do, changing nothing.
    CheckOutcome Check(const std::u16string& path);

  private:
    basics::RunObserver& observer_;
};

}  // namespace session
