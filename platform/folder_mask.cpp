/*
 * Matches folder-search masks with '*' and '?' against names, folding only ASCII letters, and
 * splits a search pattern into its folder and its mask.
 */
#include "platform/folder_mask.h"

#include "platform/files.h"

namespace platform::detail {
namespace {

char16_t FoldAscii(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
}

}  // namespace

bool MatchMask(std::u16string_view mask, std::u16string_view name) {
    // Iterative wildcard match: remember the last '*' and retry from there.
    std::size_t m = 0;
    std::size_t n = 0;
    std::size_t star = std::u16string_view::npos;
    std::size_t resume = 0;
    // On a mismatch after a '*', the star takes one more name character and matching resumes after
    // it: mask "a*c" against "abxc" tries 'c' at b, then at x, then matches at c.
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || FoldAscii(mask[m]) == FoldAscii(name[n]))) {
            ++m, ++n;
        } else if (m < mask.size() && mask[m] == u'*') {
            star = m++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            m = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match the empty rest, so "abc*" matches "abc".
    while (m < mask.size() && mask[m] == u'*') {
        ++m;
    }
    return m == mask.size();
}

SearchPattern SplitSearchPattern(std::u16string_view pattern, std::u16string_view separators,
                                 std::u16string_view currentFolder) {
    const std::size_t cut = pattern.find_last_of(separators);
    if (cut == std::u16string_view::npos) {
        return {std::u16string(currentFolder), std::u16string(pattern)};
    }
    return {std::u16string(pattern.substr(0, cut + 1)), std::u16string(pattern.substr(cut + 1))};
}

}  // namespace platform::detail

namespace platform {

bool MatchesMask(std::u16string_view mask, std::u16string_view name) {
    return detail::MatchMask(mask, name);
}

}  // namespace platform
