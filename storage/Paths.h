// Paths and names as text: splitting, joining, the absolute form, validity. Nothing here
// looks at the disk.
//
// Every helper takes a style: Windows (separators '\' and '/', drive letters,
// \\server\share, limit 260) or Posix (separator '/', limit 4096). The programs use the
// native style, Posix here; the Windows style keeps the rules of the paths users and
// project files were written with, and both are tested.
//
// Failure: GetFullPath raises error 256 (basics/Failure.h); every other helper has a result
// for every input.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace storage {

enum class PathStyle { Windows, Posix };

#if defined(_WIN32)
inline constexpr PathStyle kNativeStyle = PathStyle::Windows;
inline constexpr char16_t kNativeSeparator = u'\\';
#else
inline constexpr PathStyle kNativeStyle = PathStyle::Posix;
inline constexpr char16_t kNativeSeparator = u'/';
#endif
// The platform's path limit in UTF-16 code units (a path must be shorter).
inline constexpr std::size_t kWindowsMaxPath = 260;
inline constexpr std::size_t kPosixMaxPath = 4096;

constexpr std::size_t MaxPathFor(PathStyle style) {
    return style == PathStyle::Windows ? kWindowsMaxPath : kPosixMaxPath;
}
inline constexpr std::size_t kNativeMaxPath = MaxPathFor(kNativeStyle);

struct PathParts {
    std::u16string folder;  // drive and directory, with the trailing separator
    std::u16string baseName;
    std::u16string extension;  // from the last dot of the final component, dot included
};

// The absolute form of `path`, relative to `currentFolder`, with "." and ".."
// collapsed and (Windows style) '/' turned into '\'. Symbolic links are not resolved.
// A trailing separator is kept in both styles (on Linux it still means "a folder").
// Raises error 256 ("UtilFile", 128) when it cannot be formed or is too long.
std::u16string GetFullPath(std::u16string_view path, PathStyle style,
                           std::u16string_view currentFolder);
// Whether the path names its place without a current folder's help.
bool IsAbsolutePath(std::u16string_view path, PathStyle style);

PathParts SplitPath(std::u16string_view path, PathStyle style = kNativeStyle);
std::u16string GetPathFolder(std::u16string_view path, bool dropSeparator,
                             PathStyle style = kNativeStyle);
std::u16string GetPathFileName(std::u16string_view path, PathStyle style = kNativeStyle);
std::u16string GetPathExtension(std::u16string_view path, PathStyle style = kNativeStyle);
// stem: text before its last '.', extension: from that '.' on (either may be null).
void SplitAtLastDot(std::u16string* stem, std::u16string* extension, std::u16string_view text);
// token = rest up to the first separator; rest = what follows it (empty when none).
void NextToken(std::u16string& token, std::u16string& rest, char16_t separator);

// folder + separator + name.
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// P + a name stored in a project file, whose separators are '\'.
std::u16string JoinStoredName(std::u16string_view folder, std::u16string_view storedName);
// Whether `text` ends with `suffix`, ASCII case ignored.
bool EndsWithNoCase(std::u16string_view text, std::u16string_view suffix);
// Whether the texts are equal, ASCII case ignored.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b);

bool IsValidFileName(std::u16string_view name);
bool IsValidPath(std::u16string_view path, PathStyle style = kNativeStyle);

}  // namespace storage
