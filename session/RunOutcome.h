// What a run started by a program leaves for it beyond the log lines.
#pragma once

#include <functional>
#include <string>

#include "basics/Run.h"

namespace session {

struct RunOutcome {
    bool succeeded = false;
    bool cancelled = false;  // the run stopped when asked to, and logged so
    // The text that an error box shows after the run (the file a journal replay stopped
    // at, a text the language library lacks, a fault of the program); the console writes
    // it to the standard error stream. Empty for a failure that the log tells alone.
    std::u16string errorText;
};

// What a check (--check) found; a check that raised an error would fail as a run would.
struct CheckOutcome {
    basics::CheckVerdict verdict = basics::CheckVerdict::WouldFail;
    std::u16string errorText;  // as in RunOutcome
};

// Does `work`, which tells whether it succeeded. What it throws (a text the language
// library lacks, a failure that no run caught, no memory) fails the outcome with its text.
RunOutcome RunGuarded(const std::function<bool()>& work);
CheckOutcome CheckGuarded(const std::function<basics::CheckVerdict()>& check);

// The report of a failure, or the missing-text error's text when it cannot be made.
std::u16string ReportOf(const basics::Failure& failure);

// The line of the failure's cause (empty without one), or the missing-text error's text
// when the library lacks it.
std::u16string CauseLineOf(const basics::Failure& failure);

// The text of the error box of a failure that a window shows besides its log (a disk
// without the room a run needs): the message, each path and the cause, a line each.
std::u16string BoxTextOf(const basics::Failure& failure);
// Whether a failure is shown in an error box as well as in the log.
bool ShowsInABox(const basics::Failure& failure);

}  // namespace session
