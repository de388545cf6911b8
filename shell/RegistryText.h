// The pieces of text that both registry file formats share: lines, blanks, hexadecimal
// numbers, byte lists that continue over lines, and texts as the registry stores them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/RegistryFile.h"

namespace shell::registry_text {

bool IsBlank(char c);
std::string_view Trim(std::string_view text);
// The value of a hexadecimal digit; -1 for any other character.
int HexDigit(char c);
// `text` as a whole: 1 to `maxDigits` hexadecimal digits.
std::optional<std::uint32_t> ParseHex(std::string_view text, std::size_t maxDigits);
// Lines without their terminator; both LF and CR LF end a line.
std::vector<std::string_view> SplitLines(std::string_view text);
// UTF-8 that was checked before, as UTF-16.
std::u16string FromCheckedUtf8(std::string_view utf8);
// A text as the registry keeps it: UTF-16LE with its terminating zero character.
void AppendStoredText(RegistryBytes& bytes, std::u16string_view text);

// Comma-separated bytes of one or two hexadecimal digits, from `first` on. While the list
// ends with '\' it continues on the next of `lines`, and `index` moves to that line. False
// with `problem` set when the list is malformed.
bool ParseByteList(std::string_view first, const std::vector<std::string_view>& lines,
                   std::size_t& index, RegistryBytes& bytes, std::string& problem);

// The kinds of value data that both formats write alike: "dword:" and the byte lists
// "hex:" and "hex(N):" (whose type N no reader examines), continuing as ParseByteList
// does. False with `problem` set for data of another kind or malformed data.
bool ParseNumericData(std::string_view data, const std::vector<std::string_view>& lines,
                      std::size_t& index, RegistryBytes& bytes, std::string& problem);

}  // namespace shell::registry_text
