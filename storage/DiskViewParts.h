// The parts of a view of the disk (DiskView.h), shared by the files that make it up.
#pragma once

#include <cerrno>
#include <memory>
#include <string>

#include "storage/DiskView.h"

namespace storage {

// An entry the run changed: one it removed, or one it made, renamed, or wrote.
struct DiskView::Entry {
    enum class Kind { Removed, File, Folder };
    Kind kind = Kind::Removed;
    std::u16string path;  // as the run named it: its last name shows in listings
    // The entry on the disk it shows: whose content a file has until the run writes it,
    // whose names a folder lists besides those the run put in it. Empty for an entry the
    // run made.
    std::u16string disk;
    platform::EntryInfo info;
    std::shared_ptr<ViewContent> content;  // a file's content once the run changed it
    bool modeCopied = false;               // info.isReadOnly was given by the run

    // What marks a path whose entry the run removed.
    static Entry Removed(std::u16string path) {
        Entry entry;
        entry.path = std::move(path);
        return entry;
    }
};

// What stands at a path of the view.
struct DiskView::Found {
    enum class Where { Nowhere, Disk, Overlay };
    Where where = Where::Nowhere;
    std::u16string key;
    std::u16string disk;           // Disk: the entry's path on the disk
    const Entry* entry = nullptr;  // Overlay
    int error = ENOENT;            // Nowhere: ENOENT, or why not (below a file, too long)
};

// A file the run holds open.
struct DiskView::Open {
    std::u16string key;
    std::u16string path;
    platform::OpenMode mode;
    bool isFolder = false;
    std::uint32_t position = 0;
    // Its content: the overlay's, or while the run has not changed it, the file on the disk.
    std::shared_ptr<ViewContent> content;
    std::u16string disk;
    platform::Handle reader = platform::kInvalidHandle;  // the disk file, opened to read it
    platform::Handle hold = platform::kInvalidHandle;    // a folder held for the run
};

// The key of a path in the overlay: the absolute path, without separators at its end, and
// on a system whose names ignore case, with ASCII letters in one case. Nothing for a path
// that cannot be made absolute.
std::optional<std::u16string> ViewKey(const std::u16string& path);
// The absolute form of a path, as the view names it.
std::optional<std::u16string> ViewPath(const std::u16string& path);
// What the keys of the entries below `key` begin with.
std::u16string KeyBelow(const std::u16string& key);

}  // namespace storage
