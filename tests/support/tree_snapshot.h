// A picture of a folder tree for comparisons: every entry by its path relative to the
// root, with its kind, the bytes of a file and the target of a symbolic link. Links
// are recorded, never followed.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

struct TreeEntry {
    enum class Kind { File, Folder, Link, Other };
    Kind kind = Kind::Other;
    std::string bytes;       // files only
    std::string linkTarget;  // links only
    bool operator==(const TreeEntry&) const = default;
};

using TreeSnapshot = std::map<std::string, TreeEntry>;

// The tree below root (root itself is not an entry); empty when root is missing.
TreeSnapshot SnapshotTree(const std::filesystem::path& root);

std::ostream& operator<<(std::ostream& out, const TreeEntry& entry);

// Every entry below root with its kind, bytes, permission bits and modification time
// (a link's own, never its target's): what a run that changes nothing must leave alike.
using TreeStamps = std::map<std::string, std::string>;
TreeStamps StampTree(const std::filesystem::path& root);
