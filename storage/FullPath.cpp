// The absolute form of a path, worked out from the text alone: "." and ".." are
// collapsed and symbolic links are not resolved, so the result names what the user
// typed even when it does not exist yet.
#include <vector>

#include "storage/ErrorSites.h"
#include "storage/PathStyleRules.h"
#include "storage/Paths.h"

namespace storage {

using basics::RaiseInternalError;

namespace {

[[noreturn]] void CannotFormFullPath() {
    RaiseInternalError(site::kFullPath);
}

bool HoldsNul(std::u16string_view text) {
    return text.find(u'\0') != std::u16string_view::npos;
}

bool IsUncPath(std::u16string_view path, PathStyle style) {
    return style == PathStyle::Windows && path.size() >= 2 && IsPathSeparator(path[0], style) &&
           IsPathSeparator(path[1], style);
}

bool IsDriveAbsolute(std::u16string_view path, PathStyle style) {
    return DriveLength(path, style) == 2 && path.size() > 2 && IsPathSeparator(path[2], style);
}

char16_t FoldDriveLetter(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// An absolute path cut into the part that ".." never climbs above and the rest.
struct AnchoredPath {
    std::u16string root;  // "/", "C:\" or "\\server\share"
    std::u16string_view rest;
};

std::size_t SkipName(std::u16string_view text, std::size_t at, PathStyle style) {
    while (at < text.size() && !IsPathSeparator(text[at], style)) {
        ++at;
    }
    return at;
}

AnchoredPath Anchor(std::u16string_view absolute, PathStyle style) {
    if (style == PathStyle::Posix) {
        return {u"/", absolute.substr(1)};
    }
    if (IsDriveAbsolute(absolute, style)) {
        return {std::u16string(absolute.substr(0, 2)) + u'\\', absolute.substr(3)};
    }
    // \\server\share: the share is part of the root.
    const std::size_t serverEnd = SkipName(absolute, 2, style);
    if (serverEnd == 2) {
        CannotFormFullPath();  // no server name
    }
    std::u16string root = u"\\\\";
    root.append(absolute.substr(2, serverEnd - 2));
    std::size_t restStart = serverEnd;
    if (serverEnd < absolute.size()) {
        const std::size_t shareEnd = SkipName(absolute, serverEnd + 1, style);
        if (shareEnd > serverEnd + 1) {
            root.push_back(u'\\');
            root.append(absolute.substr(serverEnd + 1, shareEnd - serverEnd - 1));
            restStart = shareEnd;
        }
    }
    return {std::move(root), absolute.substr(restStart)};
}

// The root of an absolute current folder without a separator after it: "C:" or
// "\\server\share", to which a path that begins with a separator is appended.
std::u16string RootWithoutSeparator(std::u16string_view currentFolder, PathStyle style) {
    std::u16string root = Anchor(currentFolder, style).root;
    if (IsPathSeparator(root.back(), style)) {
        root.pop_back();
    }
    return root;
}

// The path made absolute by the current folder where it needs it.
std::u16string Absolute(std::u16string_view path, PathStyle style,
                        std::u16string_view currentFolder) {
    if (IsAbsolutePath(path, style)) {
        return std::u16string(path);
    }
    if (!IsAbsolutePath(currentFolder, style) || HoldsNul(currentFolder)) {
        CannotFormFullPath();
    }
    const char16_t separator = PreferredSeparator(style);
    if (DriveLength(path, style) == 2) {
        // "C:name" is relative to the current folder when that is on drive C,
        // otherwise to the root of C.
        const std::u16string_view rest = path.substr(2);
        const bool sameDrive = DriveLength(currentFolder, style) == 2 &&
                               FoldDriveLetter(currentFolder[0]) == FoldDriveLetter(path[0]);
        if (!sameDrive) {
            return std::u16string(path.substr(0, 2)) + separator + std::u16string(rest);
        }
        if (rest.empty()) {
            return std::u16string(currentFolder);
        }
        return std::u16string(currentFolder) + separator + std::u16string(rest);
    }
    if (IsPathSeparator(path[0], style)) {
        // Windows: "\name" is relative to the root of the current folder's drive.
        return RootWithoutSeparator(currentFolder, style) + std::u16string(path);
    }
    return std::u16string(currentFolder) + separator + std::u16string(path);
}

}  // namespace

bool IsAbsolutePath(std::u16string_view path, PathStyle style) {
    if (style == PathStyle::Posix) {
        return !path.empty() && path[0] == u'/';
    }
    return IsUncPath(path, style) || IsDriveAbsolute(path, style);
}

std::u16string GetFullPath(std::u16string_view path, PathStyle style,
                           std::u16string_view currentFolder) {
    if (path.empty() || HoldsNul(path)) {
        CannotFormFullPath();
    }
    const std::u16string absolute = Absolute(path, style, currentFolder);
    const AnchoredPath anchored = Anchor(absolute, style);

    std::vector<std::u16string_view> names;
    for (std::size_t at = 0; at <= anchored.rest.size();) {
        const std::size_t end = SkipName(anchored.rest, at, style);
        const std::u16string_view name = anchored.rest.substr(at, end - at);
        if (name == u"..") {
            if (!names.empty()) {
                names.pop_back();
            }
        } else if (!name.empty() && name != u".") {
            names.push_back(name);
        }
        at = end + 1;
    }

    const char16_t separator = PreferredSeparator(style);
    std::u16string full = anchored.root;
    for (const std::u16string_view name : names) {
        if (!IsPathSeparator(full.back(), style)) {
            full.push_back(separator);
        }
        full.append(name);
    }
    // A trailing separator stays, as the platform's own full-path function keeps it: on
    // Posix it still demands that the entry be a folder.
    if (IsPathSeparator(absolute.back(), style) && !IsPathSeparator(full.back(), style)) {
        full.push_back(separator);
    }
    if (full.size() >= MaxPathFor(style)) {
        CannotFormFullPath();
    }
    return full;
}

}  // namespace storage
