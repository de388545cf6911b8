#include "platform/win32/win32_detail.h"

#include <cerrno>

namespace platform::detail {
namespace {

// "An operation is not supported on a directory"; older headers lack its name.
constexpr DWORD kErrorDirectoryNotSupported = 336;

struct ErrorPair {
    int errnoValue;
    DWORD win32;
};

// The first pair of an errno value gives its Win32 error; every pair maps back.
constexpr ErrorPair kErrors[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOENT, ERROR_PATH_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},
    {EEXIST, ERROR_FILE_EXISTS},
    {EEXIST, ERROR_ALREADY_EXISTS},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {EBUSY, ERROR_LOCK_VIOLATION},
    {EIO, ERROR_IO_DEVICE},
    {EIO, ERROR_GEN_FAILURE},
    {EIO, ERROR_CRC},
    {EIO, ERROR_READ_FAULT},
    {EIO, ERROR_WRITE_FAULT},
    {ENOSPC, ERROR_DISK_FULL},
    {ENOSPC, ERROR_HANDLE_DISK_FULL},
    {EROFS, ERROR_WRITE_PROTECT},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {EINVAL, ERROR_INVALID_NAME},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOTDIR, ERROR_DIRECTORY},
    {EISDIR, kErrorDirectoryNotSupported},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ELOOP, ERROR_CANT_RESOLVE_FILENAME},
    {EFBIG, ERROR_FILE_TOO_LARGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {ENOMEM, ERROR_OUTOFMEMORY},
    {EINTR, ERROR_OPERATION_ABORTED},
    {EILSEQ, ERROR_NO_UNICODE_TRANSLATION},
    {ECHILD, ERROR_WAIT_NO_CHILDREN},
    {ESRCH, ERROR_NOT_FOUND},
    {ENOEXEC, ERROR_BAD_EXE_FORMAT},
    {EPERM, ERROR_PRIVILEGE_NOT_HELD},
    {EAGAIN, ERROR_RETRY},
    {EPIPE, ERROR_BROKEN_PIPE},
    {EPIPE, ERROR_NO_DATA},
};

}  // namespace

int ErrnoFromWin32(DWORD error) {
    for (const ErrorPair& pair : kErrors) {
        if (pair.win32 == error) {
            return pair.errnoValue;
        }
    }
    return EIO;  // what the portable code reports for a failure it cannot name
}

DWORD Win32FromErrno(int error) {
    for (const ErrorPair& pair : kErrors) {
        if (pair.errnoValue == error) {
            return pair.win32;
        }
    }
    return ERROR_GEN_FAILURE;
}

bool FailLastError() {
    return Fail(ErrnoFromWin32(::GetLastError()));
}

bool Wide(std::u16string_view text, std::wstring& wide) {
    // Windows names are UTF-16 as they stand; only a NUL would cut one short.
    if (text.find(u'\0') != std::u16string_view::npos) {
        return false;
    }
    wide.assign(text.begin(), text.end());
    return true;
}

bool WidePath(const std::u16string& path, std::wstring& wide) {
    return Wide(path, wide) || Fail(EILSEQ);
}

std::u16string FromWide(std::wstring_view wide) {
    return std::u16string(wide.begin(), wide.end());
}

}  // namespace platform::detail
