/*
 * Checks the exception types and the helpers that raise and report errors. It covers an error's
 * number and text, and how GetErrorMessage copies that text into a caller's buffer, cutting it to
 * fit and adding a terminating zero. RaiseErrorText joins parts line by line. RaiseError and
 * FormatMessageText fill formats from message texts that the tests install, and throw a
 * missing-text error when a number has none. CFileException builds its text from the file-error
 * message, and TraceMessage writes to standard error only while a trace variable is set.
 */
#include "basics/XeException.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "support/env_guard.h"
#include "support/error_capture.h"
#include "support/message_fixture.h"

using namespace basics;

namespace {

// Even with no text, GetErrorMessage succeeds and writes just the terminating zero.
TEST(CXeMiscException, FreshObjectHasNumberMinusOneAndNoText) {
    const CXeMiscException fresh;
    EXPECT_EQ(fresh.GetErrorNumber(), -1);
    EXPECT_TRUE(fresh.GetMessage().empty());
    std::array<char16_t, 8> buffer;
    buffer.fill(u'#');
    EXPECT_TRUE(fresh.GetErrorMessage(buffer.data(), buffer.size()));
    EXPECT_EQ(buffer[0], u'\0');
}

// Capacity 0 fails and writes nothing. Capacity 1 writes only the zero, and capacity 4 gives
// "abc". Seven exactly fits the six characters plus the zero, so at most capacity minus one
// characters are copied.
TEST(CXeMiscException, GetErrorMessageCutsToCapacityMinusOne) {
    struct Case {
        std::uint32_t capacity;
        bool result;
        std::u16string_view written;  // ended by the zero when result is true
    };
    const std::vector<Case> cases = {
        {0, false, u""},     {1, true, u""},       {4, true, u"abc"},
        {6, true, u"abcde"}, {7, true, u"abcdef"}, {100, true, u"abcdef"},
    };
    const CXeMiscException error(7, u"abcdef");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        std::array<char16_t, 128> buffer;
        buffer.fill(u'#');
        // Preset so the test can see whether it was written: it becomes 0 on success and is left
        // alone on failure.
        std::uint32_t help = 77;
        EXPECT_EQ(error.GetErrorMessage(buffer.data(), c.capacity, &help), c.result);
        if (c.result) {
            EXPECT_EQ(std::u16string_view(buffer.data()), c.written);
            EXPECT_EQ(help, 0u);
            // Nothing is written past the terminating zero.
            EXPECT_EQ(buffer[c.written.size() + 1], u'#');
        } else {
            EXPECT_EQ(buffer[0], u'#');
            EXPECT_EQ(help, 77u);
        }
    }
    // The help context is optional.
    std::array<char16_t, 4> small;
    // Called without the help pointer; the four-unit array holds "abc" and its zero.
    EXPECT_TRUE(error.GetErrorMessage(small.data(), small.size()));
    EXPECT_EQ(std::u16string_view(small.data()), u"abc");
}

// A CUserException, viewed as its base, gives no message: it returns false, leaves the buffer and
// help untouched, and has empty text.
TEST(CException, BaseHasNoText) {
    const CUserException silent;
    const CException& base = silent;
    std::array<char16_t, 4> buffer;
    buffer.fill(u'#');
    std::uint32_t help = 5;
    EXPECT_FALSE(base.GetErrorMessage(buffer.data(), buffer.size(), &help));
    EXPECT_EQ(buffer[0], u'#');
    EXPECT_EQ(help, 5u);
    EXPECT_TRUE(base.GetErrorText().empty());
}

// Caught by reference to the base, the derived text is still reached.
TEST(CException, CaughtAsBaseKeepsTheText) {
    try {
        throw CXeMiscException(3, u"broken");
    } catch (const CException& error) {
        EXPECT_EQ(error.GetErrorText(), u"broken");
        std::array<char16_t, 16> buffer{};
        EXPECT_TRUE(error.GetErrorMessage(buffer.data(), buffer.size()));
        EXPECT_EQ(std::u16string_view(buffer.data()), u"broken");
    }
}

