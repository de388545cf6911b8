/*
 * Captures a folder tree as a map from '/'-separated relative path to entry, and renders entries
 * or full stamps as text, so tests can compare a tree before and after a run. SnapshotTree walks
 * with symlink_status, so each link is recorded by its target and never followed. StampTree builds
 * on the snapshot and adds the permission bits in octal and, for anything but a link, the
 * modification time's raw tick count.
 */
#include "support/tree_snapshot.h"

#include <sstream>
#include <system_error>

#include "support/temp_folder.h"

namespace fs = std::filesystem;

TreeSnapshot SnapshotTree(const fs::path& root) {
    TreeSnapshot snapshot;
    std::error_code error;
    // A root that is itself a link counts as missing and gives an empty snapshot.
    if (!fs::is_directory(fs::symlink_status(root, error))) {
        return snapshot;
    }
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        TreeEntry entry;
        const fs::file_status status = it->symlink_status(error);
        if (fs::is_symlink(status)) {
            entry.kind = TreeEntry::Kind::Link;
            entry.linkTarget = fs::read_symlink(it->path(), error).string();
        } else if (fs::is_directory(status)) {
            entry.kind = TreeEntry::Kind::Folder;
        } else if (fs::is_regular_file(status)) {
            entry.kind = TreeEntry::Kind::File;
            // A file that cannot be read shows as empty bytes and so compares equal to an empty
            // file.
            entry.bytes = ReadBytes(it->path());
        }
        // generic_string writes '/' on every system, so a key such as "sub/a.txt" is the same on
        // Windows.
        snapshot[it->path().lexically_relative(root).generic_string()] = std::move(entry);
    }
    return snapshot;
}

std::ostream& operator<<(std::ostream& out, const TreeEntry& entry) {
    switch (entry.kind) {
        case TreeEntry::Kind::File:
            return out << "file(" << entry.bytes.size() << " bytes)";
        case TreeEntry::Kind::Folder:
            return out << "folder";
        case TreeEntry::Kind::Link:
            return out << "link->" << entry.linkTarget;
        default:
            return out << "other";
    }
}

TreeStamps StampTree(const fs::path& root) {
    TreeStamps stamps;
    for (const auto& [path, entry] : SnapshotTree(root)) {
        std::error_code error;
        const fs::path full = root / path;
        const fs::file_status status = fs::symlink_status(full, error);
        std::ostringstream text;
        text << entry << " " << entry.bytes << " perms " << std::oct
             << static_cast<unsigned>(status.permissions()) << std::dec;
        if (entry.kind != TreeEntry::Kind::Link) {
            // A link's time is skipped because last_write_time follows links and would report its
            // target's time.
            text << " modified " << fs::last_write_time(full, error).time_since_epoch().count();
        }
        stamps[path] = text.str();
    }
    return stamps;
}
