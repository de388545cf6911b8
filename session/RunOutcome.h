// What a run started by a program leaves for it beyond the log lines.
#pragma once

#include <functional>
#include <string>

#include "storage/CheckVerdict.h"

namespace session {

struct RunOutcome {
    bool succeeded = false;
    // The text of an error the run raised rather than logged (a file error of the journal
    // replay, a text the language library lacks): the window shows it in an error box, the
    // console writes it to the standard error stream. Empty for a failure the log tells.
    std::u16string errorText;
};

// What a check (--check) found; a check that raised an error would fail as a run would.
struct CheckOutcome {
    storage::CheckVerdict verdict = storage::CheckVerdict::WouldFail;
    std::u16string errorText;  // as in RunOutcome
};

// Does `work`, which tells whether it succeeded; an error it raises fails the outcome
// with the error's text.
RunOutcome RunGuarded(const std::function<bool()>& work);
CheckOutcome CheckGuarded(const std::function<storage::CheckVerdict()>& check);

}  // namespace session
