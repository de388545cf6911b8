// The view's open files: the run's share modes among themselves, reading through to the
// disk until the run changes a file, and contents as pieces once it has.
#include <algorithm>

#include "storage/DiskView.h"
#include "storage/DiskViewParts.h"
#include "storage/Paths.h"

namespace storage {

namespace {

// Whether two opens of one file may stand side by side: readers sharing with readers.
bool MayShare(const platform::OpenMode& held, const platform::OpenMode& wanted) {
    // So among the run's own opens, any pair of opens of one file other than two readers sharing
    // reading fails with EBUSY.
    return held.share == platform::Share::Read && wanted.share == platform::Share::Read;
}

}  // namespace

// A CreateNew open puts an empty File with no disk path into the overlay. Any other disposition
// needs an existing entry: it refuses links and most folders, checks the run's own opens, then the
// read-only flag and the disk, and reads from the disk until the file is changed.
platform::Handle DiskView::OpenFile(const std::u16string& path, const platform::OpenMode& mode) {
    lastError_ = 0;
    const Found found = Find(path);
    const bool writing = mode.access == platform::Access::ReadWrite;
    Open open;
    open.key = found.key;
    open.path = ViewPath(path).value_or(path);
    open.mode = mode;
    if (mode.disposition == platform::Disposition::CreateNew) {
        if (!FreeToMake(path) || !FolderMayBeWritten(GetPathFolder(open.path, true))) {
            return platform::kInvalidHandle;
        }
        Entry made;
        made.kind = Entry::Kind::File;
        made.path = open.path;
        made.content = std::make_shared<ViewContent>();
        open.content = made.content;
        // Assigned directly rather than through Place, because FreeToMake found nothing at the
        // key.
        overlay_[found.key] = std::move(made);
        changed_ = true;
    } else {
        const std::optional<platform::EntryInfo> info = GetEntryInfo(path);
        if (!info) {
            return platform::kInvalidHandle;
        }
        if (info->isLink) {
            Fail(ELOOP);  // the open never follows a link
            return platform::kInvalidHandle;
        }
        open.isFolder = info->isFolder;
        // A folder opens only with Target::FileOrFolder and read access.
        if (open.isFolder && (mode.target != platform::Target::FileOrFolder || writing)) {
            Fail(EISDIR);
            return platform::kInvalidHandle;
        }
        for (const auto& [handle, held] : open_) {
            // Checks only the run's own opens of the same key; other programs are met by the disk
            // probe below.
            if (held.key == found.key && !MayShare(held.mode, mode)) {
                Fail(EBUSY);
                return platform::kInvalidHandle;
            }
        }
        const Entry* entry = found.where == Found::Where::Overlay ? found.entry : nullptr;
        const std::u16string disk = entry != nullptr ? entry->disk : found.disk;
        // The overlay's read-only flag answers when no disk file stands behind the entry, or when
        // the run copied its mode.
        if (writing && entry != nullptr && (disk.empty() || entry->modeCopied) &&
            entry->info.isReadOnly) {
            Fail(EACCES);
            return platform::kInvalidHandle;
        }
        // Otherwise the disk is asked whether the file may be written.
        if (writing && !disk.empty() && !(entry != nullptr && entry->modeCopied) &&
            !platform::CanReadAndWrite(disk)) {
            Fail(platform::LastError());
            return platform::kInvalidHandle;
        }
        if (!disk.empty()) {
            // Opened on the disk as the run opens it, but only to read: another program
            // that holds it, a size the platform refuses, anything but a file, shows here.
            platform::OpenMode asked = mode;
            asked.access = platform::Access::Read;
            const platform::Handle probe = platform::OpenFile(disk, asked);
            if (probe == platform::kInvalidHandle) {
                Fail(platform::LastError());
                return platform::kInvalidHandle;
            }
            if (open.isFolder) {
                open.hold = probe;  // the lock keeps other programs out while the check looks
            } else {
                platform::CloseFile(probe);
            }
        }
        // An entry the run already changed is read from its shared content. Any other is read from
        // the disk path, through a reader opened when first needed.
        if (entry != nullptr && entry->content != nullptr) {
            open.content = entry->content;
        } else {
            open.disk = disk;
        }
    }
    // Handles count up from 1 and are the view's own numbers, not the platform's.
    const platform::Handle handle = nextHandle_++;
    open_.emplace(handle, std::move(open));
    return handle;
}

bool DiskView::CloseFile(platform::Handle handle) {
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return Fail(EBADF);
    }
    // A reader or a hold goes back to the platform before the open is forgotten.
    for (const platform::Handle held : {it->second.reader, it->second.hold}) {
        if (held != platform::kInvalidHandle) {
            platform::CloseFile(held);
        }
    }
    open_.erase(it);
    return true;
}

