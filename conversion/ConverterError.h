// How the converter reports a failed step: an error whose text names the converter's
// source and the line of the step (conversion/ErrorLines.h), then the message text and
// the paths concerned, each on a line of its own.
#pragma once

#include <string>

namespace basics {
class CException;
}

namespace conversion {

// The text of an error as a run logs it: at most 999 characters.
std::u16string LoggedErrorText(const basics::CException& error);

// Raises CXeMiscException(number): "Error:VermutaDlg(line)", the unformatted text of
// `number` and up to two paths, joined by "\r\n  ".
[[noreturn]] void RaiseErrorAt(int line, unsigned number, const std::u16string* argument1 = nullptr,
                               const std::u16string* argument2 = nullptr);

}  // namespace conversion
