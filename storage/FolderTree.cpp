// Listing one folder and creating a chain of folders.
#include <cerrno>
#include <cstddef>

#include "platform/files.h"
#include "storage/FolderTree.h"
#include "storage/FolderWalk.h"
#include "storage/PathQueries.h"

namespace storage {

namespace {

using folder_walk::WithoutTrailingSeparators;

bool IsMissing(int error) {
    return error == ENOENT || error == ENOTDIR;
}

bool IsDotEntry(const std::u16string& name) {
    return name == u"." || name == u"..";
}

// The folder part of a pattern: everything before its last separator.
std::u16string PatternFolder(const std::u16string& pattern) {
    const std::size_t cut = pattern.rfind(kNativeSeparator);
    if (cut == std::u16string::npos) {
        return u".";
    }
    return cut == 0 ? std::u16string(1, kNativeSeparator) : pattern.substr(0, cut);
}

}  // namespace

bool ListFolder(NameList& folders, NameList& files, const std::u16string& pattern) {
    // A folder that is a link, or missing, lists as empty; one that cannot be looked at
    // is a failure, as an empty listing would pass for the truth.
    const std::optional<platform::EntryInfo> folder =
        platform::GetEntryInfo(WithoutTrailingSeparators(PatternFolder(pattern)));
    if (!folder) {
        return IsMissing(platform::LastError());
    }
    if (!folder->isFolder) {
        return true;
    }
    platform::FolderSearch search;
    if (!search.Start(pattern)) {
        return IsMissing(platform::LastError());
    }
    const std::size_t foldersBefore = folders.size();
    const std::size_t filesBefore = files.size();
    platform::FolderEntry entry;
    while (search.Next(entry)) {
        if (!IsDotEntry(entry.name)) {
            (entry.isFolder ? folders : files).push_back(entry.name);
        }
    }
    if (search.Failed()) {
        // Half a listing would pass for a whole one: the lists stay as they were.
        folders.resize(foldersBefore);
        files.resize(filesBefore);
        return false;
    }
    return true;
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
