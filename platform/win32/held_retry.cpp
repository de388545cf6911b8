#include "platform/win32/held_retry.h"

#include <iterator>

#include "platform/files.h"
#include "platform/win32/syscalls.h"

namespace platform::win {

namespace {

// The waits between the tries, in milliseconds: kTriesWhileHeld tries in about two seconds.
constexpr DWORD kWaitsMs[] = {10, 20, 40, 80, 160, 320, 450, 450, 500};
static_assert(std::size(kWaitsMs) + 1 == kTriesWhileHeld);

// Whether a failure with `error` may be another program's brief hold on `path`. Access is
// denied for good to a read-only file and to a folder opened as a file: those are never
// tried again.
bool MayBeHeld(DWORD error, const wchar_t* path) {
    if (error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION) {
        return true;
    }
    if (error != ERROR_ACCESS_DENIED) {
        return false;
    }
    WIN32_FILE_ATTRIBUTE_DATA info{};
    return GetFileAttributesEx(path, &info) &&
           (info.dwFileAttributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

}  // namespace

bool RetryWhileHeld(const wchar_t* path, const std::function<bool()>& call) {
    for (const DWORD wait : kWaitsMs) {
        if (call()) {
            return true;
        }
        const DWORD error = ::GetLastError();
        const bool held = MayBeHeld(error, path);
        ::SetLastError(error);
        if (!held) {
            return false;
        }
        ::Sleep(wait);
    }
    return call();
}

}  // namespace platform::win
