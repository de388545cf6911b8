// A language library as a user or a translator may have written it: any bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "basics/FormatString.h"
#include "shell/ResourceLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string problem;
    const auto library = shell::ResourceLibrary::Parse(text, &problem);
    if (!library) {
        return 0;
    }
    // The texts the programs fill in, with the arguments they give.
    for (const unsigned number : {1u, 256u, 260u, 300u, 303u, 305u}) {
        if (const auto format = library->FindMessage(number)) {
            basics::FormatString(*format, "File32", 108);
            basics::FormatString(*format, u"/home/ann/Desktop/Untitled_1.mdpj");
        }
    }
    library->Find("111.132");
    return 0;
}
