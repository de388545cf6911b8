// The one error type of the system, and the error of a text the language library lacks.
//
// A step that cannot go on throws Failure, by value: the message whose text tells the user
// why, the paths concerned, and, where its report must say so, the site that raised it.
// Expected outcomes (a missing file, a folder that cannot be written) are results, not
// failures. How the runs throw, catch and log failures is told in Run.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace basics {

// Where a failure was raised: the source name and the line that its report names. Users
// quote them to support, so they never change.
struct ErrorSite {
    const char* source = nullptr;
    int line = 0;
};

class Failure {
  public:
    explicit Failure(unsigned message, std::vector<std::u16string> paths = {}, ErrorSite site = {});
    // Message 256, "Internal error in <source> at line <line>.": a step used wrongly, or a
    // path that cannot be formed.
    static Failure Internal(ErrorSite site);

    unsigned Message() const { return message_; }
    const std::vector<std::u16string>& Paths() const { return paths_; }
    const ErrorSite& Site() const { return site_; }
    bool IsInternal() const;

    // The error number (errno) of the operating-system call that failed, or 0 when the run
    // itself found the fault (damaged data, a folder that is no project: CausedBy keeps
    // no cause for those). Its line is told after the message (Cause.h).
    int Cause() const { return cause_; }
    Failure& CausedBy(int error);

    // The file that an error box names for this failure (the journal replay's), or empty.
    const std::u16string& FileName() const { return fileName_; }
    Failure& NamingFile(std::u16string fileName);

    // The failure as one text, its parts joined by a line break and two blanks: the site as
    // "Error:<source>(<line>)" when there is one, the message's text as the library has it,
    // each path, then the line of its cause when it has one. An internal failure's text is message
    // 256 filled in with its site. Throws MissingTextError when the library lacks the message.
    std::u16string Report() const;

  private:
    unsigned message_;
    std::vector<std::u16string> paths_;
    ErrorSite site_;
    int cause_ = 0;
    std::u16string fileName_;
};

// Raises the internal failure of `site`.
[[noreturn]] void RaiseInternalError(ErrorSite site);

// A text that the language library lacks. No library can say so, so its text is fixed.
class MissingTextError {
  public:
    static constexpr char16_t kText[] = u"Error:LoadString:Cannot Load Resource String";
    std::u16string_view Text() const { return kText; }
};

}  // namespace basics
