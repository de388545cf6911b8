/*
 * Formats developer traces and writes them as UTF-8 to standard error.
 */
#include "basics/Trace.h"

#include "platform/environment.h"
#include "platform/native_text.h"

namespace basics {

void TraceMessageV(std::u16string_view format, std::span<const FormatArg> args) {
    // The check comes before formatting, so while the variable is unset nothing is formatted.
    if (!platform::GetEnvironmentVariable(u"QUORVEL_TRACE")) {
        return;
    }
    platform::WriteStandardError(platform::ToUtf8(FormatStringV(format, args)));
}

}  // namespace basics
