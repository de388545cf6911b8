#include "basics/Run.h"

#include "basics/MessageText.h"

namespace basics {

void LogMessage(RunObserver& observer, unsigned number) {
    const std::u16string text = FindMessageText(number).value_or(u"");
    observer.Log(LogLine{number, text});
}

void LogText(RunObserver& observer, std::u16string_view text, unsigned message) {
    observer.Log(LogLine{message, text});
}

void StopIfAsked(RunObserver& observer) {
    if (observer.StopRequested()) {
        throw StopRequest{};
    }
}

}  // namespace basics
