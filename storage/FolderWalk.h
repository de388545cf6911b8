// Helpers shared by the folder-tree operations (internal to storage/).
#pragma once

#include <optional>
#include <string>

#include "platform/files.h"
#include "storage/Paths.h"

namespace storage::folder_walk {

// The path without trailing separators; the root keeps its one. A trailing separator
// would make the platform follow a symbolic link at the last component.
inline std::u16string WithoutTrailingSeparators(std::u16string path) {
    while (path.size() > 1 && path.back() == kNativeSeparator) {
        path.pop_back();
    }
    return path;
}

// path followed by one separator, unless it already ends with one.
inline std::u16string WithSeparator(std::u16string path) {
    if (path.empty() || path.back() != kNativeSeparator) {
        path.push_back(kNativeSeparator);
    }
    return path;
}

// Whether path (without trailing separators) is a folder itself; a symbolic link to a
// folder is not, so no walk ever enters one.
inline bool IsRealFolder(const std::u16string& path) {
    const std::optional<platform::EntryInfo> entry = platform::GetEntryInfo(path);
    return entry && entry->isFolder;
}

}  // namespace storage::folder_walk
