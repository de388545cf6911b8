// The parts of the process environment that are the same on every system.
#include "platform/environment.h"

namespace platform {

std::optional<std::u16string> GetNonEmptyEnvironmentVariable(std::u16string_view name) {
    std::optional<std::u16string> value = GetEnvironmentVariable(name);
    if (value && value->empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace platform
