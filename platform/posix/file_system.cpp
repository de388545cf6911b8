// Entries by path: attributes, delete, rename without replacing, copy, folders.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>

#include <vector>

#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/posix/posix_detail.h"
#include "platform/posix/syscalls.h"

namespace platform {
namespace {

using detail::Fail;
using detail::FailErrno;
using detail::IsReadOnlyMode;

// Turns a path into native bytes, storing EILSEQ when it has a NUL or an unpaired surrogate
// outside the escape range.
bool Native(const std::u16string& path, std::string& native) {
    return ToNative(path, native) || Fail(EILSEQ);
}

// Root may read and write whatever the mode says, except an immutable file: one look at
// the entry (`path` from the folder `at`, or from the current one) tells both.
bool RootMayReadAndWrite(int at, const char* path) {
    struct statx info {};
    // AT_SYMLINK_NOFOLLOW makes the look describe a link itself, not what it points at.
    if (sys::Statx(at, path, AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_MODE, &info) != 0) {
        return FailErrno();
    }
    if (S_ISLNK(info.stx_mode)) {
        return true;  // a link is never written through
    }
    if (IsReadOnlyMode(info.stx_mode)) {
        return Fail(EACCES);
    }
    // The immutable bit counts only when the file system reports that attribute in
    // stx_attributes_mask.
    if ((info.stx_attributes_mask & info.stx_attributes & STATX_ATTR_IMMUTABLE) != 0) {
        return Fail(EPERM);
    }
    return true;
}

// lstat describes a link itself, so every caller sees links as links.
bool LinkStat(const std::string& native, struct stat& info) {
    return sys::Lstat(native.c_str(), &info) == 0 || FailErrno();
}

// While another program holds an entry open without sharing, it may not be deleted,
// renamed or removed: an exclusive flock taken for the moment of the change tells.
// Returns the descriptor that holds the lock (or -1 when the entry cannot carry one),
// or -2 when another program holds it.
int HoldForChange(const std::string& native, const struct stat& info) {
    // Links, devices and other special entries are not locked and pass as -1.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return -1;
    }
    // For a folder, O_DIRECTORY makes the open fail if the entry is no longer a folder; O_NOFOLLOW
    // does the same if it has become a link.
    const int flags =
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | (S_ISDIR(info.st_mode) ? O_DIRECTORY : 0);
    const int fd = sys::Open(native.c_str(), flags, 0);
    if (fd < 0) {
        return -1;  // unreadable: no program of ours can hold it either
    }
    // An exclusive lock conflicts with any shared or exclusive lock taken by OpenFile, so success
    // means no such holder; the descriptor keeps the lock until Release closes it.
    if (sys::Flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        sys::Close(fd);
        Fail(error == EWOULDBLOCK ? EBUSY : error);
        return -2;
    }
    return fd;
}

// -1, no lock, and -2, refused, have nothing to close.
void Release(int fd) {
    if (fd >= 0) {
        sys::Close(fd);
    }
}

bool CopyLink(const std::string& from, const std::string& to, bool failIfExists) {
    std::vector<char> target(4096);
    // One byte is kept back so that the terminator always fits.
    const ssize_t length = sys::Readlink(from.c_str(), target.data(), target.size() - 1);
    if (length < 0) {
        return FailErrno();
    }
    target[static_cast<std::size_t>(length)] = '\0';
    struct stat existing {};
    if (sys::Lstat(to.c_str(), &existing) == 0) {
        // An existing folder is never replaced, nor a read-only entry other than a link; anything
        // else is unlinked first, as symlink does not overwrite.
        if (failIfExists || S_ISDIR(existing.st_mode)) {
            return Fail(EEXIST);
        }
        if (IsReadOnlyMode(existing.st_mode) && !S_ISLNK(existing.st_mode)) {
            return Fail(EACCES);
        }
        if (sys::Unlink(to.c_str()) != 0) {
            return FailErrno();
        }
    }
    return sys::Symlink(target.data(), to.c_str()) == 0 || FailErrno();
}

// Copies in 64 KiB chunks from the current positions until read reports the end.
bool CopyBytes(int source, int destination) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = sys::Read(source, buffer.data(), buffer.size());
        if (got < 0) {
            return FailErrno();
        }
        if (got == 0) {
            return true;
        }
        // write may take less than asked, so each chunk is written until it is all out; a
        // zero-byte write is taken as EIO to end the loop.
        for (ssize_t put = 0; put < got;) {
            const ssize_t n =
                sys::Write(destination, buffer.data() + put, static_cast<size_t>(got - put));
            if (n <= 0) {
                return n == 0 ? Fail(EIO) : FailErrno();
            }
            put += n;
        }
    }
}

