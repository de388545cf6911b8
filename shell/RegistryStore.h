// Where the settings files live, and a key of them opened for reading.
//
// Each registry root is one file in the registry-export format (see RegistryFile.h):
// HKEY_CURRENT_USER.reg and HKEY_CLASSES_ROOT.reg in the folder that the environment
// variable QUORVEL_REGISTRY_DIR names, else in $XDG_CONFIG_HOME/Varnholt Project,
// else in $HOME/.config/Varnholt Project. On Windows the settings are the system's
// registry, unless the variable names a folder of such files. The settings are read
// afresh at every open: nothing is cached and nothing is ever written.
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

// "HKEY_CURRENT_USER" or "HKEY_CLASSES_ROOT".
std::u16string_view RegistryRootName(RegistryRoot root);
// The folder of the settings files; empty when the environment names none (on Windows,
// when QUORVEL_REGISTRY_DIR is not set).
std::u16string RegistryFolder();
// The file of one root; empty when there is no folder.
std::u16string RegistryFilePath(RegistryRoot root);

// The values of one key as they were when it was opened.
class RegistryKey {
  public:
    // Nothing when the root's file (or, on Windows, the registry) is missing, unreadable
    // or malformed, or lacks the key.
    static std::optional<RegistryKey> Open(RegistryRoot root, std::u16string_view keyPath);

    // Reads a value as the registry does. With null `data` only `size` is set to the
    // value's size. Otherwise `size` is the capacity of `data`: a smaller capacity than
    // the value fails with `data` untouched and `size` set to what is needed; on
    // success the bytes are copied and `size` is their count. False for a missing value.
    bool QueryValue(std::u16string_view valueName, std::uint8_t* data, std::uint32_t& size) const;

  private:
    explicit RegistryKey(RegistryValues values) : values_(std::move(values)) {}

    RegistryValues values_;
};

}  // namespace shell
