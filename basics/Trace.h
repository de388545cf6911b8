// Developer traces: to the standard error stream while QUORVEL_TRACE is set; otherwise
// they cost nothing visible.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "basics/FormatString.h"

namespace basics {

void TraceMessageV(std::u16string_view format, std::span<const FormatArg> args);
template <typename... Args>
void TraceMessage(std::u16string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    TraceMessageV(format, list);
}

}  // namespace basics