// Opens the destination of a copy: a new file, or (when allowed) the existing one.
int OpenCopyTarget(const std::string& to, bool failIfExists, bool& created) {
    const int flags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK;
    // Creating with O_EXCL first tells whether the file is new, which decides whether a failed
    // copy may remove it; 0600 holds until FillCopyTarget gives it the source's mode.
    int fd = sys::Open(to.c_str(), flags | O_CREAT | O_EXCL, 0600);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST && !failIfExists) {
        // The existing file is opened without O_TRUNC: it is emptied only after its lock is won,
        // so a file another program holds is left intact.
        fd = sys::Open(to.c_str(), flags, 0);
    }
    if (fd < 0) {
        FailErrno();
    }
    return fd;
}

bool FillCopyTarget(int source, const struct stat& info, int destination) {
    struct stat existing {};
    if (sys::Fstat(destination, &existing) != 0) {
        return FailErrno();
    }
    if (!S_ISREG(existing.st_mode)) {
        return Fail(EINVAL);
    }
    if (IsReadOnlyMode(existing.st_mode)) {
        return Fail(EACCES);
    }
    if (sys::Flock(destination, LOCK_EX | LOCK_NB) != 0) {
        return Fail(errno == EWOULDBLOCK ? EBUSY : errno);
    }
    // Order: empty, copy, then set the mode; the mask 07777 keeps the setuid, setgid and sticky
    // bits as well as the permissions.
    return (sys::Ftruncate(destination, 0) == 0 || FailErrno()) && CopyBytes(source, destination) &&
           (sys::Fchmod(destination, info.st_mode & 07777) == 0 || FailErrno());
}

bool CopyRegular(const std::string& from, const std::string& to, bool failIfExists) {
    const int source = sys::Open(from.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
    if (source < 0) {
        return FailErrno();
    }
    bool copied = false;
    struct stat info {};
    // A shared lock lets the copy run beside other readers but fails with EBUSY while OpenFile
    // holds the source exclusively.
    if (sys::Flock(source, LOCK_SH | LOCK_NB) != 0) {
        Fail(errno == EWOULDBLOCK ? EBUSY : errno);
    } else if (sys::Fstat(source, &info) != 0) {
        FailErrno();
    } else if (!S_ISREG(info.st_mode)) {
        Fail(EINVAL);
    } else {
        bool created = false;
        const int destination = OpenCopyTarget(to, failIfExists, created);
        if (destination >= 0) {
            copied = FillCopyTarget(source, info, destination);
            // A close error counts only when the copy had otherwise succeeded, so it never hides
            // the first error.
            if (sys::Close(destination) != 0 && copied) {
                copied = FailErrno();
            }
            if (!copied && created) {
                sys::Unlink(to.c_str());  // no half copy is left behind
            }
        }
    }
    sys::Close(source);
    return copied;
}

}  // namespace

// Looks at the entry itself: for a link only the third value is true, whatever it points at.
std::optional<EntryInfo> GetEntryInfo(const std::u16string& path) {
    std::string native;
    struct stat info {};
    if (!Native(path, native) || !LinkStat(native, info)) {
        return std::nullopt;
    }
    if (S_ISLNK(info.st_mode)) {
        return EntryInfo{false, false, true};
    }
    return EntryInfo{S_ISDIR(info.st_mode), IsReadOnlyMode(info.st_mode), false};
}

