// The key-file repair: makes the key files in P/.own match the index files of the tree,
// with its parts, the index keys of a tree and the next number of an index file.
#pragma once

#include <cstdint>
#include <set>
#include <string>

#include "basics/ProgressMeter.h"
#include "basics/Run.h"
#include "storage/FileSystem.h"

namespace recovery {

// Makes the key files in P/.own match the index files of the tree: deletes those of no
// index file, creates the missing ones, and rewrites each that is not 24 bytes long,
// telling the observer of each; moves `progress` by its place in the walk, then by the
// key files done. Throws the failure that stops it (251 or 250 and the key file or the
// index file).
void RepairKeyFiles(storage::FileSystem& files, const std::u16string& project,
                    basics::RunObserver& observer, const basics::ProgressShare& progress = {});

// Index keys, ordered by UTF-16 code units.
using KeySet = std::set<std::u16string>;

// Adds to keys the index key of every index file below P + prefix (prefix: empty, or
// the separator and a relative folder path). Folders whose names begin with "." hold
// no index files of the project, and a symbolic link is never entered. A folder that
// cannot be listed whole is a failure (251, that folder): a partial set of keys would
// make the repair delete key files of indexes it did not see.
void CollectIndexKeys(storage::FileSystem& files, KeySet& keys, const std::u16string& prefix,
                      const std::u16string& project, const basics::ProgressShare& progress = {});

// The next number for a key file, or the message number of why there is none:
// 251 when the index file cannot be opened or read, 250 when its size is damaged.
struct NextNumber {
    unsigned message = 0;  // 0: `number` holds the next number
    std::uint32_t number = 0;
};
NextNumber NextNumberFromIndex(storage::FileSystem& files, const std::u16string& indexPath);

}  // namespace recovery
