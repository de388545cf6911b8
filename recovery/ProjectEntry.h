// The entries that journal records name inside a project folder. A stored name is the
// text that, appended to P, gives the entry's path; it was written with '\' between
// names. Nothing a record names may lie outside P, neither by its text nor through a
// symbolic link on the way.
#pragma once

#include <string>
#include <string_view>

#include "storage/FileSystem.h"
#include "storage/UtilFile.h"

namespace recovery {

// Whether a stored name names an entry inside the project: it begins with '\', and
// its names (split at '\' and at '/', which is a separator here too) are neither
// empty nor "." nor "..", hold no ':' (a drive or stream form) and can be given to the
// platform (no NUL, no unpaired surrogate that it refuses).
bool IsNameInsideProject(std::u16string_view storedName);

// What lies on the way from the project to the entry of a stored name (the folders
// named before the last name): PathFolder when each is a real folder; PathMissing when
// one is missing, a file or a symbolic link, so the entry is none of the project's;
// PathUnknown when the kind of one cannot be told.
storage::PathKind GetWayKind(storage::FileSystem& files, const std::u16string& project,
                             std::u16string_view storedName);

}  // namespace recovery