bool DiskView::OpenReader(Open& open) {
    if (open.reader == platform::kInvalidHandle) {
        // Opened once per open, at the first read, size query or change, and kept until CloseFile.
        open.reader = platform::OpenFile(open.disk, platform::kReadShared);
        if (open.reader == platform::kInvalidHandle) {
            return Fail(platform::LastError());
        }
    }
    return true;
}

// On the first change, the disk file becomes content that refers to the disk for its bytes, sized
// through the reader; a size the reader cannot give counts as 0. The overlay entry is made from
// the disk's info if it is missing.
ViewContent& DiskView::ContentToChange(Open& open) {
    if (open.content == nullptr) {
        const std::uint32_t size =
            OpenReader(open) ? platform::GetFileSize(open.reader) : platform::kInvalidPosition;
        const auto content = std::make_shared<ViewContent>(
            ViewContent::OfDiskFile(open.disk, size == platform::kInvalidPosition ? 0 : size));
        const auto found = overlay_.find(open.key);
        Entry entry = found != overlay_.end() ? found->second : Entry{};
        if (found == overlay_.end()) {
            entry.kind = Entry::Kind::File;
            entry.path = open.path;
            entry.disk = open.disk;
            entry.info = platform::GetEntryInfo(open.disk).value_or(platform::EntryInfo{});
        }
        entry.content = content;
        overlay_[open.key] = std::move(entry);
        // Every open of the file sees the change from now on.
        for (auto& [handle, other] : open_) {
            if (other.key == open.key) {
                other.content = content;
            }
        }
    }
    return *open.content;
}

bool DiskView::ReadFile(platform::Handle handle, void* buffer, std::uint32_t count,
                        std::uint32_t& done) {
    lastError_ = 0;
    done = 0;
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return Fail(EBADF);
    }
    Open& open = it->second;
    if (open.isFolder) {
        return Fail(EISDIR);
    }
    if (open.content != nullptr) {
        // A changed file reads from its pieces; a failed read of them is EIO.
        const std::optional<std::uint64_t> read = open.content->Read(open.position, buffer, count);
        if (!read) {
            return Fail(EIO);
        }
        done = static_cast<std::uint32_t>(*read);
    } else {
        if (!OpenReader(open)) {
            return false;
        }
        // Each read seeks first, because the position is kept in the open, not in the reader.
        if (platform::SetFilePointer(open.reader, static_cast<std::int32_t>(open.position),
                                     platform::SeekOrigin::Begin) == platform::kInvalidPosition ||
            !platform::ReadFile(open.reader, buffer, count, done)) {
            return Fail(platform::LastError());
        }
    }
    open.position += done;
    return true;
}

bool DiskView::WriteFile(platform::Handle handle, const void* buffer, std::uint32_t count,
                         std::uint32_t& done) {
    lastError_ = 0;
    done = 0;
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return Fail(EBADF);
    }
    if (it->second.mode.access != platform::Access::ReadWrite) {
        return Fail(platform::kErrorWriteToAReader);
    }
    Open& open = it->second;
    // Summed in 64 bits, so a position 10 below kMaxFilePosition with a count of 20 fails with
    // EFBIG rather than wrapping.
    if (static_cast<std::int64_t>(open.position) + count > platform::kMaxFilePosition) {
        return Fail(EFBIG);
    }
    // A write of nothing succeeds without making content or counting room.
    if (count == 0) {
        return true;
    }
    ViewContent& content = ContentToChange(open);
    // If RoomFor grants 4096 bytes of a 10000-byte write, those 4096 bytes are kept, position and
    // done move by 4096, and the call fails with ENOSPC.
    const auto room = static_cast<std::uint32_t>(RoomFor(open, content, open.position, count));
    if (room != 0) {
        ViewContent::Piece piece;
        piece.kind = ViewContent::Piece::Kind::Written;
        piece.length = room;
        piece.written = written_.Keep(buffer, room);
        content.Put(open.position, {piece});
        changed_ = true;
    }
    open.position += room;
    done = room;
    return room == count || Fail(ENOSPC);
}

std::uint32_t DiskView::SetFilePointer(platform::Handle handle, std::int32_t distance,
                                       platform::SeekOrigin origin) {
    lastError_ = 0;
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        Fail(EBADF);
        return platform::kInvalidPosition;
    }
    // Begin keeps base 0. At position 100, Current with -200 gives -100 and EINVAL. End on a
    // 50-byte file with 10 gives 60, past the end, which is allowed.
    std::int64_t base = 0;
    if (origin == platform::SeekOrigin::Current) {
        base = it->second.position;
    } else if (origin == platform::SeekOrigin::End) {
        const std::uint32_t size = GetFileSize(handle);
        if (size == platform::kInvalidPosition) {
            return platform::kInvalidPosition;
        }
        base = size;
    }
    const std::int64_t target = base + distance;
    if (target < 0 || target > platform::kMaxFilePosition) {
        Fail(target < 0 ? EINVAL : EFBIG);
        return platform::kInvalidPosition;
    }
    it->second.position = static_cast<std::uint32_t>(target);
    return it->second.position;
}

