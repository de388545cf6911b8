// Separator rules of the two path styles, shared by the path helpers.
#pragma once

#include <string_view>

#include "storage/Paths.h"

namespace storage {

// Windows style splits at '\' and '/'; Posix style at '/' only ('\' is an ordinary
// character of a Posix name).
constexpr bool IsPathSeparator(char16_t c, PathStyle style) {
    return c == u'/' || (style == PathStyle::Windows && c == u'\\');
}

// The separator a path of the style is written with.
constexpr char16_t PreferredSeparator(PathStyle style) {
    return style == PathStyle::Windows ? u'\\' : u'/';
}

// Length of the drive prefix "X:" that begins a Windows-style path, else 0.
constexpr std::size_t DriveLength(std::u16string_view path, PathStyle style) {
    return style == PathStyle::Windows && path.size() >= 2 && path[1] == u':' ? 2 : 0;
}

}  // namespace storage
