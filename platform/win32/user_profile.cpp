/*
 * Reads every value under a registry key in the current-user or classes-root hive, reports the
 * user's UI language, and finds the desktop folder. Each failure stores a Win32 error as the last
 * error, hands it to detail::FailLastError, and returns nullopt.
 */
#include "platform/user_profile.h"

#include <cerrno>

#include "platform/win32/syscalls.h"
#include "platform/win32/win32_detail.h"

namespace platform {
namespace {

// Stores a status that a call returned, rather than set, as the last error.
void FailWith(DWORD status) {
    ::SetLastError(status);
    detail::FailLastError();
}

HKEY HiveKey(RegistryHive hive) {
    // Any hive other than CurrentUser maps to HKEY_CLASSES_ROOT.
    return hive == RegistryHive::CurrentUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
}

// A value name has at most 16,383 characters.
constexpr DWORD kNameCapacity = 16384;

}  // namespace

std::optional<std::vector<RegistryValue>> ReadRegistryKey(RegistryHive hive,
                                                          std::u16string_view keyPath) {
    std::wstring path;
    // A key path that cannot be widened fails with EINVAL before the registry is opened.
    if (!detail::Wide(keyPath, path)) {
        detail::Fail(EINVAL);
        return std::nullopt;
    }
    HKEY key = nullptr;
    if (const LSTATUS status = win::RegOpenKeyEx(HiveKey(hive), path.c_str(), &key);
        status != ERROR_SUCCESS) {
        FailWith(static_cast<DWORD>(status));
        return std::nullopt;
    }
    std::vector<RegistryValue> values;
    // The name buffer is sized for the longest name plus its terminator, so only the data buffer
    // ever needs to grow.
    std::wstring name(kNameCapacity, L'\0');
    std::vector<BYTE> data(256);
    LSTATUS status = ERROR_SUCCESS;
    for (DWORD index = 0;;) {
        // Both sizes are in-out arguments that the call overwrites, so they are reset before each
        // pass.
        DWORD nameSize = kNameCapacity;
        auto dataSize = static_cast<DWORD>(data.size());
        status = win::RegEnumValue(key, index, name.data(), &nameSize, data.data(), &dataSize);
        if (status == ERROR_MORE_DATA) {
            // The value is larger than the buffer; the call said how large.
            data.resize(std::max<std::size_t>(dataSize, data.size() * 2));
            // The index is not advanced, so the same value is asked for again. For example, a
            // 300-byte value with a 256-byte buffer makes it grow to max(300, 512) = 512.
            continue;
        }
        if (status != ERROR_SUCCESS) {
            break;
        }
        // The returned nameSize excludes the terminator, and only dataSize bytes are copied.
        values.push_back({detail::FromWide(std::wstring_view(name.data(), nameSize)),
                          std::vector<std::uint8_t>(data.begin(), data.begin() + dataSize)});
        ++index;
    }
    ::RegCloseKey(key);
    // The key is closed on both paths. ERROR_NO_MORE_ITEMS is the normal end; any other status
    // discards the values read so far.
    if (status != ERROR_NO_MORE_ITEMS) {
        FailWith(static_cast<DWORD>(status));
        return std::nullopt;
    }
    return values;
}

std::uint16_t GetUserInterfaceLanguage() {
    // This is called directly rather than through the call table, so no fault can be planned for
    // it.
    return ::GetUserDefaultUILanguage();
}

std::optional<std::u16string> GetDesktopFolder() {
    wchar_t path[MAX_PATH] = {};
    const HRESULT result = win::SHGetFolderPath(CSIDL_DESKTOPDIRECTORY, path);
    // Other HRESULTs keep only their low 16-bit code as the Win32 error.
    if (result != S_OK) {
        // S_FALSE: the user has no desktop folder.
        FailWith(result == S_FALSE ? ERROR_PATH_NOT_FOUND
                                   : static_cast<DWORD>(HRESULT_CODE(result)));
        return std::nullopt;
    }
    return detail::FromWide(path);
}

}  // namespace platform
