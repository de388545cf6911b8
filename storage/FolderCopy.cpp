// Copying a folder tree. Files are copied by the platform, a symbolic link as a link:
// nothing behind a link is read into the copy.
#include "basics/Failure.h"
#include "platform/files.h"
#include "storage/FolderTree.h"
#include "storage/FolderWalk.h"

namespace storage {

using basics::Failure;

namespace {

using folder_walk::IsRealFolder;
using folder_walk::WithoutTrailingSeparators;
using folder_walk::WithSeparator;

// Removes the folders a failed CopyFolderTree made; what cannot be removed stays.
void RemoveCreatedFolders(const std::u16string& created) {
    try {
        DeleteFolderTree(created);
    } catch (const Failure&) {
        // A path too short for the removal to accept: the empty folders stay.
    }
}

}  // namespace

bool CopyFolderTree(const std::u16string& source, const std::u16string& destination) {
    std::u16string created;
    if (!CreateFolderTree(&created, destination)) {
        if (!created.empty()) {
            RemoveCreatedFolders(created);
        }
        return false;
    }
    const std::u16string sourceFolder = WithoutTrailingSeparators(source);
    if (!IsRealFolder(sourceFolder)) {
        return false;  // missing, a file, or a link: the new destination stays
    }
    const std::u16string from = WithSeparator(sourceFolder);
    const std::u16string to = WithSeparator(destination);
    platform::FolderSearch search;
    if (!search.Start(from + u"*")) {
        return false;
    }
    bool result = true;
    platform::FolderEntry entry;
    while (result && search.Next(entry)) {
        if (entry.name == u"." || entry.name == u"..") {
            continue;
        }
        result = entry.isFolder ? CopyFolderTree(from + entry.name, to + entry.name)
                                : platform::CopyFile(from + entry.name, to + entry.name, false);
    }
    // A listing that broke off part-way copied only part of the tree.
    return result && !search.Failed();
}

}  // namespace storage
