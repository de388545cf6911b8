/*
 * Writes and deletes registry keys for tests: it widens UTF-16 paths and names to wide strings and
 * calls the registry API on the hive's root key.
 */
#include "platform/testing/registry.h"

#include <string>

#include "platform/win32/windows_api.h"

namespace platform::testing {
namespace {

HKEY HiveKey(RegistryHive hive) {
    // Any hive other than CurrentUser maps to HKEY_CLASSES_ROOT.
    return hive == RegistryHive::CurrentUser ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
}

std::wstring Wide(std::u16string_view text) {
    // Copies each UTF-16 unit unchanged; wchar_t is 16 bits on Windows, so the text stays the
    // same.
    return std::wstring(text.begin(), text.end());
}

}  // namespace

bool WriteRegistryValue(RegistryHive hive, std::u16string_view keyPath,
                        std::u16string_view valueName, std::uint32_t type,
                        const std::vector<std::uint8_t>& data) {
    HKEY key = nullptr;
    if (::RegCreateKeyExW(HiveKey(hive), Wide(keyPath).c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                          nullptr, &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LSTATUS status = ::RegSetValueExW(key, Wide(valueName).c_str(), 0, type, data.data(),
                                            static_cast<DWORD>(data.size()));
    ::RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool DeleteRegistryTree(RegistryHive hive, std::u16string_view keyPath) {
    // With a key named, the key itself goes too.
    const LSTATUS status = ::RegDeleteTreeW(HiveKey(hive), Wide(keyPath).c_str());
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

}  // namespace platform::testing
