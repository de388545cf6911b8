// Open files: CreateFileW with its own share modes, 32-bit positions.
#include <cerrno>

#include "platform/files.h"
#include "platform/win32/held_folders.h"
#include "platform/win32/held_retry.h"
#include "platform/win32/syscalls.h"
#include "platform/win32/win32_detail.h"

namespace platform {
namespace {

using detail::Fail;
using detail::FailLastError;
using detail::Win32Handle;

std::uint64_t Join(DWORD high, DWORD low) {
    return (static_cast<std::uint64_t>(high) << 32) | low;
}

// The file's size, or -1 with the error stored.
std::int64_t SizeOf(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION info{};
    if (!win::GetFileInformationByHandle(handle, &info)) {
        FailLastError();
        return -1;
    }
    return static_cast<std::int64_t>(Join(info.nFileSizeHigh, info.nFileSizeLow));
}

// The current position, or -1 with the error stored.
std::int64_t CurrentPosition(HANDLE handle) {
    LARGE_INTEGER position{};
    if (!win::SetFilePointerEx(handle, LARGE_INTEGER{}, &position, FILE_CURRENT)) {
        FailLastError();
        return -1;
    }
    return position.QuadPart;
}

// Why an open failed: a folder opened as a file says so, as on POSIX systems.
int OpenError(const std::wstring& path) {
    const DWORD error = ::GetLastError();
    WIN32_FILE_ATTRIBUTE_DATA info{};
    if (error == ERROR_ACCESS_DENIED && win::GetFileAttributesEx(path.c_str(), &info) &&
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return EISDIR;
    }
    return detail::ErrnoFromWin32(error);
}

}  // namespace

Handle OpenFile(const std::u16string& path, const OpenMode& mode) {
    std::wstring wide;
    if (!detail::WidePath(path, wide)) {
        return kInvalidHandle;
    }
    const bool writing = mode.access == Access::ReadWrite;
    const bool creating = mode.disposition == Disposition::CreateNew;
    DWORD access = GENERIC_READ | (writing ? GENERIC_WRITE : 0);
    // The share mode is the lock: nobody else, or readers only.
    DWORD share = mode.share == Share::Exclusive ? 0 : FILE_SHARE_READ;
    const bool holding = mode.target == Target::FileOrFolder && mode.share == Share::Exclusive;
    if (holding) {
        // A held folder keeps out every other holder, and any rename or deletion of it,
        // by asking to write and sharing with readers only; listing its entries stays
        // open, as the run itself needs it, and this process flushes them through it.
        access |= GENERIC_WRITE;
        share = FILE_SHARE_READ;
    }
    // A link is opened as itself and then refused, as O_NOFOLLOW does.
    DWORD flags = FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT;
    if (mode.target == Target::FileOrFolder) {
        flags |= FILE_FLAG_BACKUP_SEMANTICS;
    }
    HANDLE handle = INVALID_HANDLE_VALUE;
    const auto open = [&] {
        handle = win::CreateFile(wide.c_str(), access, share, creating ? CREATE_NEW : OPEN_EXISTING,
                                 flags);
        return handle != INVALID_HANDLE_VALUE;
    };
    // The owner lock is never waited for: a second run is refused at once.
    if (!(holding ? open() : win::RetryWhileHeld(wide.c_str(), open))) {
        Fail(OpenError(wide));
        return kInvalidHandle;
    }
    // Whatever goes wrong from here closes the handle and removes a file made just now.
    auto refuse = [&](int error) {
        win::CloseHandle(handle);
        if (creating) {
            win::DeleteFile(wide.c_str());
        }
        Fail(error);
        return kInvalidHandle;
    };
    BY_HANDLE_FILE_INFORMATION info{};
    if (!win::GetFileInformationByHandle(handle, &info)) {
        return refuse(detail::ErrnoFromWin32(::GetLastError()));
    }
    if ((info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return refuse(ELOOP);
    }
    // Windows refuses to open a read-only file for writing; Wine run by root opens it all
    // the same, so the attribute is asked here too.
    const bool readOnlyFile = (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 &&
                              (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    if (writing && readOnlyFile) {
        return refuse(EACCES);
    }
    if (Join(info.nFileSizeHigh, info.nFileSizeLow) >
        static_cast<std::uint64_t>(kMaxFilePosition)) {
        return refuse(EFBIG);
    }
    if (holding && (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        detail::RememberHeldFolder(wide, handle);
    }
    return reinterpret_cast<Handle>(handle);
}

bool CloseFile(Handle handle) {
    if (handle == kInvalidHandle) {
        return Fail(EBADF);
    }
    detail::ForgetHeldFolder(Win32Handle(handle));
    return win::CloseHandle(Win32Handle(handle)) || FailLastError();
}

bool ReadFile(Handle handle, void* buffer, std::uint32_t count, std::uint32_t& done) {
    done = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (done < count) {
        DWORD got = 0;
        if (!win::ReadFile(Win32Handle(handle), bytes + done, count - done, &got)) {
            return FailLastError();
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return true;
}

bool WriteFile(Handle handle, const void* buffer, std::uint32_t count, std::uint32_t& done) {
    done = 0;
    const std::int64_t position = CurrentPosition(Win32Handle(handle));
    if (position < 0) {
        return false;
    }
    if (position + static_cast<std::int64_t>(count) > kMaxFilePosition) {
        return Fail(EFBIG);
    }
    const auto* bytes = static_cast<const char*>(buffer);
    while (done < count) {
        DWORD put = 0;
        if (!win::WriteFile(Win32Handle(handle), bytes + done, count - done, &put)) {
            return FailLastError();
        }
        if (put == 0) {
            return Fail(EIO);
        }
        done += put;
    }
    return true;
}

std::uint32_t SetFilePointer(Handle handle, std::int32_t distance, SeekOrigin origin) {
    std::int64_t base = 0;
    if (origin == SeekOrigin::Current) {
        base = CurrentPosition(Win32Handle(handle));
    } else if (origin == SeekOrigin::End) {
        base = SizeOf(Win32Handle(handle));
    }
    if (base < 0) {
        return kInvalidPosition;
    }
    const std::int64_t target = base + distance;
    if (target < 0 || target > kMaxFilePosition) {
        Fail(target < 0 ? EINVAL : EFBIG);
        return kInvalidPosition;
    }
    LARGE_INTEGER to{};
    to.QuadPart = target;
    if (!win::SetFilePointerEx(Win32Handle(handle), to, nullptr, FILE_BEGIN)) {
        FailLastError();
        return kInvalidPosition;
    }
    return static_cast<std::uint32_t>(target);
}

std::uint32_t GetFileSize(Handle handle) {
    const std::int64_t size = SizeOf(Win32Handle(handle));
    if (size < 0) {
        return kInvalidPosition;
    }
    if (size > kMaxFilePosition) {
        Fail(EFBIG);
        return kInvalidPosition;
    }
    return static_cast<std::uint32_t>(size);
}

bool SetEndOfFile(Handle handle) {
    return win::SetEndOfFile(Win32Handle(handle)) || FailLastError();
}

bool FlushFile(Handle handle) {
    return win::FlushFileBuffers(Win32Handle(handle)) || FailLastError();
}

bool StartFlushFile(Handle handle) {
    // Windows has no call that starts the writing without waiting for it; its cache
    // writes changed pages on its own within seconds, which is all this asks for.
    return handle != kInvalidHandle || Fail(EBADF);
}

}  // namespace platform
