// A language library: the numbered texts of one program in one language, read from a
// UTF-8 text file of "key<TAB>text" lines (keys are message numbers, or
// "template.control" for dialog texts; \\ \t \n \r are escapes; lines that begin
// with '#' and blank lines are skipped).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "basics/MessageText.h"

namespace shell {

class ResourceLibrary : public basics::MessageSource {
  public:
    // Reads and parses the file; nothing when it cannot be read or a line is malformed
    // (then `problem` names the file and, for a malformed line, the line).
    static std::optional<ResourceLibrary> Load(const std::u16string& path, std::string* problem);
    // Parses library text; nothing when a line is malformed.
    static std::optional<ResourceLibrary> Parse(std::string_view text, std::string* problem);

    std::optional<std::u16string> Find(std::string_view key) const;
    std::optional<std::u16string> FindMessage(unsigned number) const override;

  private:
    std::map<std::string, std::u16string, std::less<>> texts_;
};

// Makes `library` the source of every message text and dialog text (null: no texts at all).
void InstallMessageLibrary(std::shared_ptr<const ResourceLibrary> library);

// The text of control `control` of dialog `templateId` in the installed library (the key
// "111.132"); nothing when it has none.
std::optional<std::u16string> FindDialogText(unsigned templateId, unsigned control);

}  // namespace shell
