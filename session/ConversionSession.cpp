/*
 * Runs the converter inside RunGuarded and turns its RunResult into a RunOutcome, logging the
 * success or failure message unless the run was cancelled.
 */
#include "session/ConversionSession.h"

#include "basics/MessageNumbers.h"
#include "conversion/Conversion.h"

namespace session {

RunOutcome ConversionSession::Convert(const std::u16string& path) {
    basics::RunResult result;
    // result is filled by reference inside the guard so that it can be read after RunGuarded
    // returns; a throw leaves it as constructed and the outcome not succeeded.
    RunOutcome outcome = RunGuarded([&] {
        result = conversion::ConvertProject(path, observer_);
        return result.Succeeded();
    });
    outcome.cancelled = result.cancelled;
    if (result.failure && ShowsInABox(*result.failure)) {
        outcome.errorText = BoxTextOf(*result.failure);
    }
    if (!result.cancelled) {  // a stopped run said so itself
        basics::LogMessage(
            observer_, outcome.succeeded ? basics::msg::kRunSucceeded : basics::msg::kRunFailed);
    }
    return outcome;
}

CheckOutcome ConversionSession::Check(const std::u16string& path) {
    return CheckGuarded([&] { return conversion::CheckConversion(path, observer_); });
}

}  // namespace session
