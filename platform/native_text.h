// Conversion between the system's UTF-16 text and the operating system's UTF-8 bytes.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// UTF-16 to the bytes of a native name. Fails for a NUL character and for an unpaired
// surrogate, except U+DC80..U+DCFF, which stand for the bytes 0x80..0xFF of a name on
// disk that is not UTF-8 (see FromNative), so that every listed name can be reopened.
bool ToNative(std::u16string_view text, std::string& native);

// Native bytes to UTF-16; each byte that is not part of valid UTF-8 becomes U+DC00 + byte.
std::u16string FromNative(std::string_view native);

// UTF-16 to UTF-8 for display: unpaired surrogates become U+FFFD.
std::string ToUtf8(std::u16string_view text);

// UTF-8 to UTF-16 for text files and display; invalid bytes become U+FFFD.
// Returns false when the input held invalid bytes.
bool FromUtf8(std::string_view utf8, std::u16string& text);

}  // namespace platform
