// The view's entries: what stands where, listings, and the changes a run makes to them.
#include "storage/DiskView.h"

#include <algorithm>
#include <unordered_set>

#include "basics/Failure.h"
#include "platform/native_text.h"
#include "storage/DiskViewParts.h"
#include "storage/FolderWalk.h"
#include "storage/Paths.h"

namespace storage {

namespace {

// Written bytes a view keeps, whatever the size of the project.
constexpr std::uint64_t kWrittenBudget = std::uint64_t{16} << 20;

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

std::u16string Below(const std::u16string& key) {
    return key.empty() || key.back() != kNativeSeparator ? key + kNativeSeparator : key;
}

std::u16string LastName(const std::u16string& path) {
    return GetPathFileName(path);
}

}  // namespace

std::optional<std::u16string> ViewPath(const std::u16string& path) {
    try {
        return folder_walk::WithoutTrailingSeparators(GetFullPath(path));
    } catch (const basics::Failure&) {
        return std::nullopt;  // a path that cannot be formed names nothing
    }
}

std::optional<std::u16string> ViewKey(const std::u16string& path) {
    std::optional<std::u16string> full = ViewPath(path);
    if (!full) {
        return std::nullopt;
    }
    return FoldCase(std::move(*full));
}

DiskView::DiskView() : written_(kWrittenBudget) {}

DiskView::~DiskView() {
    for (auto& [handle, open] : open_) {
        for (const platform::Handle held : {open.reader, open.hold}) {
            if (held != platform::kInvalidHandle) {
                platform::CloseFile(held);
            }
        }
    }
}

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
    found.key = FoldCase(*full);
    // The nearest entry of the overlay at or above the path decides.
    for (std::size_t cut = found.key.size(); cut != 0 && cut != std::u16string::npos;
         cut = found.key.rfind(kNativeSeparator, cut - 1)) {
        const auto it = overlay_.find(found.key.substr(0, cut));
        if (it == overlay_.end()) {
            continue;
        }
        const Entry& entry = it->second;
        if (cut == found.key.size()) {
            if (entry.kind != Entry::Kind::Removed) {
                found.where = Found::Where::Overlay;
                found.entry = &entry;
            }
            return found;
        }
        if (entry.kind == Entry::Kind::Folder && !entry.disk.empty()) {
            found.where = Found::Where::Disk;
            found.disk = entry.disk + full->substr(cut);
        } else if (entry.kind == Entry::Kind::File) {
            found.error = ENOTDIR;
        }
        return found;
    }
    found.where = Found::Where::Disk;
    found.disk = *full;
    return found;
}

