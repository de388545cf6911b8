// What paths name on the disk: the kind of an entry, the current folder, the absolute
// form of a path against the current folder, and a free name for a new project. Native
// paths; no symbolic link is followed.
//
// Failure: GetPathKind answers PathUnknown for an entry it cannot examine; the raising
// helpers raise error 256 (basics/Failure.h) as each says.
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
// base + ".mdpj", or the first free base + "_<hex>" + ".mdpj". Raises error 256.
std::u16string MakeUniqueProjectFileName(std::u16string_view base);

}  // namespace storage