bool DeleteFile(const std::u16string& path) {
    std::string native;
    struct stat info {};
    if (!Native(path, native) || !LinkStat(native, info)) {
        return false;
    }
    // Folders are refused, and a link is deleted whatever its mode; a hold of -1 means no lock was
    // possible, and the deletion still goes ahead.
    if (S_ISDIR(info.st_mode)) {
        return Fail(EISDIR);
    }
    if (!S_ISLNK(info.st_mode) && IsReadOnlyMode(info.st_mode)) {
        return Fail(EACCES);
    }
    const int hold = HoldForChange(native, info);
    if (hold == -2) {
        return false;
    }
    const bool deleted = sys::Unlink(native.c_str()) == 0 || FailErrno();
    Release(hold);
    return deleted;
}

// Only probes the lock and drops it at once; an entry that cannot carry a lock counts as
// changeable.
bool CanChangeEntry(const std::u16string& path) {
    std::string native;
    struct stat info {};
    if (!Native(path, native) || !LinkStat(native, info)) {
        return false;
    }
    const int hold = HoldForChange(native, info);
    if (hold == -2) {
        return false;
    }
    Release(hold);
    return true;
}

bool MoveFile(const std::u16string& from, const std::u16string& to) {
    std::string source;
    std::string target;
    struct stat info {};
    if (!Native(from, source) || !Native(to, target) || !LinkStat(source, info)) {
        return false;
    }
    // Unlike in ReplaceFile, folders may be moved here, and the rename goes through
    // RenameNoReplace.
    const int hold = HoldForChange(source, info);
    if (hold == -2) {
        return false;
    }
    const bool moved = sys::RenameNoReplace(source.c_str(), target.c_str()) == 0 || FailErrno();
    Release(hold);
    return moved;
}

bool ReplaceFile(const std::u16string& from, const std::u16string& to) {
    std::string source;
    std::string target;
    struct stat info {};
    struct stat existing {};
    if (!Native(from, source) || !Native(to, target) || !LinkStat(source, info)) {
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        return Fail(EISDIR);
    }
    int targetHold = -1;
    // A missing target (ENOENT) is fine; any other lstat error ends the replace, and an existing
    // target is checked and locked before the source.
    if (sys::Lstat(target.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            return Fail(EISDIR);
        }
        if (!S_ISLNK(existing.st_mode) && IsReadOnlyMode(existing.st_mode)) {
            return Fail(EACCES);
        }
        // A target that cannot carry a lock keeps -1 and is still replaced; both holds are
        // released after the rename or after the source is refused.
        targetHold = HoldForChange(target, existing);
        if (targetHold == -2) {
            return false;
        }
    } else if (errno != ENOENT) {
        return FailErrno();
    }
    const int sourceHold = HoldForChange(source, info);
    bool replaced = false;
    if (sourceHold != -2) {
        replaced = sys::Rename(source.c_str(), target.c_str()) == 0 || FailErrno();
        Release(sourceHold);
    }
    Release(targetHold);
    return replaced;
}

bool CopyFile(const std::u16string& from, const std::u16string& to, bool failIfExists) {
    std::string source;
    std::string target;
    struct stat info {};
    if (!Native(from, source) || !Native(to, target) || !LinkStat(source, info)) {
        return false;
    }
    // A link is copied as a new link with the same target, never through to what it points at;
    // anything else must be a regular file.
    if (S_ISLNK(info.st_mode)) {
        return CopyLink(source, target, failIfExists);
    }
    return CopyRegular(source, target, failIfExists);
}

