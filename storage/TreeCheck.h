// The write check that both runs make before they change anything in a project.
#pragma once

#include <optional>
#include <string>

#include "storage/FileSystem.h"

namespace storage {

struct TreeCheckFailure {
    // True when a folder failed the write probe (or could not be listed whole);
    // false when a file may not be read and written.
    bool folderProbe = false;
    std::u16string path;
};

// Probes every folder of the tree for writing and tests every file for reading and
// writing, a folder's files before its subfolders, every folder visited (also those
// whose names begin with a dot). Symbolic links are entries of their own, never followed.
std::optional<TreeCheckFailure> CheckTreeWritable(FileSystem& files, const std::u16string& folder);

}  // namespace storage
