// Shared helpers of the Win32 platform layer (internal).
#pragma once

#include <string>
#include <string_view>

#include "platform/error_state.h"
#include "platform/win32/windows_api.h"

namespace platform::detail {

// The errno value that the portable code checks for a Win32 error code, and back: each
// errno value that a fault plan may name comes back as itself.
int ErrnoFromWin32(DWORD error);
DWORD Win32FromErrno(int error);

// Stores GetLastError(), as its errno value, as the last error and returns false.
bool FailLastError();

// A path or text as the wide string that the W functions take: the same UTF-16 code
// units. Fails for a NUL character.
bool Wide(std::u16string_view text, std::wstring& wide);
// The same for a path: it also fails with EILSEQ as the last error.
bool WidePath(const std::u16string& path, std::wstring& wide);
std::u16string FromWide(std::wstring_view wide);

// The handle that a platform handle holds.
inline HANDLE Win32Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

}  // namespace platform::detail