bool CopyFileMode(const std::u16string& from, const std::u16string& to) {
    std::string source;
    std::string target;
    struct stat info {};
    if (!Native(from, source) || !Native(to, target) || !LinkStat(source, info)) {
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail(EINVAL);
    }
    // Through a descriptor, so that a link in the target's place is not followed.
    const int fd = sys::Open(target.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
    if (fd < 0) {
        return FailErrno();
    }
    // The descriptor is read-only, which fchmod allows; the target's content is untouched.
    const bool changed = sys::Fchmod(fd, info.st_mode & 07777) == 0 || FailErrno();
    sys::Close(fd);
    return changed;
}

bool CanReadAndWrite(const std::u16string& path) {
    std::string native;
    if (!Native(path, native)) {
        return false;
    }
    // Others than root are granted writing only through a write bit, so one test answers
    // for them, a read-only file included; a link passes by its own permissions.
    if (::geteuid() != 0) {
        return sys::Access(native.c_str(), R_OK | W_OK) == 0 || FailErrno();
    }
    return RootMayReadAndWrite(AT_FDCWD, native.c_str());
}

// Returns the index of the first name that fails, or names.size() when all pass: for a, b, c with
// only b read-only, the result is 1.
std::size_t FirstNotReadAndWrite(const std::u16string& folder,
                                 std::span<const std::u16string> names) {
    std::u16string prefix = folder;
    if (prefix.empty() || prefix.back() != u'/') {
        prefix += u'/';
    }
    auto oneByOne = [&](std::size_t from) {
        for (std::size_t i = from; i < names.size(); ++i) {
            if (!CanReadAndWrite(prefix + names[i])) {
                return i;
            }
        }
        return names.size();
    };
    std::string native;
    // Root goes through the folder descriptor below; anyone else, an empty list or an
    // unconvertible folder falls back to a check per full path.
    if (::geteuid() != 0 || names.empty() || !Native(folder, native)) {
        return oneByOne(0);  // one access test per entry, as the kernel answers it
    }
    // Each entry is looked at from the folder, which is found once.
    const int at = sys::Open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (at < 0) {
        return oneByOne(0);
    }
    std::size_t failed = names.size();
    // The loop ends at the first failing name, leaving later ones unchecked.
    for (std::size_t i = 0; i < names.size() && failed == names.size(); ++i) {
        std::string name;
        if (!Native(names[i], name) || !RootMayReadAndWrite(at, name.c_str())) {
            failed = i;
        }
    }
    sys::Close(at);
    return failed;
}

std::optional<FreeSpace> GetFreeSpace(const std::u16string& path) {
    std::string native;
    if (!Native(path, native)) {
        return std::nullopt;
    }
    struct statvfs info {};
    if (sys::Statvfs(native.c_str(), &info) != 0) {
        FailErrno();
        return std::nullopt;
    }
    // Root may also write into the blocks a file system keeps back for it.
    const fsblkcnt_t blocks = sys::Geteuid() == 0 ? info.f_bfree : info.f_bavail;
    // The product is taken in 64 bits: 1000 free blocks of 4096 bytes give 4096000, with the block
    // size as the second value.
    return FreeSpace{static_cast<std::uint64_t>(blocks) * info.f_frsize, info.f_frsize};
}

// Only tells whether the path converts to a native name; the disk is not touched.
bool CanName(const std::u16string& path) {
    std::string native;
    return Native(path, native);
}

bool CanWriteInFolder(const std::u16string& path) {
    std::string native;
    if (!Native(path, native)) {
        return false;
    }
    // The kernel answers for root too: a read-only mount and an immutable folder fail
    // the test, permission bits do not.
    return sys::Access(native.c_str(), W_OK | X_OK) == 0 || FailErrno();
}

bool CreateFolder(const std::u16string& path) {
    std::string native;
    // 0777 is narrowed by the umask; mkdir fails if anything already has that name.
    return Native(path, native) && (sys::Mkdir(native.c_str(), 0777) == 0 || FailErrno());
}

bool SyncFolder(const std::u16string& path) {
    std::string native;
    if (!Native(path, native)) {
        return false;
    }
    const int fd = sys::Open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW, 0);
    if (fd < 0) {
        return FailErrno();
    }
    // Syncing the folder makes the entries created, renamed or removed in it durable.
    const bool synced = sys::Fsync(fd) == 0 || FailErrno();
    sys::Close(fd);
    return synced;
}

bool RemoveFolder(const std::u16string& path) {
    std::string native;
    struct stat info {};
    if (!Native(path, native) || !LinkStat(native, info)) {
        return false;
    }
    // LinkStat does not follow links, so a link to a folder is refused with ENOTDIR; rmdir then
    // removes only an empty folder.
    if (!S_ISDIR(info.st_mode)) {
        return Fail(ENOTDIR);
    }
    const int hold = HoldForChange(native, info);
    if (hold == -2) {
        return false;
    }
    const bool removed = sys::Rmdir(native.c_str()) == 0 || FailErrno();
    Release(hold);
    return removed;
}

}  // namespace platform
