#include "session/ConversionSession.h"

#include "basics/MessageNumbers.h"
#include "conversion/ConversionCheck.h"

namespace session {

RunOutcome ConversionSession::Convert(const std::u16string& path) {
    const RunOutcome outcome = RunGuarded([&] { return ConvertProject(path) != 0; });
    AppendLogMessage(outcome.succeeded ? basics::msg::kRunSucceeded : basics::msg::kRunFailed);
    return outcome;
}

CheckOutcome ConversionSession::Check(const std::u16string& path) {
    return CheckGuarded([&] { return conversion::CheckConversion(*this, path); });
}

}  // namespace session
