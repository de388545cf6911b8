/*
 * Converts between UTF-16 strings and UTF-8 byte strings in two ways. For native names, each byte
 * that is not valid UTF-8 travels through a lone surrogate in U+DC80..U+DCFF and back unchanged.
 * For display and text files, invalid input becomes U+FFFD. DecodeUtf8 and WalkUtf16 decode,
 * AppendUtf8 and AppendUtf16 encode, and the public functions differ only in what they do with a
 * bad byte or an unpaired surrogate.
 */
#include "platform/native_text.h"

#include <cstdint>

namespace platform {
namespace {

// A byte b is escaped as U+DC00 + b; every ASCII byte decodes, so only 0x80..0xFF are ever
// escaped, e.g. 0xFF becomes U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00;

// Expects a code point up to U+10FFFF; U+20AC becomes the three bytes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// U+1F600 becomes the pair D83D DE00: after subtracting 0x10000, 0xF600 splits into high bits 0x3D
// and low bits 0x200.
void AppendUtf16(std::u16string& out, char32_t c) {
    if (c < 0x10000) {
        out += static_cast<char16_t>(c);
    } else {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
}

// Decodes one UTF-8 sequence at `at`; returns its length, or 0 when it is not valid.
std::size_t DecodeUtf8(std::string_view in, std::size_t at, char32_t& c) {
    const auto b0 = static_cast<std::uint8_t>(in[at]);
    std::size_t length = 0;
    char32_t min = 0;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        length = 2, c = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        length = 3, c = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        length = 4, c = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > in.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto b = static_cast<std::uint8_t>(in[at + i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    const bool surrogate = c >= 0xD800 && c <= 0xDFFF;
    // The minimum rejects overlong forms, e.g. C0 80 decodes to 0, which is below 0x80; encoded
    // surrogates are refused too, so such bytes get escaped one by one instead.
    return (c < min || c > 0x10FFFF || surrogate) ? 0 : length;
}

// Walks UTF-16 code points; `lone` receives each unpaired surrogate.
template <typename Point, typename Lone>
bool WalkUtf16(std::u16string_view text, Point point, Lone lone) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t u = text[i];
        // A high surrogate pairs only with a low one right after it; a high one at the end or
        // before anything else is lone.
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            point(0x10000 + ((char32_t(u) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (u >= 0xD800 && u <= 0xDFFF) {
            if (!lone(u)) {
                return false;
            }
        } else {
            point(u);
        }
    }
    return true;
}

}  // namespace

bool ToNative(std::u16string_view text, std::string& native) {
    native.clear();
    native.reserve(text.size());
    bool hasNul = false;
    const bool converted = WalkUtf16(
        text,
        [&](char32_t c) {
            // Native names reach the system as C strings, where a NUL would cut the name short, so
            // a text with one is refused; on any failure `native` keeps the partial output.
            hasNul = hasNul || c == 0;
            AppendUtf8(native, c);
        },
        [&](char16_t lone) {
            if (lone < kEscapeBase + 0x80 || lone > kEscapeBase + 0xFF) {
                return false;
            }
            // Only the escape range turns back into its raw byte, giving back exactly the name
            // FromNative read.
            native += static_cast<char>(lone - kEscapeBase);
            return true;
        });
    return converted && !hasNul;
}

std::u16string FromNative(std::string_view native) {
    std::u16string text;
    text.reserve(native.size());
    for (std::size_t at = 0; at < native.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(native, at, c);
        if (length == 0) {
            text += static_cast<char16_t>(kEscapeBase + static_cast<std::uint8_t>(native[at]));
            ++at;
        } else {
            AppendUtf16(text, c);
            at += length;
        }
    }
    return text;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    WalkUtf16(
        text, [&](char32_t c) { AppendUtf8(out, c); },
        [&](char16_t) {
            AppendUtf8(out, 0xFFFD);
            return true;
        });
    return out;
}

bool FromUtf8(std::string_view utf8, std::u16string& text) {
    text.clear();
    text.reserve(utf8.size());
    bool valid = true;
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(utf8, at, c);
        if (length == 0) {
            // Each bad byte gives its own U+FFFD and decoding resumes at the next byte: E2 82 41
            // yields U+FFFD, U+FFFD, 'A'.
            valid = false;
            AppendUtf16(text, 0xFFFD);
            ++at;
        } else {
            AppendUtf16(text, c);
            at += length;
        }
    }
    return valid;
}

}  // namespace platform
