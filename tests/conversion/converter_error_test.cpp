#include "conversion/ConverterError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/error_capture.h"
#include "support/message_fixture.h"

using namespace basics;
using namespace conversion;

namespace {

TEST(RaiseErrorAt, NamesTheConverterLineThenTheUnformattedTextThenThePaths) {
    // A '%' in the text must survive: the text is shown as it stands.
    const ScopedTestMessages texts({{251, u"Could not use 100% of:"}, {253, u"Not a project:"}});
    const std::u16string table = u"/p/4.vhtb", backup = u"/p/4.vhod";
    struct Case {
        int line;
        unsigned number;
        const std::u16string* first;
        const std::u16string* second;
        std::u16string_view expected;
    };
    const std::vector<Case> cases = {
        {596, 251, &table, nullptr,
         u"Error:VermutaDlg(596)\r\n  Could not use 100% of:\r\n  /p/4.vhtb"},
        {591, 251, &backup, &table,
         u"Error:VermutaDlg(591)\r\n  Could not use 100% of:\r\n  /p/4.vhod\r\n  /p/4.vhtb"},
        {534, 253, nullptr, nullptr, u"Error:VermutaDlg(534)\r\n  Not a project:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const Failure error = Caught([&] { RaiseErrorAt(c.line, c.number, c.first, c.second); });
        EXPECT_EQ(error.Message(), c.number);
        EXPECT_EQ(error.Report(), c.expected);
    }
    // The report needs the message's text.
    const Failure untold = Caught([&] { RaiseErrorAt(1, 258, &table); });
    EXPECT_TRUE(ThrowsMissingText([&] { untold.Report(); }));
}

}  // namespace
