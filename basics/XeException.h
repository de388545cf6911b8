// The exception family of the programs, the raise operations and the developer trace.
//
// How the layers report failure: expected outcomes (a missing file, a folder that cannot
// be written) are results. An exception means that an operation cannot go on:
// CXeMiscException carries an error number and a finished text (storage raises 256 with
// its source name and line, see ErrorSites.h); a missing language text throws
// XeMissingTextError instead. Exceptions are thrown by value and caught by reference.
#pragma once

#include <cstdint>
#include <string>

#include "basics/FormatString.h"
#include "basics/MessageNumbers.h"

namespace basics {

// Base of the exceptions that the programs report to the user.
class CException {
  public:
    virtual ~CException() = default;
    // Copies the text, cut to capacity - 1 characters, and a terminating zero into buffer.
    // The base class has no text: it writes nothing and returns false.
    virtual bool GetErrorMessage(char16_t* buffer, std::uint32_t capacity,
                                 std::uint32_t* helpContext = nullptr) const;
    // The whole text, as GetErrorMessage would give it with unlimited room.
    virtual std::u16string GetErrorText() const { return {}; }
};

// The one error type of the shared library: an error number and a finished text.
class CXeMiscException : public CException {
  public:
    CXeMiscException() = default;
    CXeMiscException(int errorNumber, std::u16string message)
        : errorNumber_(errorNumber), message_(std::move(message)) {}

    int GetErrorNumber() const { return errorNumber_; }
    const std::u16string& GetMessage() const { return message_; }
    bool GetErrorMessage(char16_t* buffer, std::uint32_t capacity,
                         std::uint32_t* helpContext = nullptr) const override;
    std::u16string GetErrorText() const override { return message_; }

  private:
    int errorNumber_ = -1;
    std::u16string message_;
};

// A failed file operation: cause, operating-system error and the file concerned.
class CFileException : public CException {
  public:
    static constexpr int kEndOfFile = 14;

    CFileException(int cause, long osError, std::u16string fileName)
        : cause_(cause), osError_(osError), fileName_(std::move(fileName)) {}

    int GetCause() const { return cause_; }
    long GetOsError() const { return osError_; }
    const std::u16string& GetFileName() const { return fileName_; }
    // The text of message msg::kFileError, formatted with the file name.
    bool GetErrorMessage(char16_t* buffer, std::uint32_t capacity,
                         std::uint32_t* helpContext = nullptr) const override;
    std::u16string GetErrorText() const override;

  private:
    int cause_;
    long osError_;
    std::u16string fileName_;
};

// A failure that has been reported already; nothing more is shown for it.
class CUserException : public CException {};

// The error of a message text that the language library lacks. It is not one of
// the reported exceptions above.
class XeMissingTextError {
  public:
    static constexpr char16_t kText[] = u"Error:LoadString:Cannot Load Resource String";
    std::u16string_view Text() const { return kText; }
};

// Raises CXeMiscException(number) whose text is message `number` formatted with args.
[[noreturn]] void RaiseErrorV(unsigned number, std::span<const FormatArg> args);
template <typename... Args>
[[noreturn]] void RaiseError(unsigned number, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    RaiseErrorV(number, list);
}

// A place that raises the internal error: the source name and line its report carries.
struct ErrorSite {
    const char* source;
    int line;
};

// Raises error 256 for the site.
[[noreturn]] inline void RaiseInternalError(ErrorSite site) {
    RaiseError(msg::kInternalError, site.source, site.line);
}

// Raises CXeMiscException(number) whose text joins the given parts with "\r\n  ".
[[noreturn]] void RaiseErrorText(int number, const std::u16string* part1,
                                 const std::u16string* part2 = nullptr,
                                 const std::u16string* part3 = nullptr,
                                 const std::u16string* part4 = nullptr);

// The text of message `number` formatted with args.
std::u16string FormatMessageTextV(unsigned number, std::span<const FormatArg> args);
template <typename... Args>
std::u16string FormatMessageText(unsigned number, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return FormatMessageTextV(number, list);
}

// Developer trace to the standard error stream, only while QUORVEL_TRACE is set.
void TraceMessageV(std::u16string_view format, std::span<const FormatArg> args);
template <typename... Args>
void TraceMessage(std::u16string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    TraceMessageV(format, list);
}

}  // namespace basics
