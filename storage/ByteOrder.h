// Integers in byte buffers, least significant byte first, as every file of a project and
// every setting stores them.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace storage {

// The value of the sizeof(T) bytes at `bytes`.
template <std::integral T>
constexpr T LoadLittleEndian(const std::uint8_t* bytes) {
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<std::make_unsigned_t<T>>((value << 8) | bytes[i]);
    }
    return static_cast<T>(value);
}

// Writes `value` into the sizeof(T) bytes at `bytes`.
template <std::integral T>
constexpr void StoreLittleEndian(std::uint8_t* bytes, T value) {
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<std::uint8_t>(bits & 0xFF);
        bits = static_cast<std::make_unsigned_t<T>>(bits >> 8);
    }
}

// Appends the sizeof(T) bytes of `value` to `bytes`.
template <std::integral T>
void AppendLittleEndian(std::vector<std::uint8_t>& bytes, T value) {
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    StoreLittleEndian(bytes.data() + at, value);
}

}  // namespace storage
