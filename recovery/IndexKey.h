// Index keys and key files of a project. Every index file below the project folder P
// has a key file P/.own/<index key>.k of 24 bytes; the index key is the index file's
// path relative to P with '$' for each separator, so it can be a file name itself.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "storage/OwnerLock.h"
#include "storage/ProjectLayout.h"

namespace recovery {

inline constexpr char16_t kKeySeparator = u'$';

// The index key of an index file from its path relative to P, which begins with the
// separator: "/sub/deep/7.vhpi" gives "$sub$deep$7$". The suffix is dropped by its
// length, whatever its case.
std::u16string IndexKeyOf(std::u16string_view relativePath);
// The index key of index file `fileName` in the folder P + prefix, where prefix is
// empty or the separator followed by the relative path of that folder.
std::u16string IndexKeyOf(std::u16string_view prefix, std::u16string_view fileName);
// The way back: P + the key without one trailing '$', each '$' a separator, + ".vhpi".
// A '$' that stood in a name does not survive this, so such a key leads elsewhere.
std::u16string IndexFilePathOf(std::u16string_view project, std::u16string_view key);
// P/.own/<key>.k.
std::u16string KeyFilePathOf(std::u16string_view project, std::u16string_view key);

// A GUID as the main application keeps it in memory.
struct Guid {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::array<std::uint8_t, 8> data4{};
    bool operator==(const Guid&) const = default;
};

// A new random GUID (version 4, variant 10); nothing when the random source fails.
std::optional<Guid> NewRandomGuid();

// The key file: the GUID in its in-memory layout (Data1, Data2, Data3 little-endian,
// then Data4), a 32-bit 0 and the next number, both little-endian.
inline constexpr std::size_t kKeyFileSize = 24;
using KeyFileBytes = std::array<std::uint8_t, kKeyFileSize>;
KeyFileBytes EncodeKeyFile(const Guid& guid, std::uint32_t nextNumber);

}  // namespace recovery
