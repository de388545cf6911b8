// The operating system's cause of a failure, told to the user in plain words: the error
// number that the platform layer reports (an errno value on every system) is turned into
// one line of the language library, here and nowhere else.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace basics {

// The message that names the cause of error number `error`; nothing for 0.
std::optional<unsigned> CauseMessage(int error);

// The line that tells how much room a run needs and how much is free, in MB to a tenth:
// the need rounded up, the room down, so that the line never says there is enough.
std::u16string RoomNeededText(std::uint64_t needed, std::uint64_t free);

// The line that tells the cause of `error` ("Cause: there is no space left on the disk."),
// or empty for 0. A cause without a text of its own is told by its number. Throws
// MissingTextError when the library lacks the text.
std::u16string CauseText(int error);

}  // namespace basics
