// The numbered message texts of the running program. Storage's errors and the runs read
// them here; where they come from (the language library that start-up loads) is the
// shell's business, which installs the source.
#pragma once

#include <memory>
#include <optional>
#include <string>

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

// The text of `number`; throws XeMissingTextError when the source lacks it.
std::u16string LoadMessageText(unsigned number);

// The text of `number`, or nothing when the source lacks it.
std::optional<std::u16string> FindMessageText(unsigned number);

}  // namespace basics
