// The settings that the programs read: the language of the user interface and
// whether the program runs under Wine. Nothing here writes a setting, and nothing
// here reports a failure: a setting that cannot be read falls back to its default.
#pragma once

#include <cstdint>
#include <string_view>

#include "shell/RegistryStore.h"

namespace shell {

inline constexpr char16_t kSettingsKey[] = u"Software\\Varnholt Project\\Quorvel";
inline constexpr char16_t kLangIdValue[] = u"LangId";
inline constexpr char16_t kWineKey[] = u"CLSID\\{3D9E5C21-7A4B-4F08-B6D2-91C4E07A5F3B}";
inline constexpr char16_t kWineVersionValue[] = u"WineVersion";
// The most bytes of "WineVersion" that are read; a longer value cannot be read.
inline constexpr std::uint32_t kWineVersionCapacity = 200;

class SettingsReader {
  public:
    SettingsReader() = default;
    virtual ~SettingsReader() = default;

    // The language identifier: the user's default language, with the raw bytes of the
    // "LangId" setting (at most 2) copied over it low byte first. Read on the first
    // call and kept until MarkPending.
    virtual std::uint16_t GetLangId();

    // Reads one value into `buffer` and returns its size in bytes; with a null buffer
    // only returns the size. Returns 0 when the key or value is missing, when the
    // value is larger than `bufferSize` (the buffer is then untouched) and for a value
    // of 0 bytes.
    virtual std::uint32_t QueryValue(std::uint8_t* buffer, std::uint32_t bufferSize,
                                     RegistryRoot root, std::u16string_view keyPath,
                                     std::u16string_view valueName);

    // Makes the next GetLangId read the setting afresh.
    void MarkPending() { pending_ = 1; }

    // Whether the last GetLangId found a "LangId" setting of ours, so that the user chose
    // the language rather than the locale; Quorvel's own under Wine counts as the locale's.
    bool LangIdFromSetting() const { return fromSetting_; }

  private:
    std::int32_t pending_ = 1;
    std::uint16_t language_ = 0;
    bool fromSetting_ = false;
    bool keyFromWinePrefix_ = false;  // of the key the last QueryValue read
};

// 1 when the program runs under Wine, 0 otherwise: 1 when the key kWineKey of the
// classes root holds a "WineVersion" of at most 200 bytes whose UTF-16 text is not
// exactly "0". Asked once per process; later calls return the first answer.
int IsRunningOnWine();

// Forgets the kept Wine answer so that a test can ask again.
void ResetWineAnswerForTesting();

}  // namespace shell
