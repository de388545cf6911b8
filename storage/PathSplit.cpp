// Cutting paths and texts into parts, and joining them.
#include <algorithm>

#include "storage/PathStyleRules.h"
#include "storage/Paths.h"

namespace storage {

// Example, Posix style: "/a/b.tar.gz" gives folder "/a/", baseName "b.tar" and extension ".gz";
// ".profile" gives an empty baseName and extension ".profile". With no separator past the drive,
// the folder is only the drive ("C:" of "C:x.txt") or empty.
PathParts SplitPath(std::u16string_view path, PathStyle style) {
    // The drive, then everything up to and including the last separator; the final
    // component splits at its own last dot only.
    const std::size_t drive = DriveLength(path, style);
    std::size_t nameStart = drive;
    // Scans back from the end and stops before the drive prefix; nameStart stays at drive when no
    // separator follows it.
    for (std::size_t i = path.size(); i > drive; --i) {
        if (IsPathSeparator(path[i - 1], style)) {
            nameStart = i;
            break;
        }
    }
    const std::u16string_view name = path.substr(nameStart);
    // Only the final component is searched, so a dot in a folder name never makes an extension.
    const std::size_t dot = name.rfind(u'.');

    PathParts parts;
    parts.folder.assign(path.substr(0, nameStart));
    if (dot == std::u16string_view::npos) {
        parts.baseName.assign(name);
    } else {
        parts.baseName.assign(name.substr(0, dot));
        parts.extension.assign(name.substr(dot));
    }
    return parts;
}

std::u16string GetPathFolder(std::u16string_view path, bool dropSeparator, PathStyle style) {
    std::u16string folder = SplitPath(path, style).folder;
    // The folder keeps its trailing separator; dropSeparator takes off its last character, so
    // "/a/b.txt" gives "/a".
    if (dropSeparator && !folder.empty()) {
        folder.pop_back();
    }
    return folder;
}

std::u16string GetPathFileName(std::u16string_view path, PathStyle style) {
    PathParts parts = SplitPath(path, style);
    return parts.baseName + parts.extension;
}

std::u16string GetPathExtension(std::u16string_view path, PathStyle style) {
    return SplitPath(path, style).extension;
}

void SplitAtLastDot(std::u16string* stem, std::u16string* extension, std::u16string_view text) {
    const std::size_t dot = text.rfind(u'.');
    // Without a dot the cut is at the end, so stem is all of text and extension is empty; "a.b.c"
    // gives "a.b" and ".c".
    const std::size_t cut = dot == std::u16string_view::npos ? text.size() : dot;
    if (stem != nullptr) {
        stem->assign(text.substr(0, cut));
    }
    if (extension != nullptr) {
        extension->assign(text.substr(cut));
    }
}

void NextToken(std::u16string& token, std::u16string& rest, char16_t separator) {
    const std::size_t at = rest.find(separator);
    if (at == std::u16string::npos) {
        token = std::move(rest);
        rest.clear();
        return;
    }
    // The text after the separator is copied before resize drops it; "x,y,z" with ',' gives token
    // "x" and rest "y,z".
    std::u16string after = rest.substr(at + 1);
    rest.resize(at);
    token = std::move(rest);
    rest = std::move(after);
}

std::u16string JoinPath(std::u16string_view folder, std::u16string_view name) {
    std::u16string joined;
    joined.reserve(folder.size() + 1 + name.size());
    joined.append(folder);
    // The separator is always added, even when folder is empty or already ends with one.
    joined.push_back(kNativeSeparator);
    joined.append(name);
    return joined;
}

std::u16string JoinStoredName(std::u16string_view folder, std::u16string_view storedName) {
    // Project files were written on a system whose separator is '\'.
    std::u16string joined(folder);
    joined.append(storedName);
    // No separator is put between folder and storedName, and only the stored part has '\' turned
    // into the native separator; a '\' in folder stays.
    std::replace(joined.begin() + static_cast<std::ptrdiff_t>(folder.size()), joined.end(), u'\\',
                 kNativeSeparator);
    return joined;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    const auto fold = [](char16_t c) -> char16_t {
        // Only ASCII A to Z fold; letters outside ASCII compare as they are.
        return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&](char16_t x, char16_t y) { return fold(x) == fold(y); });
}

bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix) {
    return text.size() >= suffix.size() &&
           EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

}  // namespace storage
