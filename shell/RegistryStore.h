// Where the settings files live, and a key of them opened for reading.
//
// Each registry root is one file in the registry-export format (see RegistryFile.h):
// HKEY_CURRENT_USER.reg and HKEY_CLASSES_ROOT.reg in the folder that the environment
// variable QUORVEL_REGISTRY_DIR names, else in $XDG_CONFIG_HOME/Varnholt Project,
// else in $HOME/.config/Varnholt Project. On Windows the settings are the system's
// registry, unless the variable names a folder of such files. The settings are read
// afresh at every open: nothing is cached and nothing is ever written.
//
// Quorvel itself runs under Wine on Linux and keeps its settings in the Wine prefix's
// registry. Where our own current-user file does not exist, the current user's keys are
// read from the prefix's user.reg (see WineRegistryFile.h) instead. A folder named by
// QUORVEL_REGISTRY_DIR stands for the whole store, as it does on Windows: with it, the
// prefix is never read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shell/RegistryFile.h"

namespace shell {

enum class RegistryRoot { CurrentUser, ClassesRoot };

inline constexpr char16_t kRegistryFolderVariable[] = u"QUORVEL_REGISTRY_DIR";
inline constexpr char16_t kRegistryVendorFolder[] = u"Varnholt Project";
inline constexpr char16_t kWinePrefixVariable[] = u"WINEPREFIX";

// "HKEY_CURRENT_USER" or "HKEY_CLASSES_ROOT".
std::u16string_view RegistryRootName(RegistryRoot root);
// The folder of the settings files; empty when the environment names none (on Windows,
// when QUORVEL_REGISTRY_DIR is not set).
std::u16string RegistryFolder();
// The file of one root; empty when there is no folder.
std::u16string RegistryFilePath(RegistryRoot root);
// The Wine prefix's file of the current user's keys: $WINEPREFIX/user.reg, or
// $HOME/.wine/user.reg while WINEPREFIX is unset or empty. Empty where no prefix is read:
// on Windows, while QUORVEL_REGISTRY_DIR is set, for a WINEPREFIX that is not absolute
// (Wine refuses one), and without WINEPREFIX and HOME.
std::u16string WineUserRegistryPath();

// The values of one key as they were when it was opened.
class RegistryKey {
  public:
    // Nothing when the root's file (or, on Windows, the registry; for the current user
    // without a file of ours, the Wine prefix's file) is missing, unreadable or
    // malformed, or lacks the key.
    static std::optional<RegistryKey> Open(RegistryRoot root, std::u16string_view keyPath);

    // Reads a value as the registry does. With null `data` only `size` is set to the
    // value's size. Otherwise `size` is the capacity of `data`: a smaller capacity than
    // the value fails with `data` untouched and `size` set to what is needed; on
    // success the bytes are copied and `size` is their count. False for a missing value.
    bool QueryValue(std::u16string_view valueName, std::uint8_t* data, std::uint32_t& size) const;
    // Whether the key is Quorvel's own under Wine rather than one of our settings.
    bool FromWinePrefix() const { return fromWinePrefix_; }

  private:
    RegistryKey(RegistryValues values, bool fromWinePrefix)
        : values_(std::move(values)), fromWinePrefix_(fromWinePrefix) {}

    RegistryValues values_;
    bool fromWinePrefix_ = false;
};

}  // namespace shell
