// The one error type: its report, the internal failure, the file it names for an error
// box, the error of a missing text; and the developer trace.
#include "basics/Failure.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "basics/MessageText.h"
#include "basics/Trace.h"
#include "support/env_guard.h"
#include "support/error_capture.h"
#include "support/message_fixture.h"

using namespace basics;

namespace {

TEST(Failure, ReportJoinsSiteTextAndPathsOnLinesOfTheirOwn) {
    const ScopedTestMessages texts({{251, u"Could not use %s:"}, {253, u"Not a project:"}});
    struct Case {
        const char* name;
        Failure failure;
        std::u16string_view report;
    };
    const std::vector<Case> cases = {
        {"site, text as it stands, two paths",
         Failure(251, {u"/p/4.vhod", u"/p/4.vhtb"}, {"VermutaDlg", 591}),
         u"Error:VermutaDlg(591)\r\n  Could not use %s:\r\n  /p/4.vhod\r\n  /p/4.vhtb"},
        {"without a site", Failure(253, {u"/p"}), u"Not a project:\r\n  /p"},
        {"without paths", Failure(253, {}, {"VermutaDlg", 534}),
         u"Error:VermutaDlg(534)\r\n  Not a project:"},
        {"an empty path keeps its line", Failure(253, {u"", u"/b"}),
         u"Not a project:\r\n  \r\n  /b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure.Report(), c.report);
        EXPECT_FALSE(c.failure.IsInternal());
        EXPECT_TRUE(c.failure.FileName().empty());
    }
}

TEST(Failure, InternalFailureFillsMessage256WithItsSite) {
    const ScopedTestMessages texts({{256, u"Internal error in %hs at line %d."}});
    const Failure internal = Caught([] { RaiseInternalError({"UtilFile", 128}); });
    EXPECT_TRUE(internal.IsInternal());
    EXPECT_EQ(internal.Message(), 256u);
    EXPECT_EQ(internal.Report(), u"Internal error in UtilFile at line 128.");
    EXPECT_EQ(Failure::Internal({"DbFileDialog", 448}).Report(),
              u"Internal error in DbFileDialog at line 448.");
}

TEST(Failure, NamesTheFileOfItsErrorBox) {
    Failure failure(253, {u"/p/a.old"});
    failure.NamingFile(u"/p/a");
    EXPECT_EQ(failure.FileName(), u"/p/a");
    EXPECT_EQ(failure.Paths(), (std::vector<std::u16string>{u"/p/a.old"}));
}

TEST(Failure, ReportWithoutItsTextRaisesTheMissingTextError) {
    {
        const ScopedTestMessages texts({{1, u"6.4"}});
        EXPECT_TRUE(ThrowsMissingText([] { (void)Failure(251, {u"/p"}).Report(); }));
        EXPECT_TRUE(ThrowsMissingText([] { (void)Failure::Internal({"UtilFile", 128}).Report(); }));
    }
    EXPECT_TRUE(ThrowsMissingText([] { (void)Failure(251).Report(); }));
}

TEST(FormatMessageText, FormatsTheTextOfTheNumber) {
    const ScopedTestMessages texts({{305, u"%s is converted already."}});
    EXPECT_EQ(FormatMessageText(305, u"/n/p.mdpj"), u"/n/p.mdpj is converted already.");
    EXPECT_TRUE(ThrowsMissingText([] { FormatMessageText(306); }));
}

TEST(TraceMessage, WritesToStandardErrorOnlyWhileTheVariableIsSet) {
    struct Case {
        const char* name;
        std::optional<std::string> value;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"unset", std::nullopt, ""},
        {"set", "1", "OnCommand 300 480\n"},
        {"set to empty", "", "OnCommand 300 480\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard environment;
        if (c.value) {
            environment.Set("QUORVEL_TRACE", *c.value);
        } else {
            environment.Unset("QUORVEL_TRACE");
        }
        testing::internal::CaptureStderr();
        TraceMessage(u"OnCommand %x %x\n", 0x300, 1152);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.expected);
    }
}

TEST(TraceMessage, WritesTheTextAsUtf8) {
    EnvGuard environment;
    environment.Set("QUORVEL_TRACE", "1");
    testing::internal::CaptureStderr();
    TraceMessage(u"%s in %hs\n", u"Grüße", "Müll");
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Gr\xC3\xBC\xC3\x9F"
              "e in M\xC3\xBCll\n");
}

}  // namespace
