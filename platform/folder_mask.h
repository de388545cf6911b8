// The masks of a folder search (internal).
#pragma once

#include <string_view>

namespace platform::detail {

// Whether `name` matches `mask`, whose '*' stands for any run of characters and '?' for
// any one; letters are compared without regard to ASCII case. The same on every system,
// whatever its own search would match.
bool MatchMask(std::u16string_view mask, std::u16string_view name);

}  // namespace platform::detail
