// Open files: CreateFile-like opening with share modes as flock locks, 32-bit positions.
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

using detail::Descriptor;
using detail::Fail;
using detail::FailErrno;
using detail::IsReadOnlyMode;

// Both locks are non-blocking, so a conflicting holder makes the open fail at once instead of
// waiting; shared locks coexist with each other, an exclusive one with no other.
int LockFor(Share share) {
    return share == Share::Exclusive ? LOCK_EX | LOCK_NB : LOCK_SH | LOCK_NB;
}

// Positions of the handle: the current one, or -1 with the error stored.
off_t CurrentPosition(Handle handle) {
    const off_t position = sys::Lseek(Descriptor(handle), 0, SEEK_CUR);
    if (position < 0) {
        FailErrno();
    }
    return position;
}

}  // namespace

// Every check after open runs on the descriptor, so it looks at the very object that was opened;
// any disposition other than CreateNew needs the file to exist, and nothing is truncated here.
Handle OpenFile(const std::u16string& path, const OpenMode& mode) {
    std::string native;
    if (!ToNative(path, native)) {
        Fail(EILSEQ);
        return kInvalidHandle;
    }
    const bool writing = mode.access == Access::ReadWrite;
    const bool creating = mode.disposition == Disposition::CreateNew;
    // O_NONBLOCK keeps a FIFO from hanging the open; it does not change regular files.
    int openFlags = (writing ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_NONBLOCK;
    if (creating) {
        openFlags |= O_CREAT | O_EXCL;
    }
    // 0666 is narrowed by the umask; O_NOFOLLOW makes the open fail when the last component is a
    // symbolic link.
    const int fd = sys::Open(native.c_str(), openFlags, 0666);
    if (fd < 0) {
        FailErrno();
        return kInvalidHandle;
    }
    // Whatever goes wrong from here closes the handle and removes a file made just now.
    auto refuse = [&](int error) {
        sys::Close(fd);
        if (creating) {
            sys::Unlink(native.c_str());
        }
        Fail(error);
        return kInvalidHandle;
    };
    struct stat info {};
    if (sys::Fstat(fd, &info) != 0) {
        return refuse(errno);
    }
    // A folder passes only when the target allows it; opening one for writing already fails in
    // open.
    if (S_ISDIR(info.st_mode) && mode.target != Target::FileOrFolder) {
        return refuse(EISDIR);
    }
    // Devices, FIFOs and sockets are opened only to be refused here.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        return refuse(EINVAL);
    }
    if (writing && IsReadOnlyMode(info.st_mode)) {
        return refuse(EACCES);
    }
    // Positions are 32-bit, so a file longer than kMaxFilePosition could not be fully addressed.
    if (info.st_size > kMaxFilePosition) {
        return refuse(EFBIG);
    }
    // The lock comes last so that no earlier refusal leaves it held; EWOULDBLOCK, meaning another
    // holder, is reported as EBUSY.
    if (sys::Flock(fd, LockFor(mode.share)) != 0) {
        return refuse(errno == EWOULDBLOCK ? EBUSY : errno);
    }
    return fd;
}

bool CloseFile(Handle handle) {
    if (handle < 0) {
        return Fail(EBADF);
    }
    // The descriptor is gone even when close reports an error.
    return sys::Close(Descriptor(handle)) == 0 || FailErrno();
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t count, std::uint32_t& done) {
    done = 0;
    auto* bytes = static_cast<char*>(buffer);
    // Reads until count bytes or the end of the file; a true result with done below count means
    // the end was reached, and after an error done still counts the bytes already read.
    while (done < count) {
        const ssize_t got = sys::Read(Descriptor(handle), bytes + done, count - done);
        if (got < 0) {
            return FailErrno();
        }
        if (got == 0) {
            break;
        }
        done += static_cast<std::uint32_t>(got);
    }
    return true;
}

bool WriteFile(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t& done) {
    done = 0;
    const off_t position = CurrentPosition(handle);
    if (position < 0) {
        return false;
    }
    // The limit is checked before any byte is written, so a write that would cross
    // kMaxFilePosition writes nothing: at kMaxFilePosition - 10, a count of 20 fails with EFBIG.
    if (position + static_cast<off_t>(count) > kMaxFilePosition) {
        return Fail(EFBIG);
    }
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        const ssize_t put = sys::Write(Descriptor(handle), bytes + done, count - done);
        if (put <= 0) {
            return put == 0 ? Fail(EIO) : FailErrno();
        }
        done += static_cast<std::uint32_t>(put);
    }
    return true;
}

std::uint32_t SetFilePointer(Handle handle, std::int32_t distance, SeekOrigin origin) {
    off_t base = 0;
    // Any other origin counts from position 0.
    if (origin == SeekOrigin::Current) {
        base = CurrentPosition(handle);
    } else if (origin == SeekOrigin::End) {
        struct stat info {};
        base = sys::Fstat(Descriptor(handle), &info) == 0 ? info.st_size : (FailErrno(), -1);
    }
    if (base < 0) {
        return kInvalidPosition;
    }
    // Computed in off_t, so moving -5 from 3 gives -2 and fails with EINVAL instead of wrapping.
    const off_t target = base + distance;
    if (target < 0 || target > kMaxFilePosition) {
        Fail(target < 0 ? EINVAL : EFBIG);
        return kInvalidPosition;
    }
    if (sys::Lseek(Descriptor(handle), target, SEEK_SET) < 0) {
        FailErrno();
        return kInvalidPosition;
    }
    return static_cast<std::uint32_t>(target);
}

std::uint32_t GetFileSize(Handle handle) {
    struct stat info {};
    if (sys::Fstat(Descriptor(handle), &info) != 0) {
        FailErrno();
        return kInvalidPosition;
    }
    if (info.st_size > kMaxFilePosition) {
        Fail(EFBIG);
        return kInvalidPosition;
    }
    return static_cast<std::uint32_t>(info.st_size);
}

bool SetEndOfFile(Handle handle) {
    const off_t position = CurrentPosition(handle);
    if (position < 0) {
        return false;
    }
    return sys::Ftruncate(Descriptor(handle), position) == 0 || FailErrno();
}

bool FlushFile(Handle handle) {
    return sys::Fsync(Descriptor(handle)) == 0 || FailErrno();
}

// With offset and length 0, sync_file_range covers the whole file; SYNC_FILE_RANGE_WRITE only
// starts the write-back, without waiting and without metadata.
bool StartFlushFile(Handle handle) {
    return sys::SyncFileRange(Descriptor(handle), 0, 0, SYNC_FILE_RANGE_WRITE) == 0 || FailErrno();
}

std::size_t FlushFiles(std::span<const Handle> handles) {
    std::vector<int> fds;
    for (const Handle handle : handles) {
        fds.push_back(Descriptor(handle));
    }
    std::vector<int> errors(fds.size(), 0);
    sys::FsyncTogether(fds.data(), errors.data(), fds.size());
    // Returns the index of the first handle whose error slot is nonzero, or the count when none
    // is: if the second of three fails, the result is 1 and errors of later handles are not
    // reported.
    for (std::size_t i = 0; i < errors.size(); ++i) {
        if (errors[i] != 0) {
            Fail(errors[i]);
            return i;
        }
    }
    return handles.size();
}

}  // namespace platform
