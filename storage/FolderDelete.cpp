// Removing a folder tree. A symbolic link is removed as an entry of its own; nothing
// behind it is touched.
#include "platform/files.h"
#include "storage/ErrorSites.h"
#include "storage/FolderTree.h"
#include "storage/FolderWalk.h"
#include "storage/Paths.h"

namespace storage {

using basics::Failure;
using basics::RaiseInternalError;

namespace {

using folder_walk::IsRealFolder;
using folder_walk::WithoutTrailingSeparators;

constexpr std::size_t kShortestPath = 4;

// Refuses paths that name a root, also when written long ("////", "/tmp/..").
void RefuseShortPath(const std::u16string& path) {
    if (path.size() < kShortestPath) {
        RaiseInternalError(site::kShortPathToDelete);
    }
    std::u16string full;
    try {
        // Against the root, so a relative path can only come out shorter than it is.
        full = GetFullPath(path, kNativeStyle, std::u16string(1, kNativeSeparator));
    } catch (const Failure&) {
        RaiseInternalError(site::kShortPathToDelete);
    }
    if (WithoutTrailingSeparators(full).size() < kShortestPath) {
        RaiseInternalError(site::kShortPathToDelete);
    }
}

}  // namespace

bool DeleteFolderTree(const std::u16string& path) {
    RefuseShortPath(path);
    const std::u16string folder = WithoutTrailingSeparators(path);
    if (!IsRealFolder(folder)) {
        return false;  // missing, a file, or a link to a folder
    }
    platform::FolderSearch search;
    if (search.Start(folder + kNativeSeparator + u"*")) {
        platform::FolderEntry entry;
        while (search.Next(entry)) {
            if (entry.name == u"." || entry.name == u"..") {
                continue;
            }
            const std::u16string full = folder + kNativeSeparator + entry.name;
            const bool removed =
                entry.isFolder ? DeleteFolderTree(full) : platform::DeleteFile(full);
            if (!removed) {
                return false;
            }
        }
        if (search.Failed()) {
            return false;  // entries the listing did not reach are still there
        }
    }
    return platform::RemoveFolder(folder);
}

}  // namespace storage
