// The masks of a folder search (internal).
#pragma once

#include <string>
#include <string_view>

namespace platform::detail {

// Whether `name` matches `mask`, whose '*' stands for any run of characters and '?' for
// any one; letters are compared without regard to ASCII case. The same on every system,
// whatever its own search would match.
bool MatchMask(std::u16string_view mask, std::u16string_view name);

// A search pattern's folder, up to and with its last separator (one of `separators`), and
// its mask after it. A pattern without a separator searches `currentFolder`.
struct SearchPattern {
    std::u16string folder;
    std::u16string mask;
};
SearchPattern SplitSearchPattern(std::u16string_view pattern, std::u16string_view separators,
                                 std::u16string_view currentFolder);

}  // namespace platform::detail
