// printf-style formatting into UTF-16 text: %s takes UTF-16 text, %hs 8-bit text,
// %d %i %u %x %X %c %% with the flags '-', '+', ' ', '#', '0', a width and a precision
// (either may be '*'). The result has no length limit. A conversion whose argument is
// missing or of the wrong kind is copied to the result as it stands, so a damaged
// format from a language library shows itself instead of reading a wrong argument.
#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace basics {

class FormatArg {
  public:
    enum class Kind { Text16, Text8, Signed, Unsigned };

    FormatArg(std::u16string_view text) : kind_(Kind::Text16), text16_(text) {}
    FormatArg(const std::u16string& text) : kind_(Kind::Text16), text16_(text) {}
    FormatArg(const char16_t* text) : kind_(Kind::Text16), text16_(text ? text : u"") {}
    FormatArg(std::string_view text) : kind_(Kind::Text8), text8_(text) {}
    FormatArg(const std::string& text) : kind_(Kind::Text8), text8_(text) {}
    FormatArg(const char* text) : kind_(Kind::Text8), text8_(text ? text : "") {}
    template <std::integral T>
    FormatArg(T value)
        : kind_(std::is_signed_v<T> ? Kind::Signed : Kind::Unsigned),
          signed_(static_cast<std::int64_t>(value)),
          unsigned_(static_cast<std::uint64_t>(value)) {}

    Kind kind() const { return kind_; }
    std::u16string_view text16() const { return text16_; }
    std::string_view text8() const { return text8_; }
    std::int64_t asSigned() const { return signed_; }
    std::uint64_t asUnsigned() const { return unsigned_; }

  private:
    Kind kind_;
    std::u16string_view text16_;
    std::string_view text8_;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
};

std::u16string FormatStringV(std::u16string_view format, std::span<const FormatArg> args);

template <typename... Args>
std::u16string FormatString(std::u16string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatStringV(format, list);
}

}  // namespace basics
