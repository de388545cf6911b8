// The operating system's cause of a failure, told to the user in plain words: the error
// number that the platform layer reports (an errno value on every system) is turned into
// one line of the language library, here and nowhere else.
#pragma once

#include <optional>
#include <string>

namespace basics {

// The message that names the cause of error number `error`; nothing for 0.
std::optional<unsigned> CauseMessage(int error);

// The line that tells the cause of `error` ("Cause: there is no space left on the disk."),
// or empty for 0. A cause without a text of its own is told by its number. Throws
// MissingTextError when the library lacks the text.
std::u16string CauseText(int error);

}  // namespace basics
