/*
 * Low-level text helpers for both registry file parsers: line splitting, trimming of blanks,
 * bounded hexadecimal parsing, and conversion of value data to bytes. ParseNumericData dispatches
 * on the data prefix to ParseByteList, which joins continuation lines by advancing the caller's
 * line index.
 */
#include "shell/RegistryText.h"

#include "platform/native_text.h"
#include "storage/ByteOrder.h"

namespace shell::registry_text {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Only spaces and tabs count as blanks; other whitespace such as a CR stays.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::optional<std::uint32_t> ParseHex(std::string_view text, std::size_t maxDigits) {
    // Capping the digits bounds the result: eight digits are 32 bits, so the shifts cannot
    // overflow. Example: 411 gives 0x411.
    if (text.empty() || text.size() > maxDigits) {
        return std::nullopt;
    }
    std::uint32_t value = 0;
    for (const char c : text) {
        const int digit = HexDigit(c);
        if (digit < 0) {
            return std::nullopt;
        }
        value = (value << 4) | static_cast<std::uint32_t>(digit);
    }
    return value;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    // A final newline yields no empty last line, as the loop stops once the text is used up; a
    // blank line between a and b gives three lines, the middle one empty.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::u16string FromCheckedUtf8(std::string_view utf8) {
    std::u16string text;
    // The success result is ignored; callers convert only text already checked as UTF-8.
    platform::FromUtf8(utf8, text);
    return text;
}

void AppendStoredText(RegistryBytes& bytes, std::u16string_view text) {
    for (const char16_t unit : text) {
        storage::AppendLittleEndian(bytes, static_cast<std::uint16_t>(unit));
    }
    // Example: Hi becomes 48 00 69 00 00 00.
    storage::AppendLittleEndian(bytes, std::uint16_t{0});
}

bool ParseByteList(std::string_view first, const std::vector<std::string_view>& lines,
                   std::size_t& index, RegistryBytes& bytes, std::string& problem) {
    std::string list(first);
    while (!list.empty() && list.back() == '\\') {
        list.pop_back();
        if (index + 1 == lines.size()) {
            problem = "the byte list continues past the end of the file";
            return false;
        }
        ++index;
        list += Trim(lines[index]);
    }
    std::string_view rest = Trim(list);
    // An empty list gives no bytes and succeeds; an empty entry such as the middle one of 01,,02
    // fails in ParseHex.
    while (!rest.empty()) {
        const std::size_t comma = rest.find(',');
        const std::optional<std::uint32_t> byte = ParseHex(Trim(rest.substr(0, comma)), 2);
        if (!byte) {
            problem = "a byte needs one or two hexadecimal digits";
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(*byte));
        if (comma == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(comma + 1);
        if (Trim(rest).empty()) {
            problem = "a byte list ends with a comma";
            return false;
        }
    }
    return true;
}

bool ParseNumericData(std::string_view data, const std::vector<std::string_view>& lines,
                      std::size_t& index, RegistryBytes& bytes, std::string& problem) {
    if (data.starts_with("dword:")) {
        // Example: dword:00000411 appends 11 04 00 00.
        const std::optional<std::uint32_t> value = ParseHex(data.substr(6), 8);
        if (!value) {
            problem = "a dword needs 1 to 8 hexadecimal digits";
            return false;
        }
        storage::AppendLittleEndian(bytes, *value);
        return true;
    }
    if (data.starts_with("hex:")) {
        return ParseByteList(data.substr(4), lines, index, bytes, problem);
    }
    if (data.starts_with("hex(")) {
        const std::size_t close = data.find("):");
        // The type number is validated and then discarded; the bytes carry no type. Since hex(
        // holds no ')', close is at least 4.
        if (close == std::string_view::npos || !ParseHex(data.substr(4, close - 4), 8)) {
            problem = "hex(N): needs a hexadecimal type number";
            return false;
        }
        return ParseByteList(data.substr(close + 2), lines, index, bytes, problem);
    }
    problem = "unknown kind of value data";
    return false;
}

}  // namespace shell::registry_text
