#include "session/ConversionSession.h"

#include "basics/MessageNumbers.h"
#include "conversion/Conversion.h"

namespace session {

RunOutcome ConversionSession::Convert(const std::u16string& path) {
    bool cancelled = false;
    RunOutcome outcome = RunGuarded([&] {
        const basics::RunResult result = conversion::ConvertProject(path, observer_);
        cancelled = result.cancelled;
        return result.Succeeded();
    });
    outcome.cancelled = cancelled;
    if (!cancelled) {  // a stopped run said so itself
        basics::LogMessage(
            observer_, outcome.succeeded ? basics::msg::kRunSucceeded : basics::msg::kRunFailed);
    }
    return outcome;
}

CheckOutcome ConversionSession::Check(const std::u16string& path) {
    return CheckGuarded([&] { return conversion::CheckConversion(path, observer_); });
}

}  // namespace session
