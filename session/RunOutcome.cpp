/*
 * Turns what a run or a check throws, and what its failure holds, into the text an error box
 * shows. RunGuarded and CheckGuarded catch failures, missing-text errors and standard exceptions.
 * ReportOf, CauseLineOf and BoxTextOf each fall back to the missing-text error's own text, so a
 * text the library lacks becomes the box text instead of leaving them.
 */
#include "session/RunOutcome.h"

#include <exception>

#include "basics/Cause.h"
#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "platform/native_text.h"

namespace session {

RunOutcome RunGuarded(const std::function<bool()>& work) {
    RunOutcome outcome;
    try {
        // succeeded is set only when work returns; any caught throw leaves it false.
        outcome.succeeded = work();
    } catch (const basics::Failure& failure) {
        outcome.errorText = ReportOf(failure);
    } catch (const basics::MissingTextError& error) {
        outcome.errorText = error.Text();
    } catch (const std::exception& error) {
        platform::FromUtf8(error.what(), outcome.errorText);
    }
    return outcome;
}

std::u16string ReportOf(const basics::Failure& failure) {
    try {
        return failure.Report();
    } catch (const basics::MissingTextError& error) {
        return std::u16string(error.Text());
    }
}

std::u16string CauseLineOf(const basics::Failure& failure) {
    try {
        return basics::CauseText(failure.Cause());
    } catch (const basics::MissingTextError& error) {
        return std::u16string(error.Text());
    }
}

std::u16string BoxTextOf(const basics::Failure& failure) {
    std::u16string text;
    try {
        text = basics::LoadMessageText(failure.Message());
    } catch (const basics::MissingTextError& error) {
        // Without the message text, no paths or cause are added: the box shows only the error's
        // text.
        return std::u16string(error.Text());
    }
    for (const std::u16string& path : failure.Paths()) {
        text += u"\n" + path;
    }
    if (failure.Cause() != 0) {
        text += u"\n" + CauseLineOf(failure);
    }
    return text;
}

bool ShowsInABox(const basics::Failure& failure) {
    return failure.Message() == basics::msg::kNoRoom;
}

CheckOutcome CheckGuarded(const std::function<basics::CheckVerdict()>& check) {
    CheckOutcome outcome;
    // The wrapped check always returns true, so guarded.succeeded is false only when check threw.
    const RunOutcome guarded = RunGuarded([&] {
        outcome.verdict = check();
        return true;
    });
    if (!guarded.succeeded) {
        outcome.verdict = basics::CheckVerdict::WouldFail;
        outcome.errorText = guarded.errorText;
    }
    return outcome;
}

}  // namespace session
