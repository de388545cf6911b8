// printf-style formatting into UTF-16 text.
//
// Rules beyond the C conventions, chosen so that a damaged format (from a language library
// or a typo) can never read a wrong argument or run away:
// - A conversion is used only when every argument it needs is there and of its kind:
//   %s %ls %ws take UTF-16 text, %hs 8-bit (UTF-8) text, %d %i %u %x %X %c an integer,
//   and a '*' width or precision an integer before the value. Otherwise the conversion's
//   characters are copied to the result as they stand and no argument is taken.
// - Conversions we do not know (%f, %p, %n ...), a directive cut off by the end of the format,
//   and a lone trailing '%' are copied as they stand too.
// - A width or precision above kMaxField makes the conversion unknown in the same way.
// - %d and %i show the argument's own value; the length modifiers (hh h l ll I32 I64) only
//   decide how a negative value is shown by %u %x %X: in two's complement at that width
//   (32 bits without a modifier, as for a C int), or at 64 bits when it does not fit.
// - %c takes a code point (up to U+10FFFF), %hc a byte (ASCII, else U+FFFD); another value
//   leaves the conversion as it stands.
// - A precision on text counts UTF-16 code units and never splits a surrogate pair; the
//   '0' flag pads numbers only, text is padded with blanks.
#include "basics/FormatString.h"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "platform/native_text.h"

namespace basics {

namespace {

// Widths and precisions beyond this are treated as a damaged format, not as a request
// for megabytes of padding.
constexpr std::size_t kMaxField = 1u << 20;

// Counts the result's length, or appends to it once the length is known.
class Writer {
  public:
    explicit Writer(std::u16string* out) : out_(out) {}

    void Put(std::u16string_view text) {
        count_ += text.size();
        if (out_ != nullptr) {
            out_->append(text);
        }
    }
    void Repeat(char16_t unit, std::size_t times) {
        count_ += times;
        if (out_ != nullptr) {
            out_->append(times, unit);
        }
    }
    std::size_t Count() const { return count_; }

