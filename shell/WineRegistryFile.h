// A registry file of a Wine prefix (user.reg holds the current user's keys), in the
// format Wine writes (UTF-8, in practice ASCII):
//
//   WINE REGISTRY Version 2                          (first line, required)
//   ;; All keys relative to \\User\\S-1-5-21-0-0-0-1000   (a comment)
//   #arch=win64                                      (an option: ignored)
//   [Software\\Varnholt Project\\Quorvel] 1700000000  (key path; a time may follow)
//   #time=1da2b3c4d5e6f70
//   "LangId"=hex:07,04                               (raw bytes; hex(N): names a type)
//   "Big"=hex(3):01,02,\                             (a trailing '\' continues the list)
//     03,04
//   "Number"=dword:00000407                          (4 bytes, little-endian)
//   "Text"="C:\\Quorvel \"new\" \x00e4"              (UTF-16LE and a zero character)
//   "Path"=str(2):"%USERPROFILE%\\Notes"             (a text with a type of its own)
//   @="default value"
//
// Key paths, value names and texts escape with a backslash: \a \b \e \f \n \r \t \v are
// control characters, \x with 1 to 4 hexadecimal digits and \ with 1 to 3 octal digits
// a UTF-16 unit, and a backslash before any other character (\\ \" \[ \]) stands for
// that character. Lookups are those of RegistryFile, and so is the rule that a file
// breaking any of these rules is malformed as a whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/RegistryFile.h"

namespace shell {

// Parses the text of a Wine registry file; nothing when it is malformed (then `problem`
// names the line).
std::optional<RegistryFile> ParseWineRegistry(std::string_view text, std::string* problem);
// Reads and parses one; nothing when it cannot be read or is malformed.
std::optional<RegistryFile> LoadWineRegistry(const std::u16string& path, std::string* problem);

}  // namespace shell
