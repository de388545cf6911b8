// The key-file repair: makes the key files in P/.own match the index files of the tree,
// with its parts, the index keys of a tree and the next number of an index file.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "recovery/ProjectView.h"

namespace recovery {

// A failure of the key-file repair: the message to log and the path concerned.
struct RepairFailure {
    unsigned message = 0;
    std::u16string path;
};

// Makes the key files in P/.own match the index files of the tree: deletes those of no
// index file, creates the missing ones, and rewrites each that is not 24 bytes long.
std::optional<RepairFailure> RepairKeyFiles(const std::u16string& project);

// What the repair would do to the key files, path by path.
struct KeyFilePlan {
    storage::NameList created;
    storage::NameList rewritten;
    storage::NameList deleted;
};

// The repair's walk on the project as `view` shows it, changing nothing: fills `plan`,
// or gives the failure the repair would meet first.
std::optional<RepairFailure> CheckKeyFiles(const std::u16string& project, const ProjectView& view,
                                           KeyFilePlan& plan);

// Index keys, ordered by UTF-16 code units.
using KeySet = std::set<std::u16string>;

// Adds to keys the index key of every index file below P + prefix (prefix: empty, or
// the separator and a relative folder path). Folders whose names begin with "." hold
// no index files of the project, and a symbolic link is never entered. A folder that
// cannot be listed whole is a failure (251, that folder): a partial set of keys would
// make the repair delete key files of indexes it did not see.
// `list` lists a folder: the disk's by default, a view's for a check.
using FolderLister =
    std::function<Listing(const std::u16string&, storage::NameList&, storage::NameList&)>;
std::optional<RepairFailure> CollectIndexKeys(KeySet& keys, const std::u16string& prefix,
                                              const std::u16string& project,
                                              const FolderLister& list = ListWhole);

// The next number for a key file, or the message number of why there is none:
// 251 when the index file cannot be opened or read, 250 when its size is damaged.
struct NextNumber {
    unsigned message = 0;  // 0: `number` holds the next number
    std::uint32_t number = 0;
};
NextNumber NextNumberFromIndex(const std::u16string& indexPath);

}  // namespace recovery