std::uint32_t DiskView::GetFileSize(platform::Handle handle) {
    lastError_ = 0;
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        Fail(EBADF);
        return platform::kInvalidPosition;
    }
    Open& open = it->second;
    // Returns the content's size once the file is changed, 0 for a folder, and otherwise the disk
    // file's size through the reader.
    if (open.content != nullptr) {
        return static_cast<std::uint32_t>(open.content->Size());
    }
    if (open.isFolder) {
        return 0;
    }
    if (!OpenReader(open)) {
        return platform::kInvalidPosition;
    }
    const std::uint32_t size = platform::GetFileSize(open.reader);
    if (size == platform::kInvalidPosition) {
        Fail(platform::LastError());
    }
    return size;
}

bool DiskView::SetEndOfFile(platform::Handle handle) {
    lastError_ = 0;
    const auto it = open_.find(handle);
    if (it == open_.end()) {
        return Fail(EBADF);
    }
    Open& open = it->second;
    if (open.mode.access != platform::Access::ReadWrite) {
        return Fail(EINVAL);
    }
    // Cuts or grows the content to the position, which may lie past the end; changed_ is set even
    // when the size stays the same.
    Resize(open, open.position);
    changed_ = true;
    return true;
}

bool DiskView::FlushFile(platform::Handle handle) {
    lastError_ = 0;
    // Nothing is ever written, so a flush only checks the handle.
    return open_.contains(handle) || Fail(EBADF);
}

bool DiskView::StartFlushFile(platform::Handle handle) {
    lastError_ = 0;
    return open_.contains(handle) || Fail(EBADF);
}

bool DiskView::CopyData(platform::Handle destination, platform::Handle source, std::uint64_t count,
                        std::uint64_t blockSize, std::uint64_t& done) {
    lastError_ = 0;
    done = 0;
    const auto to = open_.find(destination);
    const auto from = open_.find(source);
    if (to == open_.end() || from == open_.end() ||
        to->second.mode.access != platform::Access::ReadWrite) {
        return Fail(EBADF);
    }
    // Read once, so the source size does not follow what this copy writes, even when the source is
    // also the destination.
    const std::uint32_t sourceSize = GetFileSize(source);
    if (sourceSize == platform::kInvalidPosition) {
        return false;
    }
    Open& target = to->second;
    Open& origin = from->second;
    // The pieces pass block by block, as the disk's copy passes its bytes, so that it
    // ends where that copy would.
    blockSize = std::clamp<std::uint64_t>(blockSize, 1, platform::kMaxFilePosition);
    // With count 10, blockSize 4 and 7 source bytes left: 4 bytes pass, then 3 of the next chunk
    // of 4. Done is then 7, and the loop stops because got fell short of chunk; the call still
    // succeeds.
    while (done < count) {
        const std::uint64_t chunk = std::min(count - done, blockSize);
        const std::uint64_t left = sourceSize > origin.position ? sourceSize - origin.position : 0;
        const std::uint64_t got = std::min(chunk, left);
        if (got != 0) {
            if (static_cast<std::int64_t>(target.position + got) > platform::kMaxFilePosition) {
                return Fail(EFBIG);
            }
            // The destination's content is made only when there is something to copy.
            ViewContent& content = ContentToChange(target);
            const std::uint64_t room = RoomFor(target, content, target.position, got);
            std::vector<ViewContent::Piece> pieces;
            // From a changed source, the pieces are sliced out of its content. From an unchanged
            // one, a single piece names the disk file and the offset to read later.
            if (origin.content != nullptr) {
                pieces = origin.content->Slice(origin.position, room);
            } else if (room != 0) {
                ViewContent::Piece piece;
                piece.kind = ViewContent::Piece::Kind::Disk;
                piece.length = room;
                piece.disk = std::make_shared<const std::u16string>(origin.disk);
                piece.from = origin.position;
                pieces.push_back(piece);
            }
            content.Put(target.position, pieces);
            changed_ = changed_ || room != 0;
            // The block was read whole; what did not fit is not written, and the copy fails.
            origin.position += static_cast<std::uint32_t>(got);
            target.position += static_cast<std::uint32_t>(room);
            if (room != got) {
                return Fail(ENOSPC);
            }
        }
        done += got;
        if (got != chunk) {
            break;
        }
    }
    return true;
}

}  // namespace storage
