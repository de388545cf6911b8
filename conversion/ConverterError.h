// How the converter reports a failed step: an error whose text names the converter's
// source and the line of the step (conversion/ErrorLines.h), then the message text and
// the paths concerned, each on a line of its own.
#pragma once

#include <string>

#include "basics/Failure.h"

namespace conversion {

// The report of a failure as the converter logs it: at most 999 characters.
std::u16string LoggedErrorText(const basics::Failure& failure);

// Throws the failure of message `number` raised at `line` of the converter, with up to two
// paths and the error number of the call that failed (`cause`, 0 for a fault the
// converter found itself). Its report reads "Error:VermutaDlg(line)", the text of
// `number` as the library has it, the paths and the cause's line, joined by "\r\n  ".
[[noreturn]] void RaiseErrorAt(int line, unsigned number, int cause,
                               const std::u16string* argument1 = nullptr,
                               const std::u16string* argument2 = nullptr);

}  // namespace conversion
