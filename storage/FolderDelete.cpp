// Removing a folder tree of the disk. A symbolic link is removed as an entry of its own;
// nothing behind it is touched.
#include "storage/FileSystem.h"
#include "storage/FolderTree.h"

namespace storage {

bool DeleteFolderTree(const std::u16string& path) {
    return TheDisk().DeleteFolderTree(path);
}

}  // namespace storage
