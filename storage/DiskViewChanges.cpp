// The changes a run makes to the view's entries, each refused as the disk would refuse it.
#include <cerrno>

#include "storage/DiskView.h"
#include "storage/DiskViewParts.h"
#include "storage/Paths.h"

namespace storage {

// A link passes both tests, whatever it points at. A real folder fails with EISDIR before the
// read-only test; after that, holders and the folder's permission decide.
bool DiskView::MayDelete(const std::u16string& path, const Found& found,
                         const platform::EntryInfo& info) {
    if (info.isFolder && !info.isLink) {
        return Fail(EISDIR);
    }
    if (!info.isLink && info.isReadOnly) {
        return Fail(EACCES);
    }
    return MayChange(path, found);
}

bool DiskView::DeleteFile(const std::u16string& path) {
    lastError_ = 0;
    const Found found = Find(path);
    // Looked up after Find. A path that is absent fails here with the lookup's error.
    const std::optional<platform::EntryInfo> info = GetEntryInfo(path);
    if (!info || !MayDelete(path, found, *info)) {
        return false;
    }
    // A link takes no blocks in the view's count of room.
    if (!info->isLink) {
        GiveBackBlocksOf(path, found);
    }
    Place(found.key, Entry::Removed(ViewPath(path).value_or(path)));
    return true;
}

bool DiskView::MoveFile(const std::u16string& from, const std::u16string& to) {
    lastError_ = 0;
    const Found source = Find(from);
    const std::optional<platform::EntryInfo> info = GetEntryInfo(from);
    if (!info) {
        return false;
    }
    // The disk's order: the holders of the entry, a name taken, a folder moved into
    // itself, then the folders' permissions.
    const Found target = Find(to);
    // FreeToMake refuses an existing target with EEXIST, so a move never takes a name that is
    // already in use; ReplaceFile is the call that overwrites.
    if (!NotHeld(from, source) || !FreeToMake(to)) {
        return false;
    }
    const std::optional<std::u16string> toPath = ViewPath(to);
    // For a source key a, a target a/b starts with a's prefix and fails, while a sibling ab does
    // not.
    if (info->isFolder && target.key.starts_with(KeyBelow(source.key))) {
        return Fail(EINVAL);  // a folder cannot go into itself
    }
    const std::u16string fromPath = ViewPath(from).value_or(from);
    if (!FolderMayBeWritten(GetPathFolder(fromPath, true)) ||
        !FolderMayBeWritten(GetPathFolder(*toPath, true))) {
        return false;
    }
    Entry moved = Materialize(from, source);
    moved.path = *toPath;
    // What the view changed below the entry goes along with it.
    std::map<std::u16string, Entry> carried;
    const std::u16string fromBelow = KeyBelow(source.key);
    const std::u16string toBelow = KeyBelow(target.key);
    for (auto it = overlay_.lower_bound(fromBelow);
         it != overlay_.end() && it->first.starts_with(fromBelow); ++it) {
        Entry entry = it->second;
        entry.path = *toPath + entry.path.substr(fromPath.size());
        carried.emplace(toBelow + it->first.substr(fromBelow.size()), std::move(entry));
    }
    Place(source.key, Entry::Removed(fromPath));
    // The moved entry keeps its disk path, so Find maps names below its new place onto the old
    // ones on the disk.
    Place(target.key, std::move(moved));
    // Merged only after the target is placed, because Place forgets whatever stands below the
    // target.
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
    lastError_ = 0;
    const Found source = Find(from);
    const std::optional<platform::EntryInfo> info = GetEntryInfo(from);
    if (!info) {
        return false;
    }
    if (info->isFolder && !info->isLink) {
        return Fail(EISDIR);
    }
    const Found target = Find(to);
    const std::optional<platform::EntryInfo> replaced = GetEntryInfo(to);
    // The target may be absent (ENOENT) or a file that could be deleted; any other failed lookup
    // stops the replace.
    if (replaced) {
        if (!MayDelete(to, target, *replaced)) {
            return false;
        }
    } else if (lastError_ != ENOENT) {
        return false;
    }
    if (!MayChange(from, source) ||
        !FolderMayBeWritten(GetPathFolder(ViewPath(to).value_or(to), true))) {
        return false;
    }
    // The replaced file's blocks are given back before the source takes its name; the source's own
    // blocks stay counted.
    if (replaced && !replaced->isLink) {
        GiveBackBlocksOf(to, target);
    }
    Entry moved = Materialize(from, source);
    moved.path = ViewPath(to).value_or(to);
    Place(source.key, Entry::Removed(ViewPath(from).value_or(from)));
    Place(target.key, std::move(moved));
    return true;
}

bool DiskView::CopyFileMode(const std::u16string& from, const std::u16string& to) {
    lastError_ = 0;
    const std::optional<platform::EntryInfo> source = GetEntryInfo(from);
    if (!source) {
        return false;
    }
    // Only the read-only flag of a plain file is copied; a folder or link as the source fails with
    // EINVAL.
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
    // modeCopied makes the overlay's read-only flag answer from then on in place of a disk probe,
    // in CanReadAndWrite and in OpenFile.
    entry.modeCopied = true;
    overlay_[target.key] = std::move(entry);  // what the run changed below it stays
    changed_ = true;
    return true;
}

bool DiskView::CreateFolder(const std::u16string& path) {
    lastError_ = 0;
    const Found found = Find(path);
    if (!FreeToMake(path)) {
        return false;
    }
    const std::u16string full = ViewPath(path).value_or(path);
    if (!FolderMayBeWritten(GetPathFolder(full, true))) {
        return false;
    }
    // The new folder has no disk path. Find therefore finds nothing below it that the overlay
    // lacks, and List does not search the disk for it.
    Entry made;
    made.kind = Entry::Kind::Folder;
    made.path = full;
    made.info.isFolder = true;
    Place(found.key, std::move(made));
    return true;
}

bool DiskView::RemoveFolder(const std::u16string& path) {
    lastError_ = 0;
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
    // A Missing listing counts as empty; only a Broken one stops the removal.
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
    lastError_ = 0;
    // Nothing is written or flushed: the call only checks that a real folder stands at the path.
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
    lastError_ = 0;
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
    // An entry from the disk whose mode the run did not copy is probed on the disk. Otherwise the
    // overlay's flags answer, and a link always passes.
    if (!entry.disk.empty() && !entry.modeCopied) {
        return platform::CanReadAndWrite(entry.disk) || Fail(platform::LastError());
    }
    return entry.info.isLink || !entry.info.isReadOnly || Fail(EACCES);
}

bool DiskView::CanWriteToFolder(const std::u16string& folder) {
    lastError_ = 0;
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
