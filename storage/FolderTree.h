// Folder trees of the disk: listing, creating, copying, deleting and probing for writing.
// Native paths; no symbolic link is ever followed: a link is an entry of its own. Listing
// and deleting are those of FileSystem.h, on the disk.
//
// Failure: results (false); DeleteFolderTree raises error 256 (basics/Failure.h) for a path
// too short to be a project's.
#pragma once

#include <string>
#include <vector>

namespace storage {

using NameList = std::vector<std::u16string>;

// Appends the names matching pattern (a folder, the separator, "*" or "*.ext") to
// folders and files, each in code-unit order. A missing folder, or one that is a symbolic
// link, lists as empty. Returns false when the folder could not be examined or opened, or
// the listing broke off part-way; the lists then stay as they were.
bool ListFolder(NameList& folders, NameList& files, const std::u16string& pattern);
bool CreateFolderTree(std::u16string* firstCreated, const std::u16string& path);
bool CopyFolderTree(const std::u16string& source, const std::u16string& destination);
// Raises error 256 ("UtilFile", 644) for a path shorter than 4 characters.
bool DeleteFolderTree(const std::u16string& path);
// Whether a file can be created and deleted, and a folder made and removed, in folder.
bool CanWriteToFolder(const std::u16string& folder);

inline constexpr char16_t kProbeName[] = u".~~check~~access~~";

}  // namespace storage
