// Listing one folder of the disk and creating a chain of folders.
#include <cerrno>
#include <cstddef>

#include "platform/files.h"
#include "storage/FileSystem.h"
#include "storage/FolderTree.h"
#include "storage/FolderWalk.h"
#include "storage/PathQueries.h"

namespace storage {

namespace {

using folder_walk::WithoutTrailingSeparators;

}  // namespace

bool ListFolder(NameList& folders, NameList& files, const std::u16string& pattern) {
    return TheDisk().ListFolder(folders, files, pattern);
}

bool CreateFolderTree(std::u16string* firstCreated, const std::u16string& path) {
    const std::u16string folder = WithoutTrailingSeparators(path);
    if (folder.empty()) {
        return false;  // a bare name has no folder to be created in
    }
    switch (GetPathKind(folder)) {
        case PathFolder:
            if (firstCreated != nullptr) {
                firstCreated->clear();
            }
            return true;
        case PathMissing:
            break;
        default:  // a file or a link in the way, or the kind cannot be told
            if (firstCreated != nullptr) {
                firstCreated->clear();
            }
            return false;
    }
    const std::u16string parent = GetPathFolder(folder, false);
    if (!CreateFolderTree(firstCreated, parent) || !platform::CreateFolder(folder)) {
        return false;
    }
    if (firstCreated != nullptr && firstCreated->empty()) {
        *firstCreated = folder;
    }
    return true;
}

}  // namespace storage