std::optional<platform::EntryInfo> DiskView::GetEntryInfo(const std::u16string& path) {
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

Listing DiskView::List(const std::u16string& folder, NameList& folders, NameList& files) {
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
    const std::u16string below = Below(found.key);
    std::unordered_set<std::u16string> changed;
    std::vector<const Entry*> children;
    for (auto it = overlay_.lower_bound(below);
         it != overlay_.end() && it->first.starts_with(below); ++it) {
        if (it->first.find(kNativeSeparator, below.size()) == std::u16string::npos) {
            changed.insert(it->first.substr(below.size()));
            children.push_back(&it->second);
        }
    }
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

void DiskView::Forget(const std::u16string& key) {
    overlay_.erase(key);
    const std::u16string below = Below(key);
    auto it = overlay_.lower_bound(below);
    while (it != overlay_.end() && it->first.starts_with(below)) {
        it = overlay_.erase(it);
    }
}

void DiskView::Place(const std::u16string& key, Entry entry) {
    Forget(key);
    overlay_[key] = std::move(entry);
    changed_ = true;
}

bool DiskView::HeldByRun(const std::u16string& path, bool below) const {
    const std::optional<std::u16string> key = ViewKey(path);
    if (!key) {
        return false;
    }
    const std::u16string prefix = Below(*key);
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
    const std::u16string& disk = found.where == Found::Where::Disk ? found.disk : found.entry->disk;
    if (disk.empty()) {
        return true;  // a folder the run made takes what the run puts in it
    }
    return platform::CanWriteInFolder(disk) || Fail(platform::LastError());
}

bool DiskView::MayChange(const std::u16string& path, const Found& found) {
    const bool isFolder =
        found.where == Found::Where::Overlay && found.entry->kind == Entry::Kind::Folder;
    if (HeldByRun(path, isFolder && platform::kHeldFileKeepsItsFolder)) {
        return Fail(EBUSY);
    }
    const std::u16string& disk = found.where == Found::Where::Disk ? found.disk : found.entry->disk;
    if (!disk.empty() && !platform::CanChangeEntry(disk)) {
        return Fail(platform::LastError());
    }
    return FolderMayBeWritten(GetPathFolder(ViewPath(path).value_or(path), true));
}

bool DiskView::DeleteFile(const std::u16string& path) {
    const Found found = Find(path);
    const std::optional<platform::EntryInfo> info = GetEntryInfo(path);
    if (!info) {
        return false;
    }
    if (info->isFolder && !info->isLink) {
        return Fail(EISDIR);
    }
    if (!info->isLink && info->isReadOnly) {
        return Fail(EACCES);
    }
    if (!MayChange(path, found)) {
        return false;
    }
    Place(found.key, Entry::Removed(ViewPath(path).value_or(path)));
    return true;
}

bool DiskView::MoveFile(const std::u16string& from, const std::u16string& to) {
    const Found source = Find(from);
    const std::optional<platform::EntryInfo> info = GetEntryInfo(from);
    if (!info) {
        return false;
    }
    const Found target = Find(to);
    if (GetEntryInfo(to)) {
        return Fail(EEXIST);
    }
    if (lastError_ != ENOENT) {
        return false;
    }
    const std::optional<std::u16string> toPath = ViewPath(to);
    const std::optional<platform::EntryInfo> parent = GetEntryInfo(GetPathFolder(*toPath, true));
    if (!parent) {
        return false;
    }
    if (!parent->isFolder || parent->isLink) {
        return Fail(ENOTDIR);
    }
    if (info->isFolder && target.key.starts_with(Below(source.key))) {
        return Fail(EINVAL);  // a folder cannot go into itself
    }
    if (!MayChange(from, source) || !FolderMayBeWritten(GetPathFolder(*toPath, true))) {
        return false;
    }
    const std::u16string fromPath = ViewPath(from).value_or(from);
    Entry moved = Materialize(from, source);
    moved.path = *toPath;
    // What the view changed below the entry goes along with it.
    std::map<std::u16string, Entry> carried;
    const std::u16string fromBelow = Below(source.key);
    const std::u16string toBelow = Below(target.key);
    for (auto it = overlay_.lower_bound(fromBelow);
         it != overlay_.end() && it->first.starts_with(fromBelow); ++it) {
        Entry entry = it->second;
        entry.path = *toPath + entry.path.substr(fromPath.size());
        carried.emplace(toBelow + it->first.substr(fromBelow.size()), std::move(entry));
    }
    Place(source.key, Entry::Removed(fromPath));
    Place(target.key, std::move(moved));
    overlay_.merge(carried);
    // Files held open inside a folder that moved are held where it went.
    for (auto& [handle, open] : open_) {
        if (open.key.starts_with(fromBelow)) {
            open.key = toBelow + open.key.substr(fromBelow.size());
        }
    }
    return true;
}

bool DiskView::ReplaceFile(const std::u16string& from, const std::u16string& to) {
    const Found source = Find(from);
    const std::optional<platform::EntryInfo> info = GetEntryInfo(from);
    if (!info) {
        return false;
    }
    if (info->isFolder && !info->isLink) {
        return Fail(EISDIR);
    }
    const Found target = Find(to);
    if (const std::optional<platform::EntryInfo> replaced = GetEntryInfo(to)) {
        if (replaced->isFolder && !replaced->isLink) {
            return Fail(EISDIR);
        }
        if (!replaced->isLink && replaced->isReadOnly) {
            return Fail(EACCES);
        }
        if (!MayChange(to, target)) {
            return false;
        }
    } else if (lastError_ != ENOENT) {
        return false;
    }
    if (!MayChange(from, source) ||
        !FolderMayBeWritten(GetPathFolder(ViewPath(to).value_or(to), true))) {
        return false;
    }
    Entry moved = Materialize(from, source);
    moved.path = ViewPath(to).value_or(to);
    Place(source.key, Entry::Removed(ViewPath(from).value_or(from)));
    Place(target.key, std::move(moved));
    return true;
}

bool DiskView::CopyFileMode(const std::u16string& from, const std::u16string& to) {
    const std::optional<platform::EntryInfo> source = GetEntryInfo(from);
    if (!source) {
        return false;
    }
    if (source->isFolder || source->isLink) {
        return Fail(EINVAL);
    }
    const Found target = Find(to);
    const std::optional<platform::EntryInfo> info = GetEntryInfo(to);
    if (!info) {
        return false;
    }
    if (info->isLink) {
        return Fail(ELOOP);  // a link in the target's place is not followed
    }
    Entry entry = Materialize(to, target);
    entry.info.isReadOnly = source->isReadOnly;
    entry.modeCopied = true;
    overlay_[target.key] = std::move(entry);  // what the run changed below it stays
    changed_ = true;
    return true;
}

bool DiskView::CreateFolder(const std::u16string& path) {
    const Found found = Find(path);
    if (GetEntryInfo(path)) {
        return Fail(EEXIST);
    }
    if (lastError_ != ENOENT) {
        return false;
    }
    const std::u16string full = ViewPath(path).value_or(path);
    const std::u16string parentPath = GetPathFolder(full, true);
    const std::optional<platform::EntryInfo> parent = GetEntryInfo(parentPath);
    if (!parent) {
        return false;
    }
    if (!parent->isFolder || parent->isLink) {
        return Fail(ENOTDIR);
    }
    std::string native;
    if (!platform::ToNative(full, native)) {
        return Fail(EILSEQ);
    }
    if (!FolderMayBeWritten(parentPath)) {
        return false;
    }
    Entry made;
    made.kind = Entry::Kind::Folder;
    made.path = full;
    made.info.isFolder = true;
    Place(found.key, std::move(made));
    return true;
}

bool DiskView::RemoveFolder(const std::u16string& path) {
    const Found found = Find(path);
    const std::optional<platform::EntryInfo> info = GetEntryInfo(path);
    if (!info) {
        return false;
    }
    if (!info->isFolder || info->isLink) {
        return Fail(ENOTDIR);
    }
    if (!MayChange(path, found)) {
        return false;
    }
    NameList folders;
    NameList files;
    if (List(path, folders, files) == Listing::Broken) {
        return false;
    }
    if (!folders.empty() || !files.empty()) {
        return Fail(ENOTEMPTY);
    }
    Place(found.key, Entry::Removed(ViewPath(path).value_or(path)));
    return true;
}

bool DiskView::SyncFolder(const std::u16string& path) {
    const std::optional<platform::EntryInfo> info = GetEntryInfo(path);
    if (!info) {
        return false;
    }
    if (info->isLink) {
        return Fail(ELOOP);
    }
    return info->isFolder || Fail(ENOTDIR);
}

bool DiskView::CanReadAndWrite(const std::u16string& path) {
    const Found found = Find(path);
    switch (found.where) {
        case Found::Where::Nowhere:
            return Fail(found.error);
        case Found::Where::Disk:
            return platform::CanReadAndWrite(found.disk) || Fail(platform::LastError());
        case Found::Where::Overlay:
            break;
    }
    const Entry& entry = *found.entry;
    if (!entry.disk.empty() && !entry.modeCopied) {
        return platform::CanReadAndWrite(entry.disk) || Fail(platform::LastError());
    }
    return entry.info.isLink || !entry.info.isReadOnly || Fail(EACCES);
}

bool DiskView::CanWriteToFolder(const std::u16string& folder) {
    const std::optional<platform::EntryInfo> info = GetEntryInfo(folder);
    if (!info) {
        return false;
    }
    if (!info->isFolder || info->isLink) {
        return Fail(ENOTDIR);  // a link is not probed: nothing is made behind it
    }
    // The probe's test without the probe: whether entries may be made and removed there.
    return FolderMayBeWritten(folder);
}

}  // namespace storage
