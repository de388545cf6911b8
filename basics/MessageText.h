// The numbered message texts of the running program. The errors and the runs read them
// here; where they come from (the language library that start-up loads) is the
// shell's business, which installs the source.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "basics/FormatString.h"

namespace basics {

// Where the texts come from.
class MessageSource {
  public:
    virtual ~MessageSource() = default;
    // The text of `number`, or nothing when the source lacks it.
    virtual std::optional<std::u16string> FindMessage(unsigned number) const = 0;
};

// Makes `source` the source of every message text (null: no texts at all).
void InstallMessageSource(std::shared_ptr<const MessageSource> source);

// The text of `number`; throws MissingTextError when the source lacks it.
std::u16string LoadMessageText(unsigned number);

// The text of `number`, or nothing when the source lacks it.
std::optional<std::u16string> FindMessageText(unsigned number);

// The text of `number` filled in with `args`; throws MissingTextError when the source lacks it.
std::u16string FormatMessageTextV(unsigned number, std::span<const FormatArg> args);
template <typename... Args>
std::u16string FormatMessageText(unsigned number, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatMessageTextV(number, list);
}

}  // namespace basics