  private:
    std::u16string* out_;
    std::size_t count_ = 0;
};

enum class Length { None, Char, Short, Long, LongLong, Int32, Int64, Wide };

struct Directive {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alternate = false;
    bool zero = false;
    bool starWidth = false;
    bool starPrecision = false;
    std::size_t width = 0;
    std::optional<std::size_t> precision;
    Length length = Length::None;
    char16_t conversion = 0;
};

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Reads the decimal digits at `at`; false when their number exceeds kMaxField.
bool ReadNumber(std::u16string_view format, std::size_t& at, std::size_t& value) {
    value = 0;
    bool fits = true;
    for (; at < format.size() && IsDigit(format[at]); ++at) {
        if (fits) {
            value = value * 10 + static_cast<std::size_t>(format[at] - u'0');
            fits = value <= kMaxField;
        }
    }
    return fits;
}

Length ReadLength(std::u16string_view format, std::size_t& at) {
    const std::u16string_view rest = format.substr(at);
    struct Modifier {
        std::u16string_view text;
        Length length;
    };
    // Longer spellings first, so that "hh" is not read as "h".
    static constexpr Modifier kModifiers[] = {
        {u"hh", Length::Char}, {u"h", Length::Short},   {u"ll", Length::LongLong},
        {u"l", Length::Long},  {u"I64", Length::Int64}, {u"I32", Length::Int32},
        {u"w", Length::Wide},
    };
    for (const Modifier& modifier : kModifiers) {
        if (rest.starts_with(modifier.text)) {
            at += modifier.text.size();
            return modifier.length;
        }
    }
    return Length::None;
}

bool IsInteger(const FormatArg& arg) {
    return arg.kind() == FormatArg::Kind::Signed || arg.kind() == FormatArg::Kind::Unsigned;
}

bool IsTextConversion(char16_t c) {
    return c == u's' || c == u'c';
}

bool IsIntegerConversion(char16_t c) {
    return c == u'd' || c == u'i' || c == u'u' || c == u'x' || c == u'X';
}

bool LengthFits(const Directive& directive) {
    if (IsTextConversion(directive.conversion)) {
        return directive.length == Length::None || directive.length == Length::Short ||
               directive.length == Length::Long || directive.length == Length::Wide;
    }
    return directive.length != Length::Wide;
}

// Parses the directive that follows a '%' from `at`; `end` becomes the position after it.
// False when the characters up to `end` are no conversion we know.
bool ParseDirective(std::u16string_view format, std::size_t at, Directive& directive,
                    std::size_t& end) {
    for (; at < format.size(); ++at) {
        const char16_t c = format[at];
        if (c == u'-') {
            directive.left = true;
        } else if (c == u'+') {
            directive.plus = true;
        } else if (c == u' ') {
            directive.space = true;
        } else if (c == u'#') {
            directive.alternate = true;
        } else if (c == u'0') {
            directive.zero = true;
        } else {
            break;
        }
    }
    bool fits = true;
    if (at < format.size() && format[at] == u'*') {
        directive.starWidth = true;
        ++at;
    } else {
        fits = ReadNumber(format, at, directive.width) && fits;
    }
    if (at < format.size() && format[at] == u'.') {
        ++at;
        if (at < format.size() && format[at] == u'*') {
            directive.starPrecision = true;
            ++at;
        } else {
            std::size_t precision = 0;
            fits = ReadNumber(format, at, precision) && fits;
            directive.precision = precision;
        }
    }
    directive.length = ReadLength(format, at);
    if (at >= format.size()) {
        end = at;
        return false;
    }
    directive.conversion = format[at];
    end = at + 1;
    return fits &&
           (IsTextConversion(directive.conversion) || IsIntegerConversion(directive.conversion)) &&
           LengthFits(directive);
}

bool ValueFits(const Directive& directive, const FormatArg& arg) {
    if (directive.conversion == u's') {
        const bool narrow = directive.length == Length::Short;
        return arg.kind() == (narrow ? FormatArg::Kind::Text8 : FormatArg::Kind::Text16);
    }
    return IsInteger(arg);
}

// Applies a '*' argument to the width: a negative width means left alignment.
bool TakeStarWidth(const FormatArg& arg, Directive& directive) {
    std::uint64_t magnitude = 0;
    if (arg.kind() == FormatArg::Kind::Signed && arg.asSigned() < 0) {
        directive.left = true;
        magnitude = 0 - static_cast<std::uint64_t>(arg.asSigned());
    } else {
        magnitude = arg.asUnsigned();
    }
    if (magnitude > kMaxField) {
        return false;
    }
    directive.width = static_cast<std::size_t>(magnitude);
    return true;
}

// Applies a '*' argument to the precision: a negative precision counts as none.
bool TakeStarPrecision(const FormatArg& arg, Directive& directive) {
    if (arg.kind() == FormatArg::Kind::Signed && arg.asSigned() < 0) {
        directive.precision.reset();
        return true;
    }
    if (arg.asUnsigned() > kMaxField) {
        return false;
    }
    directive.precision = static_cast<std::size_t>(arg.asUnsigned());
    return true;
}

void PutPadded(Writer& writer, const Directive& directive, std::u16string_view body) {
    const std::size_t padding = directive.width > body.size() ? directive.width - body.size() : 0;
    if (!directive.left) {
        writer.Repeat(u' ', padding);
    }
    writer.Put(body);
    if (directive.left) {
        writer.Repeat(u' ', padding);
    }
}

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLowSurrogate(char16_t c) {
    return c >= 0xDC00 && c <= 0xDFFF;
}

void PutText(Writer& writer, const Directive& directive, std::u16string_view text) {
    if (directive.precision && *directive.precision < text.size()) {
        std::size_t keep = *directive.precision;
        if (keep > 0 && IsHighSurrogate(text[keep - 1]) && IsLowSurrogate(text[keep])) {
            --keep;
        }
        text = text.substr(0, keep);
    }
    PutPadded(writer, directive, text);
}

// The character of %c (a code point) or %hc (a byte); false when the value is none.
bool CharacterOf(const Directive& directive, const FormatArg& arg, std::u16string& out) {
    const bool negative = arg.kind() == FormatArg::Kind::Signed && arg.asSigned() < 0;
    if (directive.length == Length::Short) {
        // A plain char may be signed: -128..-1 are the bytes 0x80..0xFF.
        const bool fits = negative ? arg.asSigned() >= -128 : arg.asUnsigned() <= 255;
        if (!fits) {
            return false;
        }
        const auto byte = static_cast<std::uint8_t>(arg.asUnsigned() & 0xFF);
        // A byte of 0x80 or more is only a piece of a UTF-8 character.
        out.assign(1, byte < 0x80 ? static_cast<char16_t>(byte) : u'\xFFFD');
        return true;
    }
    if (negative) {
        return false;
    }
    const std::uint64_t point = arg.asUnsigned();
    if (point < 0x10000) {
        out.assign(1, static_cast<char16_t>(point));
    } else if (point <= 0x10FFFF) {
        const auto offset = static_cast<char32_t>(point - 0x10000);
        out = {static_cast<char16_t>(0xD800 + (offset >> 10)),
               static_cast<char16_t>(0xDC00 + (offset & 0x3FF))};
    } else {
        return false;
    }
    return true;
}

unsigned BitsOf(Length length) {
    switch (length) {
        case Length::Char:
            return 8;
        case Length::Short:
            return 16;
        case Length::LongLong:
        case Length::Int64:
            return 64;
        default:
            return 32;
    }
}

void PutInteger(Writer& writer, const Directive& directive, const FormatArg& arg) {
    const bool isSigned = arg.kind() == FormatArg::Kind::Signed;
    const bool negativeValue = isSigned && arg.asSigned() < 0;
    const bool decimalSigned = directive.conversion == u'd' || directive.conversion == u'i';
    bool negative = false;
    std::uint64_t magnitude = arg.asUnsigned();
    if (negativeValue && decimalSigned) {
        negative = true;
        magnitude = 0 - static_cast<std::uint64_t>(arg.asSigned());
    } else if (negativeValue) {
        unsigned bits = BitsOf(directive.length);
        if (bits < 64 && arg.asSigned() < -(std::int64_t{1} << (bits - 1))) {
            bits = 64;
        }
        magnitude = bits == 64 ? arg.asUnsigned() : arg.asUnsigned() & ((1ull << bits) - 1);
    }

    const bool hex = directive.conversion == u'x' || directive.conversion == u'X';
    const char* digitSet = directive.conversion == u'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const unsigned base = hex ? 16 : 10;
    char16_t reversed[24];
    std::size_t digitCount = 0;
    for (std::uint64_t rest = magnitude; rest != 0; rest /= base) {
        reversed[digitCount++] = static_cast<char16_t>(digitSet[rest % base]);
    }
    const std::size_t minimum = directive.precision.value_or(1);

    std::u16string prefix;
    if (negative) {
        prefix = u"-";
    } else if (decimalSigned && directive.plus) {
        prefix = u"+";
    } else if (decimalSigned && directive.space) {
        prefix = u" ";
    }
    if (hex && directive.alternate && magnitude != 0) {
        prefix += directive.conversion == u'X' ? u"0X" : u"0x";
    }
    std::size_t zeros = minimum > digitCount ? minimum - digitCount : 0;
    const std::size_t body = prefix.size() + zeros + digitCount;
    std::size_t padding = directive.width > body ? directive.width - body : 0;
    if (directive.zero && !directive.left && !directive.precision) {
        zeros += padding;
        padding = 0;
    }

    if (!directive.left) {
        writer.Repeat(u' ', padding);
    }
    writer.Put(prefix);
    writer.Repeat(u'0', zeros);
    for (std::size_t i = digitCount; i > 0; --i) {
        writer.Put(std::u16string_view(&reversed[i - 1], 1));
    }
    if (directive.left) {
        writer.Repeat(u' ', padding);
    }
}

// Writes one conversion; false when its value cannot be shown (then nothing is written).
bool PutConversion(Writer& writer, const Directive& directive, const FormatArg& value) {
    if (directive.conversion == u's') {
        if (value.kind() == FormatArg::Kind::Text8) {
            std::u16string converted;
            platform::FromUtf8(value.text8(), converted);
            PutText(writer, directive, converted);
        } else {
            PutText(writer, directive, value.text16());
        }
        return true;
    }
    if (directive.conversion == u'c') {
        std::u16string character;
        if (!CharacterOf(directive, value, character)) {
            return false;
        }
        PutPadded(writer, directive, character);
        return true;
    }
    PutInteger(writer, directive, value);
    return true;
}

// Formats the whole text into `writer`, the same way for measuring and for producing.
void Produce(std::u16string_view format, std::span<const FormatArg> args, Writer& writer) {
    std::size_t next = 0;  // the next argument to take
    std::size_t at = 0;
    while (at < format.size()) {
        const std::size_t percent = format.find(u'%', at);
        if (percent == std::u16string_view::npos) {
            writer.Put(format.substr(at));
            return;
        }
        writer.Put(format.substr(at, percent - at));
        if (percent + 1 < format.size() && format[percent + 1] == u'%') {
            writer.Put(u"%");
            at = percent + 2;
            continue;
        }

        Directive directive;
        std::size_t end = percent + 1;
        bool done = ParseDirective(format, percent + 1, directive, end);
        std::size_t taken = next;
        auto take = [&]() -> const FormatArg* {
            return taken < args.size() ? &args[taken++] : nullptr;
        };
        if (done && directive.starWidth) {
            const FormatArg* width = take();
            done = width != nullptr && IsInteger(*width) && TakeStarWidth(*width, directive);
        }
        if (done && directive.starPrecision) {
            const FormatArg* precision = take();
            done = precision != nullptr && IsInteger(*precision) &&
                   TakeStarPrecision(*precision, directive);
        }
        const FormatArg* value = done ? take() : nullptr;
        done = value != nullptr && ValueFits(directive, *value) &&
               PutConversion(writer, directive, *value);
        if (done) {
            next = taken;
        } else {
            writer.Put(format.substr(percent, end - percent));
        }
        at = end;
    }
}

}  // namespace

std::u16string FormatStringV(std::u16string_view format, std::span<const FormatArg> args) {
    Writer measure(nullptr);
    Produce(format, args, measure);
    std::u16string result;
    result.reserve(measure.Count());
    Writer produce(&result);
    Produce(format, args, produce);
    return result;
}

}  // namespace basics
