#include "basics/Failure.h"

#include "basics/Cause.h"
#include "basics/FormatString.h"
#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"

namespace basics {

namespace {

// The separator between the parts of a report: a line break and an indent.
constexpr std::u16string_view kPartSeparator = u"\r\n  ";

}  // namespace

Failure::Failure(unsigned message, std::vector<std::u16string> paths, ErrorSite site)
    : message_(message), paths_(std::move(paths)), site_(site) {}

Failure Failure::Internal(ErrorSite site) {
    return Failure(msg::kInternalError, {}, site);
}

bool Failure::IsInternal() const {
    return message_ == msg::kInternalError;
}

Failure& Failure::CausedBy(int error) {
    // Damaged data and a folder that is no project are found by the run itself; the call
    // it made last (a lookup that found nothing) is not their cause.
    const bool foundByTheRun =
        message_ == msg::kDamaged || message_ == msg::kNotProject || IsInternal();
    cause_ = foundByTheRun ? 0 : error;
    return *this;
}

Failure& Failure::NamingFile(std::u16string fileName) {
    fileName_ = std::move(fileName);
    return *this;
}

std::u16string Failure::Report() const {
    if (IsInternal()) {
        return FormatMessageText(message_, site_.source ? site_.source : "", site_.line);
    }
    std::u16string report;
    if (site_.source != nullptr) {
        report = FormatString(u"Error:%hs(%d)", site_.source, site_.line);
        report += kPartSeparator;
    }
    // The text is shown as the library has it: the paths follow on lines of their own.
    report += LoadMessageText(message_);
    for (const std::u16string& path : paths_) {
        report += kPartSeparator;
        report += path;
    }
    if (cause_ != 0) {
        report += kPartSeparator;
        report += CauseText(cause_);
    }
    return report;
}

void RaiseInternalError(ErrorSite site) {
    throw Failure::Internal(site);
}

}  // namespace basics
