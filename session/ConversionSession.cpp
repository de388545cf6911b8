#include "session/ConversionSession.h"

#include "conversion/ConversionCheck.h"
#include "storage/MessageNumbers.h"

namespace session {

RunOutcome ConversionSession::Convert(const std::u16string& path) {
    const RunOutcome outcome = RunGuarded([&] { return ConvertProject(path) != 0; });
    AppendLogMessage(outcome.succeeded ? storage::msg::kRunSucceeded : storage::msg::kRunFailed);
    return outcome;
}

CheckOutcome ConversionSession::Check(const std::u16string& path) {
    return CheckGuarded([&] { return conversion::CheckConversion(*this, path); });
}

}  // namespace session
