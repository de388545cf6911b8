// The view's entries: what stands where, and listings with the run's changes laid over them.
#include "storage/DiskView.h"

#include <algorithm>
#include <unordered_set>

#include "basics/Failure.h"
#include "storage/DiskViewParts.h"
#include "storage/FolderWalk.h"
#include "storage/Paths.h"

namespace storage {

namespace {

// Written bytes a view keeps, whatever the size of the project.
constexpr std::uint64_t kWrittenBudget = std::uint64_t{16} << 20;

// Lowers ASCII A to Z only, and only where the platform's names ignore case: A.TXT becomes a.txt.
// Letters outside ASCII keep their case, so two names that differ only there get different keys.
std::u16string FoldCase(std::u16string text) {
    if (platform::kNamesIgnoreCase) {
        for (char16_t& c : text) {
            if (c >= u'A' && c <= u'Z') {
                c = static_cast<char16_t>(c - u'A' + u'a');
            }
        }
    }
    return text;
}

std::u16string LastName(const std::u16string& path) {
    return GetPathFileName(path);
}

}  // namespace

// Gives the absolute path with trailing separators cut, in the caller's case. A basics::Failure
// thrown while forming it becomes nullopt, which Find reports as ENAMETOOLONG.
std::optional<std::u16string> ViewPath(const std::u16string& path) {
    try {
        return folder_walk::WithoutTrailingSeparators(GetFullPath(path));
    } catch (const basics::Failure&) {
        return std::nullopt;  // a path that cannot be formed names nothing
    }
}

// Adds one separator unless the key already ends in one, so an empty key gives a lone separator.
// Used as a prefix, the result for key a matches entries under a but not the sibling ab.
std::u16string KeyBelow(const std::u16string& key) {
    return key.empty() || key.back() != kNativeSeparator ? key + kNativeSeparator : key;
}

std::optional<std::u16string> ViewKey(const std::u16string& path) {
    std::optional<std::u16string> full = ViewPath(path);
    if (!full) {
        return std::nullopt;
    }
    return FoldCase(std::move(*full));
}

DiskView::DiskView() : written_(kWrittenBudget) {}

// Closes what opens still hold on the disk at destruction: a reader opened lazily for reading, and
// the hold a folder open keeps.
DiskView::~DiskView() {
    for (auto& [handle, open] : open_) {
        for (const platform::Handle held : {open.reader, open.hold}) {
            if (held != platform::kInvalidHandle) {
                platform::CloseFile(held);
            }
        }
    }
}

// Always returns false, so a check can end as `return Fail(e)` or `test || Fail(e)`.
bool DiskView::Fail(int error) {
    lastError_ = error;
    return false;
}

DiskView::Found DiskView::Find(const std::u16string& path) const {
    Found found;
    const std::optional<std::u16string> full = ViewPath(path);
    if (!full) {
        found.error = ENAMETOOLONG;
        return found;
    }
    // The loop below tries the whole key, then each shorter prefix cut at a separator. For x/y/z
    // (with the native separator) it asks x/y/z, then x/y, then x, and stops once rfind finds no
    // separator before the cut or the cut reaches 0.
    found.key = FoldCase(*full);
    // The nearest entry of the overlay at or above the path decides.
    for (std::size_t cut = found.key.size(); cut != 0 && cut != std::u16string::npos;
         cut = found.key.rfind(kNativeSeparator, cut - 1)) {
        const auto it = overlay_.find(found.key.substr(0, cut));
        if (it == overlay_.end()) {
            continue;
        }
        const Entry& entry = it->second;
        // An entry at the path itself answers. A Removed one returns with `where` and `entry`
        // unset, just as when the path cannot be formed.
        if (cut == found.key.size()) {
            if (entry.kind != Entry::Kind::Removed) {
                found.where = Found::Where::Overlay;
                found.entry = &entry;
            }
            return found;
        }
        // The nearest ancestor decides for everything below it. A folder with a disk path maps the
        // rest onto that path, in the caller's case: after a move from old to new, new/x is looked
        // up as old/x. A run-made folder or a Removed entry leaves `where` unset; a file gives its
        // own error.
        if (entry.kind == Entry::Kind::Folder && !entry.disk.empty()) {
            found.where = Found::Where::Disk;
            found.disk = entry.disk + full->substr(cut);
        } else if (entry.kind == Entry::Kind::File) {
            found.error = platform::kErrorPathThroughAFile;
        }
        return found;
    }
    // No overlay entry stands on the way, so the disk answers for the unfolded full path.
    found.where = Found::Where::Disk;
    found.disk = *full;
    return found;
}

std::optional<platform::EntryInfo> DiskView::GetEntryInfo(const std::u16string& path) {
    lastError_ = 0;
    const Found found = Find(path);
    switch (found.where) {
        case Found::Where::Nowhere:
            Fail(found.error);
            return std::nullopt;
        case Found::Where::Overlay:
            return found.entry->info;
        case Found::Where::Disk:
            break;
    }
    std::optional<platform::EntryInfo> info = platform::GetEntryInfo(found.disk);
    if (!info) {
        lastError_ = platform::LastError();
    }
    return info;
}

// Collects the overlay's direct children first, then searches the disk folder behind the view
// folder. It drops each disk name whose folded form the overlay holds, whether that entry is
// Removed or replaced. Disk names come in search order, then the overlay's remaining children in
// key order, each with the case of its own path.
Listing DiskView::List(const std::u16string& folder, NameList& folders, NameList& files) {
    lastError_ = 0;
    const Found found = Find(folder);
    std::u16string disk;
    switch (found.where) {
        case Found::Where::Nowhere:
            Fail(found.error);
            return found.error == ENOENT ? Listing::Missing : Listing::Broken;
        case Found::Where::Overlay:
            if (found.entry->kind != Entry::Kind::Folder) {
                Fail(ENOTDIR);
                return Listing::Broken;
            }
            disk = found.entry->disk;
            break;
        case Found::Where::Disk:
            disk = found.disk;
            break;
    }
    // The names the run changed below the folder decide over the disk's.
    const std::u16string below = KeyBelow(found.key);
    std::unordered_set<std::u16string> changed;
    std::vector<const Entry*> children;
    for (auto it = overlay_.lower_bound(below);
         it != overlay_.end() && it->first.starts_with(below); ++it) {
        // Keeps a direct child only, with no further separator after the prefix: below/x counts
        // and below/x/y does not.
        if (it->first.find(kNativeSeparator, below.size()) == std::u16string::npos) {
            changed.insert(it->first.substr(below.size()));
            children.push_back(&it->second);
        }
    }
    // An empty disk path means a folder the run made, with nothing on the disk to list.
    if (!disk.empty()) {
        platform::FolderSearch search;
        if (!search.Start(JoinPath(disk, u"*"))) {
            lastError_ = platform::LastError();
            return lastError_ == ENOENT ? Listing::Missing : Listing::Broken;
        }
        platform::FolderEntry entry;
        while (search.Next(entry)) {
            if (entry.name != u"." && entry.name != u".." &&
                !changed.contains(FoldCase(entry.name))) {
                (entry.isFolder ? folders : files).push_back(std::move(entry.name));
            }
        }
        if (search.Failed()) {
            lastError_ = platform::LastError();
            return Listing::Broken;
        }
    }
    for (const Entry* child : children) {
        if (child->kind != Entry::Kind::Removed) {
            (child->kind == Entry::Kind::Folder ? folders : files).push_back(LastName(child->path));
        }
    }
    return Listing::Whole;
}

// Copies an overlay entry as it is. A disk entry gets the disk's info, or a default EntryInfo when
// the disk cannot tell, and becomes a File unless that info says isFolder.
DiskView::Entry DiskView::Materialize(const std::u16string& path, const Found& found) {
    if (found.where == Found::Where::Overlay) {
        return *found.entry;
    }
    Entry entry;
    entry.path = ViewPath(path).value_or(path);
    entry.disk = found.disk;
    entry.info = platform::GetEntryInfo(found.disk).value_or(platform::EntryInfo{});
    entry.kind = entry.info.isFolder ? Entry::Kind::Folder : Entry::Kind::File;
    return entry;
}

// Erases the key itself on its own, since it does not start with KeyBelow(key). Everything below
// it sorts as one run from lower_bound(below), because all of it shares that prefix.
void DiskView::Forget(const std::u16string& key) {
    overlay_.erase(key);
    const std::u16string below = KeyBelow(key);
    auto it = overlay_.lower_bound(below);
    while (it != overlay_.end() && it->first.starts_with(below)) {
        it = overlay_.erase(it);
    }
}

// Forgetting first drops stale entries below the key, such as the children of a folder that is now
// Removed or replaced.
void DiskView::Place(const std::u16string& key, Entry entry) {
    Forget(key);
    overlay_[key] = std::move(entry);
    changed_ = true;
}

// Compares against the keys of the run's opens: the exact key, or, with `below`, any key under its
// prefix. A path with no key counts as held by nothing.
bool DiskView::HeldByRun(const std::u16string& path, bool below) const {
    const std::optional<std::u16string> key = ViewKey(path);
    if (!key) {
        return false;
    }
    const std::u16string prefix = KeyBelow(*key);
    return std::any_of(open_.begin(), open_.end(), [&](const auto& handle) {
        const Open& open = handle.second;
        return open.key == *key || (below && open.key.starts_with(prefix));
    });
}

bool DiskView::FolderMayBeWritten(const std::u16string& folder) {
    const Found found = Find(folder);
    if (found.where == Found::Where::Nowhere) {
        return Fail(found.error);
    }
    // A folder the run holds (its lock) was probed before the run took it; asked again, the
    // system would see the view's own hold of it.
    if (HeldByRun(folder, false)) {
        return true;
    }
    // Picks the disk folder behind the entry: its own path for a disk entry, or the one an overlay
    // folder came from.
    const std::u16string& disk = found.where == Found::Where::Disk ? found.disk : found.entry->disk;
    if (disk.empty()) {
        return true;  // a folder the run made takes what the run puts in it
    }
    return platform::CanWriteInFolder(disk) || Fail(platform::LastError());
}

// Refuses in this order: an existing name (EEXIST), then the lookup's own error unless it is
// ENOENT or ENOTDIR, then a parent that is not a real folder, then a name the platform cannot take
// (EILSEQ).
bool DiskView::FreeToMake(const std::u16string& path) {
    if (GetEntryInfo(path)) {
        return Fail(EEXIST);
    }
    // Not there, also as a name below a file (some systems say so); which of the two the
    // folder tells next.
    if (lastError_ != ENOENT && lastError_ != ENOTDIR) {
        return false;
    }
    const std::u16string full = ViewPath(path).value_or(path);
    const std::optional<platform::EntryInfo> parent = GetEntryInfo(GetPathFolder(full, true));
    if (!parent) {
        return false;
    }
    if (!parent->isFolder || parent->isLink) {
        return Fail(platform::kErrorPathThroughAFile);
    }
    return platform::CanName(full) || Fail(EILSEQ);
}

bool DiskView::NotHeld(const std::u16string& path, const Found& found) {
    // Only an overlay Folder asks about held entries below it, and only where
    // platform::kHeldFileKeepsItsFolder is set. A held entry answers EBUSY before any disk probe.
    const bool isFolder =
        found.where == Found::Where::Overlay && found.entry->kind == Entry::Kind::Folder;
    if (HeldByRun(path, isFolder && platform::kHeldFileKeepsItsFolder)) {
        return Fail(EBUSY);
    }
    const std::u16string& disk = found.where == Found::Where::Disk ? found.disk : found.entry->disk;
    // An entry the run made has no disk path, so no other program can hold it.
    return disk.empty() || platform::CanChangeEntry(disk) || Fail(platform::LastError());
}

bool DiskView::MayChange(const std::u16string& path, const Found& found) {
    return NotHeld(path, found) &&
           FolderMayBeWritten(GetPathFolder(ViewPath(path).value_or(path), true));
}

}  // namespace storage
