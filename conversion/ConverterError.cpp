#include "conversion/ConverterError.h"

#include <array>
#include <string_view>

#include "basics/FormatString.h"
#include "basics/MessageText.h"
#include "basics/XeException.h"

namespace conversion {

using basics::FormatString;
using basics::LoadMessageText;
using basics::RaiseErrorText;

namespace {

// The source name that the converter's errors carry; users quote it to support.
constexpr std::u16string_view kConverterSource = u"VermutaDlg";

}  // namespace

std::u16string LoggedErrorText(const basics::CException& error) {
    std::array<char16_t, 1000> buffer{};
    if (!error.GetErrorMessage(buffer.data(), buffer.size())) {
        return {};
    }
    return buffer.data();
}

void RaiseErrorAt(int line, unsigned number, const std::u16string* argument1,
                  const std::u16string* argument2) {
    const std::u16string location = FormatString(u"Error:%s(%d)", kConverterSource, line);
    // The text is shown as it stands: the paths follow it on lines of their own.
    const std::u16string text = LoadMessageText(number);
    RaiseErrorText(static_cast<int>(number), &location, &text, argument1, argument2);
}

}  // namespace conversion
