// What every file system builds on its operations: kinds of entries, filtered listings in
// a fixed order, and the removal of a tree.
#include "storage/FileSystem.h"

#include <algorithm>
#include <cerrno>

#include "storage/ErrorSites.h"
#include "storage/FolderWalk.h"
#include "storage/PathStyleRules.h"
#include "storage/Paths.h"

namespace storage {

namespace {

using folder_walk::WithoutTrailingSeparators;

bool IsMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

// Where a pattern's mask begins: after its last separator, or 0 without one.
std::size_t MaskStart(const std::u16string& pattern) {
    for (std::size_t at = pattern.size(); at != 0; --at) {
        if (IsPathSeparator(pattern[at - 1], kNativeStyle)) {
            return at;
        }
    }
    return 0;
}

// The folder part of a pattern: everything before its last separator.
std::u16string PatternFolder(const std::u16string& pattern) {
    const std::size_t mask = MaskStart(pattern);
    if (mask == 0) {
        return u".";
    }
    return mask == 1 ? pattern.substr(0, 1) : pattern.substr(0, mask - 1);
}

// Appends the names that match `mask`, in code-unit order.
void AppendMatching(NameList& to, NameList& names, const std::u16string& mask) {
    std::sort(names.begin(), names.end());
    for (std::u16string& name : names) {
        if (platform::MatchesMask(mask, name)) {
            to.push_back(std::move(name));
        }
    }
}

constexpr std::size_t kShortestPath = 4;

// Refuses paths that name a root or a folder of a name shorter than three characters in
// it, also when written long ("////", "/tmp/..", "C:\a").
void RefuseShortPath(const std::u16string& path) {
    if (path.size() < kShortestPath) {
        basics::RaiseInternalError(site::kShortPathToDelete);
    }
    std::u16string full;
    try {
        // Against a root, so a relative path can only come out shorter than it is; on
        // Windows a drive's, as a path that begins with a separator belongs to one.
        full = GetFullPath(path, kNativeStyle, kNativeStyle == PathStyle::Windows ? u"C:\\" : u"/");
    } catch (const basics::Failure&) {
        basics::RaiseInternalError(site::kShortPathToDelete);
    }
    // A drive's letter makes no path longer.
    if (WithoutTrailingSeparators(full).size() - DriveLength(full, kNativeStyle) < kShortestPath) {
        basics::RaiseInternalError(site::kShortPathToDelete);
    }
}

}  // namespace

std::size_t FileSystem::FirstNotReadAndWrite(const std::u16string& folder, const NameList& names) {
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (!CanReadAndWrite(JoinPath(folder, names[i]))) {
            return i;
        }
    }
    return names.size();
}

std::size_t FileSystem::FlushFiles(std::span<const platform::Handle> handles) {
    for (std::size_t i = 0; i < handles.size(); ++i) {
        if (!FlushFile(handles[i])) {
            return i;
        }
    }
    return handles.size();
}

PathKind FileSystem::Kind(const std::u16string& path) {
    const std::optional<platform::EntryInfo> entry = GetEntryInfo(path);
    if (!entry) {
        // Not found, or a folder on the way not found: nothing is there. Anything else
        // (no access, a name the platform cannot take) leaves the question open.
        return IsMissing(LastError()) ? PathMissing : PathUnknown;
    }
    return entry->isFolder ? PathFolder : PathFile;
}

bool FileSystem::ListFolder(NameList& folders, NameList& files, const std::u16string& pattern) {
    // A folder that is a link, or missing, lists as empty; one that cannot be looked at
    // is a failure, as an empty listing would pass for the truth.
    const std::u16string folder = WithoutTrailingSeparators(PatternFolder(pattern));
    const std::optional<platform::EntryInfo> entry = GetEntryInfo(folder);
    if (!entry) {
        return IsMissing(LastError());
    }
    if (!entry->isFolder) {
        return true;
    }
    NameList foundFolders;
    NameList foundFiles;
    switch (List(folder, foundFolders, foundFiles)) {
        case Listing::Missing:
            return true;
        case Listing::Broken:
            // Half a listing would pass for a whole one: the lists stay as they were.
            return false;
        case Listing::Whole:
            break;
    }
    const std::u16string mask = pattern.substr(MaskStart(pattern));
    AppendMatching(folders, foundFolders, mask);
    AppendMatching(files, foundFiles, mask);
    return true;
}

bool FileSystem::DeleteFolderTree(const std::u16string& path) {
    RefuseShortPath(path);
    const std::u16string folder = WithoutTrailingSeparators(path);
    const std::optional<platform::EntryInfo> entry = GetEntryInfo(folder);
    if (!entry || !entry->isFolder) {
        return false;  // missing, a file, or a link to a folder
    }
    NameList folders;
    NameList files;
    const Listing listing = List(folder, folders, files);
    // Entries a listing that broke off did not reach are still there.
    if (listing == Listing::Broken) {
        return false;
    }
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (const std::u16string& name : files) {
        if (!DeleteFile(JoinPath(folder, name))) {
            return false;
        }
    }
    for (const std::u16string& name : folders) {
        if (!DeleteFolderTree(JoinPath(folder, name))) {
            return false;
        }
    }
    return RemoveFolder(folder);
}

}  // namespace storage
