#include "session/ConversionSession.h"

#include "basics/MessageNumbers.h"
#include "conversion/Conversion.h"

namespace session {

RunOutcome ConversionSession::Convert(const std::u16string& path) {
    const RunOutcome outcome =
        RunGuarded([&] { return conversion::ConvertProject(path, observer_).Succeeded(); });
    basics::LogMessage(observer_,
                       outcome.succeeded ? basics::msg::kRunSucceeded : basics::msg::kRunFailed);
    return outcome;
}

CheckOutcome ConversionSession::Check(const std::u16string& path) {
    return CheckGuarded([&] { return conversion::CheckConversion(path, observer_); });
}

}  // namespace session
