/*
 * Shows the project as a recovery would leave it without touching the disk. An overlay maps
 * changed paths to nothing (removed) or to the disk path whose entry now stands there. Resolve
 * walks up from a path to the nearest changed one, and Kind and List read the disk through that
 * answer. Remove and Move only edit the overlay, dropping what it said below the path they change.
 */
#include "recovery/ProjectView.h"

#include <algorithm>
#include <cerrno>

#include "platform/files.h"

namespace recovery {

using storage::GetPathKind;
using storage::JoinPath;
using storage::kNativeSeparator;
using storage::NameList;
using storage::PathKind;
using storage::PathMissing;

namespace {

std::u16string Below(const std::u16string& path) {
    return path + kNativeSeparator;
}

void Erase(NameList& names, const std::u16string& name) {
    names.erase(std::remove(names.begin(), names.end(), name), names.end());
}

}  // namespace

Listing ListWhole(const std::u16string& folder, NameList& folders, NameList& files) {
    platform::FolderSearch search;
    if (!search.Start(JoinPath(folder, u"*"))) {
        // Only a missing folder counts as Missing; any other error of the start, such as a refused
        // access, is Broken.
        return platform::LastError() == ENOENT ? Listing::Missing : Listing::Broken;
    }
    platform::FolderEntry entry;
    while (search.Next(entry)) {
        if (entry.name != u"." && entry.name != u"..") {
            (entry.isFolder ? folders : files).push_back(std::move(entry.name));
        }
    }
    // An error in the middle of the walk makes the names gathered so far a partial list.
    return search.Failed() ? Listing::Broken : Listing::Whole;
}

std::optional<std::u16string> ProjectView::Resolve(const std::u16string& path) const {
    // The nearest changed path at or above `path` decides.
    for (std::size_t cut = path.size(); cut != 0 && cut != std::u16string::npos;
         cut = path.rfind(kNativeSeparator, cut - 1)) {
        // Example: with "P\a" mapped to "D\x", the path "P\a\b" misses as a whole, then the cut at
        // its last separator finds "P\a" and gives "D\x\b".
        const auto found = overlay_.find(path.substr(0, cut));
        if (found != overlay_.end()) {
            if (!found->second) {
                return std::nullopt;
            }
            return *found->second + path.substr(cut);
        }
    }
    return path;
}

PathKind ProjectView::Kind(const std::u16string& path) const {
    const std::optional<std::u16string> onDisk = Resolve(path);
    return onDisk ? GetPathKind(*onDisk) : PathMissing;
}

Listing ProjectView::List(const std::u16string& folder, NameList& folders, NameList& files) const {
    const std::optional<std::u16string> onDisk = Resolve(folder);
    if (!onDisk) {
        return Listing::Missing;
    }
    const Listing listing = ListWhole(*onDisk, folders, files);
    if (listing != Listing::Whole) {
        return listing;
    }
    const std::u16string prefix = Below(folder);
    // Only the folder's direct children that the overlay names change the listing; each replaces
    // whatever the disk listed under that name.
    for (auto it = overlay_.lower_bound(prefix);
         it != overlay_.end() && it->first.starts_with(prefix); ++it) {
        const std::u16string name = it->first.substr(prefix.size());
        if (name.find(kNativeSeparator) != std::u16string::npos) {
            continue;  // deeper down
        }
        Erase(folders, name);
        Erase(files, name);
        if (it->second) {
            // A moved entry whose disk source is gone shows nowhere, neither as folder nor as
            // file.
            const auto entry = platform::GetEntryInfo(*it->second);
            if (entry) {
                (entry->isFolder ? folders : files).push_back(name);
            }
        }
    }
    return Listing::Whole;
}

void ProjectView::Forget(const std::u16string& path) {
    const std::u16string prefix = Below(path);
    auto it = overlay_.lower_bound(prefix);
    while (it != overlay_.end() && it->first.starts_with(prefix)) {
        it = overlay_.erase(it);
    }
}

void ProjectView::Remove(const std::u16string& path) {
    Forget(path);
    overlay_[path] = std::nullopt;
}

void ProjectView::Move(const std::u16string& from, const std::u16string& to) {
    // The source is resolved before Remove below marks `from` as removed, after which it would
    // resolve to nothing.
    const std::optional<std::u16string> onDisk = Resolve(from);
    // What the view changed below `from` moves along with it.
    std::map<std::u16string, std::optional<std::u16string>> carried;
    const std::u16string prefix = Below(from);
    for (auto it = overlay_.lower_bound(prefix);
         it != overlay_.end() && it->first.starts_with(prefix); ++it) {
        // The changes below `from` are gathered before Remove erases them, rebased to lie below
        // `to`.
        carried[Below(to) + it->first.substr(prefix.size())] = it->second;
    }
    Remove(from);
    // What the view said of entries below `to` belonged to the replaced entry and no longer
    // applies.
    Forget(to);
    overlay_[to] = onDisk;
    overlay_.merge(carried);
}

}  // namespace recovery
