// The file names of a version-4 store and what they become in version 5.
#pragma once

#include <string>
#include <string_view>

#include "storage/FileSystem.h"
#include "storage/ProjectLayout.h"
#include "storage/UtilFile.h"

namespace conversion {

// Tables whose path ends in 4.vhtb or 5.vhtb hold versioned records (also 14.vhtb).
bool IsRecordTable(std::u16string_view path);
// The path without its 5-character extension, followed by `suffix`.
std::u16string WithSuffix(std::u16string_view path, std::u16string_view suffix);

struct StoreFiles {
    storage::NameList tables;   // every *.vhtb of the tree, in pre-order
    storage::NameList indexes;  // every *.vhix of the tree, in pre-order
};

// Collects the tables and indexes below folder, a folder's own files before those of
// its subfolders, each folder's names in code-unit order. Returns the folder that could
// not be listed whole, or empty.
std::u16string CollectStoreFiles(storage::FileSystem& fileSystem, const std::u16string& folder,
                                 StoreFiles& files);

}  // namespace conversion
