// Writes to the system's registry, for the tests of the settings that Windows keeps
// there. The programs only ever read the registry.
#pragma once

#ifdef _WIN32

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/user_profile.h"

namespace platform::testing {

// Registry types of a value's data.
inline constexpr std::uint32_t kRegistryText = 1;    // REG_SZ
inline constexpr std::uint32_t kRegistryBinary = 3;  // REG_BINARY
inline constexpr std::uint32_t kRegistryDword = 4;   // REG_DWORD

// Creates the key where needed and sets one value; false on failure.
bool WriteRegistryValue(RegistryHive hive, std::u16string_view keyPath,
                        std::u16string_view valueName, std::uint32_t type,
                        const std::vector<std::uint8_t>& data);
// Removes a key with everything below it; true also when there was none.
bool DeleteRegistryTree(RegistryHive hive, std::u16string_view keyPath);

}  // namespace platform::testing

#endif
