// Index keys both ways, key file paths, and the bytes of a key file.
#include "recovery/IndexKey.h"

#include <algorithm>

#include "platform/environment.h"
#include "storage/ByteOrder.h"
#include "storage/UtilFile.h"

namespace recovery {

using storage::LoadLittleEndian;
using storage::StoreLittleEndian;

using storage::JoinPath;
using storage::kIndex5Suffix;
using storage::kKeySuffix;
using storage::kNativeSeparator;
using storage::OwnerFolderOf;

namespace {

// The suffix's length is counted once, at compile time; IndexKeyOf cuts this many code units off
// the end without looking at them.
constexpr std::size_t kIndexSuffixLength = std::char_traits<char16_t>::length(kIndex5Suffix);

}  // namespace

std::u16string IndexKeyOf(std::u16string_view relativePath) {
    // A path no longer than the suffix keeps nothing, so its key is the lone trailing '$'.
    // Example: "/sub/deep/7.vhpi" has 16 units, less 5 for ".vhpi", keeps "/sub/deep/7".
    const std::size_t keep =
        relativePath.size() > kIndexSuffixLength ? relativePath.size() - kIndexSuffixLength : 0;
    std::u16string key(relativePath.substr(0, keep));
    std::replace(key.begin(), key.end(), kNativeSeparator, kKeySeparator);
    // Every key gets this trailing '$', and IndexFilePathOf drops exactly one, so the two stay
    // inverse for names without '$'.
    key.push_back(kKeySeparator);
    return key;
}

std::u16string IndexKeyOf(std::u16string_view prefix, std::u16string_view fileName) {
    // With an empty prefix this gives "/" + fileName, the same form as a relative path of a file
    // directly in P.
    std::u16string relative(prefix);
    relative.push_back(kNativeSeparator);
    relative.append(fileName);
    return IndexKeyOf(relative);
}

std::u16string IndexFilePathOf(std::u16string_view project, std::u16string_view key) {
    // Example: "$sub$7$" loses its last '$', becomes "/sub/7" and gives P + "/sub/7.vhpi"; no
    // separator is added after P because the key begins with one.
    if (!key.empty() && key.back() == kKeySeparator) {
        key.remove_suffix(1);
    }
    std::u16string relative(key);
    std::replace(relative.begin(), relative.end(), kKeySeparator, kNativeSeparator);
    std::u16string path(project);
    path.append(relative);
    path.append(kIndex5Suffix);
    return path;
}

std::u16string KeyFilePathOf(std::u16string_view project, std::u16string_view key) {
    std::u16string name(key);
    name.append(kKeySuffix);
    // The key file goes in the folder OwnerFolderOf gives for the project, under the key plus
    // kKeySuffix.
    return JoinPath(OwnerFolderOf(project), name);
}

std::optional<Guid> NewRandomGuid() {
    std::array<std::uint8_t, 16> random{};
    // There is no fallback source: a failed read gives no GUID at all.
    if (!platform::GetRandomBytes(random.data(), random.size())) {
        return std::nullopt;
    }
    Guid guid;
    // The first 8 random bytes fill Data1 to Data3 in the same little-endian layout that
    // EncodeKeyFile writes back.
    guid.data1 = LoadLittleEndian<std::uint32_t>(&random[0]);
    guid.data2 = LoadLittleEndian<std::uint16_t>(&random[4]);
    guid.data3 = LoadLittleEndian<std::uint16_t>(&random[6]);
    std::copy(random.begin() + 8, random.end(), guid.data4.begin());
    // Version 4 (random) in the top nibble of Data3, variant 10 in the top bits of Data4[0].
    guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFFu) | 0x4000u);
    guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3Fu) | 0x80u);
    return guid;
}

KeyFileBytes EncodeKeyFile(const Guid& guid, std::uint32_t nextNumber) {
    // Zero-initialised, so every byte not stored below is 0.
    KeyFileBytes bytes{};
    StoreLittleEndian(&bytes[0], guid.data1);
    StoreLittleEndian(&bytes[4], guid.data2);
    StoreLittleEndian(&bytes[6], guid.data3);
    std::copy(guid.data4.begin(), guid.data4.end(), bytes.begin() + 8);
    // Bytes 16 to 19 hold a 32-bit 0, and bytes 20 to 23 the next number.
    StoreLittleEndian(&bytes[16], std::uint32_t{0});
    StoreLittleEndian(&bytes[20], nextNumber);
    return bytes;
}

}  // namespace recovery
