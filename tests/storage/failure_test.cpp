// The one error type: its report, the internal failure, the file it names for an error
// box, the error of a missing text; and the developer trace.
#include "basics/Failure.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "basics/Cause.h"
#include "basics/FormatString.h"
#include "basics/MessageText.h"
#include "basics/Trace.h"
#include "support/env_guard.h"
#include "support/error_capture.h"
#include "support/message_fixture.h"

using namespace basics;

namespace {

TEST(Failure, ReportJoinsSiteTextAndPathsOnLinesOfTheirOwn) {
    // Message 251 keeps its %s in the report, so the stored text is shown as it stands and is not
    // formatted with the paths.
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
    // The report puts "Error:" and the site with its line in parentheses first when a site is
    // given, then the message text, then each path indented by two spaces, each part on its own
    // CRLF-separated line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.failure.Report(), c.report);
        // None of these failures is internal, and none names a file until NamingFile is called.
        EXPECT_FALSE(c.failure.IsInternal());
        EXPECT_TRUE(c.failure.FileName().empty());
    }
}

// The raised-and-caught error and Failure::Internal both fill message 256, putting the site name
// in %hs and its line in %d.
TEST(Failure, InternalFailureFillsMessage256WithItsSite) {
    const ScopedTestMessages texts({{256, u"Internal error in %hs at line %d."}});
    // Caught runs the lambda and returns the Failure it throws, so RaiseInternalError is checked
    // through the same object a handler receives.
    const Failure internal = Caught([] { RaiseInternalError({"UtilFile", 128}); });
    EXPECT_TRUE(internal.IsInternal());
    EXPECT_EQ(internal.Message(), 256u);
    EXPECT_EQ(internal.Report(), u"Internal error in UtilFile at line 128.");
    EXPECT_EQ(Failure::Internal({"DbFileDialog", 448}).Report(),
              u"Internal error in DbFileDialog at line 448.");
}

// NamingFile sets only the file the error box names; the paths given to the constructor stay as
// they were.
TEST(Failure, NamesTheFileOfItsErrorBox) {
    Failure failure(253, {u"/p/a.old"});
    failure.NamingFile(u"/p/a");
    EXPECT_EQ(failure.FileName(), u"/p/a");
    EXPECT_EQ(failure.Paths(), (std::vector<std::u16string>{u"/p/a.old"}));
}

// Each error number the systems give for a cause a user can act on has its own plain line;
// any other is told by its number.
TEST(Cause, EachErrorNumberHasItsPlainLine) {
    // Messages 270 to 280 each name one group of causes, and 281 takes any other number through
    // its %d.
    const ScopedTestMessages texts({{270, u"no space"},
                                    {271, u"read-only disk"},
                                    {272, u"permission"},
                                    {273, u"held"},
                                    {274, u"too long"},
                                    {275, u"i/o"},
                                    {276, u"vanished"},
                                    {277, u"exists"},
                                    {278, u"folder in place"},
                                    {279, u"file in place"},
                                    {280, u"link"},
                                    {281, u"error %d"}});
    struct Case {
        int error;
        std::u16string text;
    };
    // Several numbers share a line: ENOSPC and EFBIG both give no space, EACCES and EPERM give
    // permission, and EBUSY, EWOULDBLOCK and ETXTBSY give held; EINVAL and ENOTEMPTY fall back to
    // 281.
    const std::vector<Case> cases = {
        {ENOSPC, u"no space"},
        {EFBIG, u"no space"},
        {EROFS, u"read-only disk"},
        {EACCES, u"permission"},
        {EPERM, u"permission"},
        {EBUSY, u"held"},
        {EWOULDBLOCK, u"held"},
        {ETXTBSY, u"held"},
        {ENAMETOOLONG, u"too long"},
        {EIO, u"i/o"},
        {ENOENT, u"vanished"},
        {EEXIST, u"exists"},
        {EISDIR, u"folder in place"},
        {ENOTDIR, u"file in place"},
        {ELOOP, u"link"},
        {EINVAL, FormatString(u"error %d", EINVAL)},
        {ENOTEMPTY, FormatString(u"error %d", ENOTEMPTY)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(CauseText(c.error), c.text);
    }
#ifdef EDQUOT
    // EDQUOT is checked only where the platform defines it.
    EXPECT_EQ(CauseText(EDQUOT), u"no space");
#endif
    // Zero stands for no error: its text is empty and it has no message number.
    EXPECT_EQ(CauseText(0), u"");
    EXPECT_EQ(CauseMessage(0), std::nullopt);
}

TEST(Failure, CarriesTheCauseOfAFailedCallButNotOfWhatTheRunFoundItself) {
    const ScopedTestMessages texts({{250, u"Damaged:"},
                                    {251, u"Cannot access:"},
                                    {253, u"Not a project:"},
                                    {256, u"Internal %hs %d"},
                                    {270, u"Cause: full."}});
    // CausedBy adds the cause's text as one more indented line after the paths.
    EXPECT_EQ(Failure(251, {u"/p"}).CausedBy(ENOSPC).Report(),
              u"Cannot access:\r\n  /p\r\n  Cause: full.");
    EXPECT_EQ(Failure(251, {u"/p"}).CausedBy(ENOSPC).Cause(), ENOSPC);
    // A cause of zero adds no line.
    EXPECT_EQ(Failure(251, {u"/p"}).CausedBy(0).Report(), u"Cannot access:\r\n  /p");
    // A lookup that found nothing is not why a project is damaged or no project.
    EXPECT_EQ(Failure(250, {u"/p"}).CausedBy(ENOENT).Cause(), 0);
    // Message 253 drops ENOENT from its report just as 250 drops it from its cause.
    EXPECT_EQ(Failure(253, {u"/p"}).CausedBy(ENOENT).Report(), u"Not a project:\r\n  /p");
    // An internal failure ignores its cause and reports only its formatted 256 text.
    EXPECT_EQ(Failure::Internal({"X", 1}).CausedBy(EIO).Report(), u"Internal X 1");
}

// Report needs the text of its own number: while only message 1 is loaded, 251 and 256 are
// missing, and outside the scope 251 is not found either.
TEST(Failure, ReportWithoutItsTextRaisesTheMissingTextError) {
    {
        const ScopedTestMessages texts({{1, u"6.4"}});
        EXPECT_TRUE(ThrowsMissingText([] { (void)Failure(251, {u"/p"}).Report(); }));
        EXPECT_TRUE(ThrowsMissingText([] { (void)Failure::Internal({"UtilFile", 128}).Report(); }));
    }
    EXPECT_TRUE(ThrowsMissingText([] { (void)Failure(251).Report(); }));
}

// The stored text of the number is formatted with the given arguments; a number with no text, such
// as 306 here, raises the missing-text error.
TEST(FormatMessageText, FormatsTheTextOfTheNumber) {
    const ScopedTestMessages texts({{305, u"%s is converted already."}});
    EXPECT_EQ(FormatMessageText(305, u"/n/p.mdpj"), u"/n/p.mdpj is converted already.");
    EXPECT_TRUE(ThrowsMissingText([] { FormatMessageText(306); }));
}

// The trace appears whenever QUORVEL_TRACE is defined, even as an empty string, and %x gives 0x300
// as 300 and 1152 as 480, lowercase and without a prefix.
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
        // A fresh EnvGuard for each case keeps one case's setting from reaching the next.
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

// %s takes UTF-16 text and %hs a narrow string, and both reach standard error as the UTF-8 bytes
// the test expects.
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
