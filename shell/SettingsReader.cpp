#include "shell/SettingsReader.h"

#include <array>

#include "shell/UserLanguage.h"
#include "storage/ByteOrder.h"

namespace shell {

using storage::LoadLittleEndian;
using storage::StoreLittleEndian;

namespace {

enum WineAnswer : int { WineUnknown = -1, WineNo = 0, WineYes = 1 };

// Process-wide, without a lock: only the user-interface thread asks.
int wineAnswer = WineUnknown;

// Whether the UTF-16LE text of `size` bytes, up to its first zero character, is exactly
// "0". An odd last byte counts as a character whose high byte is zero, as it would in
// a zeroed buffer.
bool IsTextZero(const std::uint8_t* bytes, std::uint32_t size) {
    std::u16string text;
    for (std::uint32_t i = 0; i < size; i += 2) {
        const std::uint8_t pair[2] = {bytes[i], i + 1 < size ? bytes[i + 1] : std::uint8_t{0}};
        const auto unit = static_cast<char16_t>(LoadLittleEndian<std::uint16_t>(pair));
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return text == u"0";
}

}  // namespace

std::uint16_t SettingsReader::GetLangId() {
    if (pending_ != 0) {
        language_ = GetUserDefaultLangId();
        // The setting's bytes replace the language's bytes in little-endian order; a
        // value of 1 byte replaces only the low byte, a failed read nothing.
        std::array<std::uint8_t, 2> bytes{};
        StoreLittleEndian(bytes.data(), language_);
        fromSetting_ = QueryValue(bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                  RegistryRoot::CurrentUser, kSettingsKey, kLangIdValue) != 0;
        // Quorvel's own language under Wine is a wish, not our setting: one that has no
        // library of ours gives way to English, as the locale's does.
        fromSetting_ = fromSetting_ && !keyFromWinePrefix_;
        language_ = LoadLittleEndian<std::uint16_t>(bytes.data());
        pending_ = 0;
    }
    return language_;
}

std::uint32_t SettingsReader::QueryValue(std::uint8_t* buffer, std::uint32_t bufferSize,
                                         RegistryRoot root, std::u16string_view keyPath,
                                         std::u16string_view valueName) {
    const std::optional<RegistryKey> key = RegistryKey::Open(root, keyPath);
    keyFromWinePrefix_ = key && key->FromWinePrefix();
    if (!key) {
        return 0;
    }
    std::uint32_t size = 0;
    if (!key->QueryValue(valueName, nullptr, size)) {
        return 0;
    }
    if (buffer == nullptr) {
        return size;
    }
    if (bufferSize < size) {
        return 0;
    }
    if (!key->QueryValue(valueName, buffer, size)) {
        return 0;
    }
    return size;
}

int IsRunningOnWine() {
    if (wineAnswer != WineUnknown) {
        return wineAnswer;
    }
    wineAnswer = WineNo;
    const std::optional<RegistryKey> key = RegistryKey::Open(RegistryRoot::ClassesRoot, kWineKey);
    if (!key) {
        return wineAnswer;
    }
    std::array<std::uint8_t, kWineVersionCapacity> version{};
    std::uint32_t size = kWineVersionCapacity;
    if (key->QueryValue(kWineVersionValue, version.data(), size) &&
        !IsTextZero(version.data(), size)) {
        wineAnswer = WineYes;
    }
    return wineAnswer;
}

void ResetWineAnswerForTesting() {
    wineAnswer = WineUnknown;
}

}  // namespace shell
