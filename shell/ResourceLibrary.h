// A language library: the numbered texts of one program in one language, read from a
// UTF-8 text file of "key<TAB>text" lines (keys are message numbers, or
// "template.control" for dialog texts; \\ \t \n \r are escapes; lines that begin
// with '#' and blank lines are skipped).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

class ResourceLibrary {
  public:
    // Reads and parses the file; nothing when it cannot be read or a line is malformed
    // (then `problem` names the file and, for a malformed line, the line).
    static std::optional<ResourceLibrary> Load(const std::u16string& path, std::string* problem);
    // Parses library text; nothing when a line is malformed.
    static std::optional<ResourceLibrary> Parse(std::string_view text, std::string* problem);

    std::optional<std::u16string> Find(std::string_view key) const;
    std::optional<std::u16string> FindMessage(unsigned number) const;

  private:
    std::map<std::string, std::u16string, std::less<>> texts_;
};
