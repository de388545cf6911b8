// Index keys both ways, key file paths, and the bytes of a key file.
#include "recovery/IndexKey.h"

#include <algorithm>

#include "platform/environment.h"
#include "storage/UtilFile.h"

namespace recovery {

using storage::JoinPath;
using storage::kIndex5Suffix;
using storage::kKeySuffix;
using storage::kNativeSeparator;
using storage::OwnerFolderOf;

namespace {

constexpr std::size_t kIndexSuffixLength = std::char_traits<char16_t>::length(kIndex5Suffix);

void PutLittleEndian(KeyFileBytes& bytes, std::size_t offset, std::uint32_t value,
                     std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

std::uint32_t GetLittleEndian(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) {
        value |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    }
    return value;
}

}  // namespace

std::u16string IndexKeyOf(std::u16string_view relativePath) {
    const std::size_t keep =
        relativePath.size() > kIndexSuffixLength ? relativePath.size() - kIndexSuffixLength : 0;
    std::u16string key(relativePath.substr(0, keep));
    std::replace(key.begin(), key.end(), kNativeSeparator, kKeySeparator);
    key.push_back(kKeySeparator);
    return key;
}

std::u16string IndexKeyOf(std::u16string_view prefix, std::u16string_view fileName) {
    std::u16string relative(prefix);
    relative.push_back(kNativeSeparator);
    relative.append(fileName);
    return IndexKeyOf(relative);
}

std::u16string IndexFilePathOf(std::u16string_view project, std::u16string_view key) {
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
    return JoinPath(OwnerFolderOf(project), name);
}

std::optional<Guid> NewRandomGuid() {
    std::array<std::uint8_t, 16> random{};
    if (!platform::GetRandomBytes(random.data(), random.size())) {
        return std::nullopt;
    }
    Guid guid;
    guid.data1 = GetLittleEndian(&random[0], 4);
    guid.data2 = static_cast<std::uint16_t>(GetLittleEndian(&random[4], 2));
    guid.data3 = static_cast<std::uint16_t>(GetLittleEndian(&random[6], 2));
    std::copy(random.begin() + 8, random.end(), guid.data4.begin());
    // Version 4 (random) in the top nibble of Data3, variant 10 in the top bits of Data4[0].
    guid.data3 = static_cast<std::uint16_t>((guid.data3 & 0x0FFFu) | 0x4000u);
    guid.data4[0] = static_cast<std::uint8_t>((guid.data4[0] & 0x3Fu) | 0x80u);
    return guid;
}

KeyFileBytes EncodeKeyFile(const Guid& guid, std::uint32_t nextNumber) {
    KeyFileBytes bytes{};
    PutLittleEndian(bytes, 0, guid.data1, 4);
    PutLittleEndian(bytes, 4, guid.data2, 2);
    PutLittleEndian(bytes, 6, guid.data3, 2);
    std::copy(guid.data4.begin(), guid.data4.end(), bytes.begin() + 8);
    PutLittleEndian(bytes, 16, 0, 4);
    PutLittleEndian(bytes, 20, nextNumber, 4);
    return bytes;
}

}  // namespace recovery
