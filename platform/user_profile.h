// What Windows keeps for the user as system services: the settings registry, the
// language of the user interface and the desktop folder. Other systems have none of
// these; the shell layer keeps them there in files and the environment.
#pragma once

#ifdef _WIN32

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryHive { CurrentUser, ClassesRoot };

struct RegistryValue {
    std::u16string name;
    std::vector<std::uint8_t> bytes;  // the raw data, whatever its registry type
};

// Every value of one key, read at once. Nothing when the key is missing or cannot be
// read; the last error then says why.
std::optional<std::vector<RegistryValue>> ReadRegistryKey(RegistryHive hive,
                                                          std::u16string_view keyPath);

// The language identifier of the user's interface language.
std::uint16_t GetUserInterfaceLanguage();

// The user's desktop folder as the shell knows it; nothing when it has none.
std::optional<std::u16string> GetDesktopFolder();

}  // namespace platform

#endif
