#include "session/ConversionSession.h"

#include "storage/MessageNumbers.h"

namespace session {

RunOutcome ConversionSession::Convert(const std::u16string& path) {
    const RunOutcome outcome = RunGuarded([&] { return ConvertProject(path) != 0; });
    AppendLogMessage(outcome.succeeded ? storage::msg::kRunSucceeded : storage::msg::kRunFailed);
    return outcome;
}

}  // namespace session
