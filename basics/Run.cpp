/*
 * Helpers every run uses to log message texts, show the step it is at, and stop at a safe point by
 * throwing StopRequest.
 */
#include "basics/Run.h"

#include "basics/MessageText.h"

namespace basics {

void LogMessage(RunObserver& observer, unsigned number) {
    const std::u16string text = FindMessageText(number).value_or(u"");
    // LogLine keeps only a view, so the local string must outlive the Log call, which it does
    // here.
    observer.Log(LogLine{number, text});
}

void LogText(RunObserver& observer, std::u16string_view text, unsigned message) {
    observer.Log(LogLine{message, text});
}

std::u16string StepText(const Progress& progress) {
    if (progress.step == 0) {
        return {};
    }
    const std::optional<std::u16string> format = FindMessageText(progress.step);
    return format ? FormatString(*format, progress.number, progress.count) : std::u16string();
}

void StopIfAsked(RunObserver& observer) {
    if (observer.StopRequested()) {
        throw StopRequest{};
    }
}

}  // namespace basics
