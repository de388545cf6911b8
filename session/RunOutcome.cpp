#include "session/RunOutcome.h"

#include <exception>

#include "basics/XeException.h"
#include "platform/native_text.h"

namespace session {

RunOutcome RunGuarded(const std::function<bool()>& work) {
    RunOutcome outcome;
    try {
        outcome.succeeded = work();
    } catch (const basics::CException& error) {
        outcome.errorText = error.GetErrorText();
    } catch (const basics::XeMissingTextError& error) {
        outcome.errorText = error.Text();
    } catch (const std::exception& error) {
        platform::FromUtf8(error.what(), outcome.errorText);
    }
    return outcome;
}

CheckOutcome CheckGuarded(const std::function<storage::CheckVerdict()>& check) {
    CheckOutcome outcome;
    const RunOutcome guarded = RunGuarded([&] {
        outcome.verdict = check();
        return true;
    });
    if (!guarded.succeeded) {
        outcome.verdict = storage::CheckVerdict::WouldFail;
        outcome.errorText = guarded.errorText;
    }
    return outcome;
}

}  // namespace session
