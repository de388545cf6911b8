// A format from a language library, any UTF-16 units, with the kinds of arguments the
// programs pass; a conversion without its argument must be copied, never read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "basics/FormatString.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::u16string format;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        format.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    }
    basics::FormatString(format);
    basics::FormatString(format, u"path");
    basics::FormatString(format, "File32", 108);
    basics::FormatString(format, -5, 7u, u"text", "eight", std::int64_t{-1}, ~std::uint64_t{0});
    return 0;
}
