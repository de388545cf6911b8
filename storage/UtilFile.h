// Paths, names and folder trees.
//
// Every path helper takes a style: Windows (separators '\' and '/', drive letters,
// \\server\share, limit 260) or Posix (separator '/', limit 4096). The programs use the
// native style, Posix here; the Windows style keeps the rules of the paths users and
// project files were written with, and both are tested.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

enum class PathStyle { Windows, Posix };

inline constexpr PathStyle kNativeStyle = PathStyle::Posix;
inline constexpr char16_t kNativeSeparator = u'/';
// The platform's path limit in UTF-16 code units (a path must be shorter).
inline constexpr std::size_t kWindowsMaxPath = 260;
inline constexpr std::size_t kPosixMaxPath = 4096;
inline constexpr std::size_t kNativeMaxPath = kPosixMaxPath;

constexpr std::size_t MaxPathFor(PathStyle style) {
    return style == PathStyle::Windows ? kWindowsMaxPath : kPosixMaxPath;
}

// Results of GetPathKind.
enum PathKind : int { PathMissing = 0, PathFile = 1, PathFolder = 2, PathUnknown = 5 };

struct PathParts {
    std::u16string folder;  // drive and directory, with the trailing separator
    std::u16string baseName;
    std::u16string extension;  // from the last dot of the final component, dot included
};

// --- Paths ---

// The absolute form of `path`, relative to `currentFolder`, with "." and ".."
// collapsed and (Windows style) '/' turned into '\'. Symbolic links are not resolved.
// A trailing separator is kept in both styles (on Linux it still means "a folder").
// Raises error 256 ("UtilFile", 128) when it cannot be formed or is too long.
std::u16string GetFullPath(std::u16string_view path, PathStyle style,
                           std::u16string_view currentFolder);
// The same, relative to the process's current folder, in the native style.
std::u16string GetFullPath(std::u16string_view path);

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

// The kind of entry at path, without following a symbolic link at its end (a link is a
// file); an empty path is missing; a path that cannot be examined is PathUnknown.
PathKind GetPathKind(const std::u16string& path);
// The current folder, or empty when it cannot be read.
std::u16string GetCurrentFolder();
// The programs' temporary folder: VIVIVADO, else TMP, else TEMP, then the separator
// and the programs' GUID. Raises error 256 ("UtilFile", 217) when none is set.
std::u16string GetTempFolder(PathStyle style = kNativeStyle);

bool IsValidFileName(std::u16string_view name);
bool IsValidPath(std::u16string_view path, PathStyle style = kNativeStyle);
// base + ".mdpj", or the first free base + "_<hex>" + ".mdpj". Raises error 256.
std::u16string MakeUniqueProjectFileName(std::u16string_view base);

// --- Folder trees (native paths; no symbolic link is ever followed) ---

using NameList = std::vector<std::u16string>;

// Appends the names matching pattern (a folder, the separator, "*" or "*.ext") to
// folders and files. A missing folder, or one that is a symbolic link, lists as empty.
// Returns false when the folder could not be examined or opened, or the listing broke
// off part-way; the lists then stay as they were.
bool ListFolder(NameList& folders, NameList& files, const std::u16string& pattern);
bool CreateFolderTree(std::u16string* firstCreated, const std::u16string& path);
bool CopyFolderTree(const std::u16string& source, const std::u16string& destination);
// Raises error 256 ("UtilFile", 644) for a path shorter than 4 characters.
bool DeleteFolderTree(const std::u16string& path);
bool CanWriteToFolder(const std::u16string& folder);

inline constexpr char16_t kProbeName[] = u".~~check~~access~~";