// Parts are joined with CR LF and two spaces. Null parts are skipped, but an empty part still
// takes its line.
TEST(RaiseErrorText, JoinsTheGivenPartsOnTheirOwnLines) {
    const std::u16string a = u"a", b = u"b", c = u"c", d = u"d", empty;
    struct Case {
        const char* name;
        const std::u16string* parts[4];
        std::u16string_view expected;
    };
    const std::vector<Case> cases = {
        {"gaps are left out", {&a, nullptr, &b, nullptr}, u"a\r\n  b"},
        {"one part is exactly that part", {&a, nullptr, nullptr, nullptr}, u"a"},
        {"only the last part", {nullptr, nullptr, nullptr, &d}, u"d"},
        {"all four", {&a, &b, &c, &d}, u"a\r\n  b\r\n  c\r\n  d"},
        {"none gives an empty text", {nullptr, nullptr, nullptr, nullptr}, u""},
        {"an empty part keeps its line", {&empty, &b, nullptr, nullptr}, u"\r\n  b"},
        {"an empty last part keeps its line", {&a, &empty, nullptr, nullptr}, u"a\r\n  "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const CXeMiscException error =
            Caught([&] { RaiseErrorText(5, k.parts[0], k.parts[1], k.parts[2], k.parts[3]); });
        EXPECT_EQ(error.GetErrorNumber(), 5);
        EXPECT_EQ(error.GetMessage(), k.expected);
    }
    const CXeMiscException gaps = Caught([&] { RaiseErrorText(5, &a, nullptr, &b, nullptr); });
    // "a\r\n  b" is 1 + 2 + 2 + 1 = 6 units, with nothing extra.
    EXPECT_EQ(gaps.GetMessage().size(), 6u);
}

TEST(RaiseError, FillsTheMessageFormat) {
    // %hs takes a narrow string, %s a UTF-16 one, and %d an int.
    const ScopedTestMessages texts(
        {{256, u"Internal error in %hs at line %d."}, {251, u"Cannot open %s."}});
    const CXeMiscException internal = Caught([] { RaiseError(256, "UtilFile", 128); });
    EXPECT_EQ(internal.GetErrorNumber(), 256);
    EXPECT_EQ(internal.GetMessage(), u"Internal error in UtilFile at line 128.");

    // Takes a file and line pair. The expected text shows it uses the text installed for 256 here.
    const CXeMiscException shortcut = Caught([] { RaiseInternalError({"DbFileDialog", 448}); });
    EXPECT_EQ(shortcut.GetErrorNumber(), static_cast<int>(msg::kInternalError));
    EXPECT_EQ(shortcut.GetMessage(), u"Internal error in DbFileDialog at line 448.");

    const CXeMiscException path = Caught([] { RaiseError(251, u"/notes/a.mdpj"); });
    EXPECT_EQ(path.GetMessage(), u"Cannot open /notes/a.mdpj.");
}

// Only number 1 is installed in this scope, so 256 and -1 lack texts. After the scope ends, no
// texts are installed at all.
TEST(RaiseError, MissingTextRaisesTheLoaderError) {
    {
        const ScopedTestMessages texts({{1, u"6.4"}});
        EXPECT_TRUE(ThrowsMissingText([] { RaiseError(256, "UtilFile", 128); }));
        EXPECT_TRUE(ThrowsMissingText([] { RaiseError(-1); }));
    }
    EXPECT_TRUE(ThrowsMissingText([] { RaiseError(256, "UtilFile", 128); }));
}

TEST(FormatMessageText, FormatsTheTextOfTheNumber) {
    const ScopedTestMessages texts({{305, u"%s is converted already."}});
    EXPECT_EQ(FormatMessageText(305, u"/n/p.mdpj"), u"/n/p.mdpj is converted already.");
    // 306 has no installed text.
    EXPECT_TRUE(ThrowsMissingText([] { FormatMessageText(306); }));
}

TEST(CFileException, TextIsMessage260WithTheFileName) {
    const CFileException error(CFileException::kEndOfFile, -1, u"/p/.rcv/x");
    EXPECT_EQ(error.GetCause(), 14);
    EXPECT_EQ(error.GetOsError(), -1);
    EXPECT_EQ(error.GetFileName(), u"/p/.rcv/x");
    {
        const ScopedTestMessages texts({{msg::kFileError, u"Replay failed at %s."}});
        EXPECT_EQ(error.GetErrorText(), u"Replay failed at /p/.rcv/x.");
        std::array<char16_t, 11> buffer;
        std::uint32_t help = 9;
        // The buffer of 11 holds 10 characters and the zero, so the text is cut to "Replay fai".
        EXPECT_TRUE(error.GetErrorMessage(buffer.data(), buffer.size(), &help));
        EXPECT_EQ(std::u16string_view(buffer.data()), u"Replay fai");
        EXPECT_EQ(help, 0u);
        EXPECT_FALSE(error.GetErrorMessage(buffer.data(), 0));
    }
    // Without the text the file name still reaches the user, and nothing is thrown.
    EXPECT_EQ(error.GetErrorText(), u"/p/.rcv/x");
    std::array<char16_t, 64> buffer;
    EXPECT_TRUE(error.GetErrorMessage(buffer.data(), buffer.size()));
    EXPECT_EQ(std::u16string_view(buffer.data()), u"/p/.rcv/x");
}

// %x prints 0x300 as "300" and 1152 as "480". An empty value still counts as set.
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

// Both the UTF-16 argument and the narrow one come out as UTF-8. The expected literal is split
// because "e" is a hex digit and would otherwise be taken into the \x9F escape.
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
