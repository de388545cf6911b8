// The settings of one registry root, kept as a text file in the registry-export format
// (UTF-8):
//
//   Windows Registry Editor Version 5.00        (optional, first line only)
//   ; a comment
//   [Software\Varnholt Project\Quorvel]         (key path, relative to the root)
//   "LangId"=hex:11,04                          (raw bytes; hex(N): names a type)
//   "Big"=hex(3):01,02,\                        (a trailing '\' continues the list)
//     03,04
//   "Number"=dword:00000411                     (4 bytes, little-endian)
//   "Text"="a \"quoted\" \\ text"               (UTF-16LE bytes and a zero character)
//   @="default value"
//
// Key paths and value names compare without regard to ASCII case, as the registry's
// do. A key exists when it or one of its subkeys has a section. A section may appear
// more than once; a later value of the same name replaces an earlier one.
//
// A file that breaks any of these rules is malformed as a whole: the store treats it
// as missing, so that a damaged file never yields a half-read or wrong setting.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

using RegistryBytes = std::vector<std::uint8_t>;
// Values of one key by their ASCII-lowercased names.
using RegistryValues = std::map<std::u16string, RegistryBytes, std::less<>>;

class RegistryFile {
  public:
    // Files above this size are refused; the settings files hold a few lines.
    static constexpr std::uint32_t kMaxFileSize = 16u << 20;

    // Parses export text; nothing when it is malformed (then `problem` names the line).
    static std::optional<RegistryFile> Parse(std::string_view text, std::string* problem);
    // Reads and parses a file; nothing when it cannot be read or is malformed.
    static std::optional<RegistryFile> Load(const std::u16string& path, std::string* problem);

    // The values of a key; null when the key does not exist.
    const RegistryValues* FindKey(std::u16string_view keyPath) const;
    // The raw bytes of a value; null when the key or the value does not exist.
    const RegistryBytes* FindValue(std::u16string_view keyPath,
                                   std::u16string_view valueName) const;

    // Key paths and value names as they are compared.
    static std::u16string FoldCase(std::u16string_view text);

  private:
    friend class RegistryFileParser;
    friend class WineRegistryParser;

    // The values of a key, made with its parents where missing; null when the path has
    // an empty key name.
    RegistryValues* MakeKey(std::u16string_view keyPath);

    std::map<std::u16string, RegistryValues, std::less<>> keys_;
};

}  // namespace shell
