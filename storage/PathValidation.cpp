// Whether a name or a path that a user typed is well formed.
#include <array>

#include "storage/Paths.h"

namespace storage {

namespace {

// Names a project's entries may not take: the device names of Windows, where no file of
// such a name can be made, and "-1"; project folders must stay portable to Windows.
constexpr std::array<std::u16string_view, 23> kReservedNames = {
    u"CON",  u"AUX",  u"COM1", u"COM2", u"COM3", u"COM4", u"COM5", u"COM6",
    u"COM7", u"COM8", u"COM9", u"LPT1", u"LPT2", u"LPT3", u"LPT4", u"LPT5",
    u"LPT6", u"LPT7", u"LPT8", u"LPT9", u"PRN",  u"NUL",  u"-1"};

constexpr std::u16string_view kForbiddenCharacters = u"\"*/:<>?\\|";

bool IsDriveLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// Windows style, read from the last separator backwards. `nested` is set for the
// folder part of a longer path: there the "\" of "\\server" may stand alone, and the
// trailing-separator test has been made by the caller already.
bool IsValidWindowsPath(std::u16string_view path, bool nested) {
    if (path.empty() || path.size() >= kWindowsMaxPath) {
        return false;
    }
    if (!nested && path.back() == u'\\') {
        return false;
    }
    const std::size_t last = path.rfind(u'\\');
    if (last == std::u16string_view::npos) {
        return false;
    }
    if (!IsValidFileName(path.substr(last + 1))) {
        return false;
    }
    const std::u16string_view head = path.substr(0, last);
    switch (head.size()) {
        case 0:
            return false;
        case 1:
            return nested && head[0] == u'\\';
        case 2:
            return IsDriveLetter(head[0]) && head[1] == u':';
        default:
            return head.back() != u'\\' && IsValidWindowsPath(head, true);
    }
}

// Posix style: absolute, every component a valid name (so no empty component and
// no trailing separator), and shorter than the path limit.
bool IsValidPosixPath(std::u16string_view path) {
    if (path.size() < 2 || path.size() >= kPosixMaxPath || path[0] != u'/') {
        return false;
    }
    for (std::size_t at = 1; at <= path.size();) {
        std::size_t end = path.find(u'/', at);
        if (end == std::u16string_view::npos) {
            end = path.size();
        }
        if (!IsValidFileName(path.substr(at, end - at))) {
            return false;
        }
        at = end + 1;
    }
    return true;
}

}  // namespace

bool IsValidFileName(std::u16string_view name) {
    if (name.empty()) {
        return false;
    }
    if (name.find_first_of(kForbiddenCharacters) != std::u16string_view::npos) {
        return false;
    }
    for (const std::u16string_view reserved : kReservedNames) {
        if (name == reserved) {
            return false;
        }
    }
    return true;
}

bool IsValidPath(std::u16string_view path, PathStyle style) {
    return style == PathStyle::Windows ? IsValidWindowsPath(path, false) : IsValidPosixPath(path);
}

}  // namespace storage
