// What paths name on the disk and in the environment: the kind of an entry, the current
// and temporary folders, the absolute form of a path against the current folder, and a
// free name for a new project. Native paths; no symbolic link is followed.
//
// Failure: GetPathKind answers PathUnknown for an entry it cannot examine; the raising
// helpers raise error 256 (XeException.h) as each says.
#pragma once

#include <string>
#include <string_view>

#include "storage/Paths.h"

namespace storage {

// Results of GetPathKind.
enum PathKind : int { PathMissing = 0, PathFile = 1, PathFolder = 2, PathUnknown = 5 };

// The kind of entry at path, without following a symbolic link at its end (a link is a
// file); an empty path is missing; a path that cannot be examined is PathUnknown.
PathKind GetPathKind(const std::u16string& path);
// GetFullPath against the process's current folder, in the native style.
std::u16string GetFullPath(std::u16string_view path);
// The current folder, or empty when it cannot be read.
std::u16string GetCurrentFolder();
// The programs' temporary folder: VIVIVADO, else TMP, else TEMP, then the separator
// and the programs' GUID. Raises error 256 ("UtilFile", 217) when none is set.
std::u16string GetTempFolder(PathStyle style = kNativeStyle);
// base + ".mdpj", or the first free base + "_<hex>" + ".mdpj". Raises error 256.
std::u16string MakeUniqueProjectFileName(std::u16string_view base);

}  // namespace storage
