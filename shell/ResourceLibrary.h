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

// Makes `library` the source of every message text and dialog text (null: no texts at all),
// and `fallback` (the English library, or null) the source of the windows' texts that
// `library` lacks.
void InstallMessageLibrary(std::shared_ptr<const ResourceLibrary> library,
                           std::shared_ptr<const ResourceLibrary> fallback = nullptr);

// The text of control `control` of dialog `templateId` (the key "111.132") in the
// installed library, else in its fallback; nothing when neither has it.
std::optional<std::u16string> FindDialogText(unsigned templateId, unsigned control);
// A message that only a window shows: the installed source's text, else the fallback's.
// The log lines of a run never fall back: they come from the run's own library.
std::optional<std::u16string> FindWindowMessage(unsigned number);
// The same text; a text in neither raises the missing-text error (basics::MissingTextError).
std::u16string LoadWindowMessage(unsigned number);

}  // namespace shell
