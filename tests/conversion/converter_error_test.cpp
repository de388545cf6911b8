/*
 * Checks how RaiseErrorAt builds the Failure it throws. The message number passed becomes the
 * failure's message. Its report starts with the converter's line, then the message text exactly as
 * it stands, then each path passed, then a cause text where one applies. Test texts for 251, 253
 * and 270 are in place while the test runs. In the case table, ENOSPC adds text 270, while ENOENT
 * beside message 253 adds nothing. A failure raised for a number with no text throws only when its
 * report is asked for.
 */
#include "conversion/ConverterError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/error_capture.h"
#include "support/message_fixture.h"

using namespace basics;
using namespace conversion;

namespace {

TEST(RaiseErrorAt, NamesTheConverterLineThenTheUnformattedTextThenThePathsThenTheCause) {
    // A '%' in the text must survive: the text is shown as it stands.
    const ScopedTestMessages texts({{251, u"Could not use 100% of:"},
                                    {253, u"Not a project:"},
                                    {270, u"Cause: the disk is full."}});
    const std::u16string table = u"/p/4.vhtb", backup = u"/p/4.vhod";
    struct Case {
        int line;
        unsigned number;
        int cause;
        // A null path is left out of the report; when both are given, first is reported before
        // second.
        const std::u16string* first;
        const std::u16string* second;
        std::u16string_view expected;
    };
    const std::vector<Case> cases = {
        {596, 251, 0, &table, nullptr,
         u"Error:VermutaDlg(596)\r\n  Could not use 100% of:\r\n  /p/4.vhtb"},
        {591, 251, 0, &backup, &table,
         u"Error:VermutaDlg(591)\r\n  Could not use 100% of:\r\n  /p/4.vhod\r\n  /p/4.vhtb"},
        {534, 253, 0, nullptr, nullptr, u"Error:VermutaDlg(534)\r\n  Not a project:"},
        {596, 251, ENOSPC, &table, nullptr,
         u"Error:VermutaDlg(596)\r\n  Could not use 100% of:\r\n  /p/4.vhtb\r\n  Cause: the "
         u"disk is full."},
        // A folder that is no project is the converter's own finding, whatever failed last.
        {534, 253, ENOENT, nullptr, nullptr, u"Error:VermutaDlg(534)\r\n  Not a project:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Caught runs the call and hands back the Failure it threw.
        const Failure error =
            Caught([&] { RaiseErrorAt(c.line, c.number, c.cause, c.first, c.second); });
        EXPECT_EQ(error.Message(), c.number);
        EXPECT_EQ(error.Report(), c.expected);
    }
    // The report needs the message's text.
    const Failure untold = Caught([&] { RaiseErrorAt(1, 258, 0, &table); });
    EXPECT_TRUE(ThrowsMissingText([&] { untold.Report(); }));
}

}  // namespace
