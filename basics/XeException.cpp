#include "basics/XeException.h"

#include <algorithm>
#include <exception>
#include <optional>

#include "basics/MessageText.h"
#include "platform/environment.h"
#include "platform/native_text.h"

namespace basics {

namespace {

// The separator between the parts of an error text: a line break and an indent.
constexpr std::u16string_view kPartSeparator = u"\r\n  ";

// Copies `text`, cut to capacity - 1 code units, and a terminating zero. A buffer without
// room for the zero gets nothing.
bool CopyCut(std::u16string_view text, char16_t* buffer, std::uint32_t capacity,
             std::uint32_t* helpContext) {
    if (buffer == nullptr || capacity == 0) {
        return false;
    }
    const std::size_t n = std::min<std::size_t>(capacity - 1, text.size());
    std::copy_n(text.data(), n, buffer);
    buffer[n] = u'\0';
    if (helpContext != nullptr) {
        *helpContext = 0;
    }
    return true;
}

}  // namespace

bool CException::GetErrorMessage(char16_t*, std::uint32_t, std::uint32_t*) const {
    return false;
}

bool CXeMiscException::GetErrorMessage(char16_t* buffer, std::uint32_t capacity,
                                       std::uint32_t* helpContext) const {
    return CopyCut(message_, buffer, capacity, helpContext);
}

std::u16string CFileException::GetErrorText() const {
    // The text must be there even when the language library lacks message 260: the
    // file error is how a failed replay reaches the user.
    const std::optional<std::u16string> format = FindMessageText(msg::kFileError);
    if (!format) {
        return fileName_;
    }
    return FormatString(*format, fileName_);
}

bool CFileException::GetErrorMessage(char16_t* buffer, std::uint32_t capacity,
                                     std::uint32_t* helpContext) const {
    try {
        return CopyCut(GetErrorText(), buffer, capacity, helpContext);
    } catch (const std::exception&) {
        // Out of memory: the caller gets no text rather than an exception from its report.
        return false;
    }
}

void RaiseErrorV(unsigned number, std::span<const FormatArg> args) {
    const std::u16string format = LoadMessageText(number);
    throw CXeMiscException(static_cast<int>(number), FormatStringV(format, args));
}

void RaiseErrorText(int number, const std::u16string* part1, const std::u16string* part2,
                    const std::u16string* part3, const std::u16string* part4) {
    // Every part that is given counts, an empty one too: it still gets its own line.
    std::u16string message;
    bool first = true;
    for (const std::u16string* part : {part1, part2, part3, part4}) {
        if (part == nullptr) {
            continue;
        }
        if (!first) {
            message += kPartSeparator;
        }
        message += *part;
        first = false;
    }
    throw CXeMiscException(number, std::move(message));
}

std::u16string FormatMessageTextV(unsigned number, std::span<const FormatArg> args) {
    return FormatStringV(LoadMessageText(number), args);
}

void TraceMessageV(std::u16string_view format, std::span<const FormatArg> args) {
    if (!platform::GetEnvironmentVariable(u"QUORVEL_TRACE")) {
        return;
    }
    platform::WriteStandardError(platform::ToUtf8(FormatStringV(format, args)));
}

}  // namespace basics
