#include "conversion/ConverterError.h"

#include <vector>

namespace conversion {

namespace {

// The source name that the converter's failures carry; users quote it to support.
constexpr char kConverterSource[] = "VermutaDlg";
// The log has always shown a report in a buffer of 1000 characters, its end included.
constexpr std::size_t kLoggedReportLength = 999;

}  // namespace

std::u16string LoggedErrorText(const basics::Failure& failure) {
    std::u16string report = failure.Report();
    if (report.size() > kLoggedReportLength) {
        report.resize(kLoggedReportLength);
    }
    return report;
}

void RaiseErrorAt(int line, unsigned number, int cause, const std::u16string* argument1,
                  const std::u16string* argument2) {
    std::vector<std::u16string> paths;
    for (const std::u16string* argument : {argument1, argument2}) {
        if (argument != nullptr) {
            paths.push_back(*argument);
        }
    }
    throw basics::Failure(number, std::move(paths), {kConverterSource, line}).CausedBy(cause);
}

}  // namespace conversion
