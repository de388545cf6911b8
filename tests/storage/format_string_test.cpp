/*
 * Checks the printf-style formatter for UTF-16 text through two entry points: a variadic call and
 * FormatStringV, which takes a vector of FormatArg values. Most groups are tables of Case rows
 * handed to RunCases, which formats every row and compares the result with the expected text. The
 * groups cover integer conversions and length modifiers, flags with width and precision, star
 * arguments, text and character conversions, and percent signs. They also cover directives that
 * are copied literally when they cannot be filled, and outputs far longer than any fixed buffer.
 */
#include "basics/FormatString.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/native_text.h"

using namespace basics;

namespace {

// One table row: name labels failures through SCOPED_TRACE, args are consumed left to right by the
// directives in format, and expected is the exact UTF-16 output.
struct Case {
    const char* name;
    std::u16string_view format;
    std::vector<FormatArg> args;
    std::u16string_view expected;
};

// Every row is checked even after a failure, because EXPECT_EQ does not end the test.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string result = FormatStringV(c.format, c.args);
        // The UTF-8 comparison prints both sides readably on failure; the exact UTF-16 comparison
        // that follows catches differences the conversion could hide.
        EXPECT_EQ(platform::ToUtf8(result), platform::ToUtf8(c.expected));
        EXPECT_EQ(result, c.expected);  // also exact code units, surrogates included
    }
}

TEST(FormatString, JoinsTextAndHexadecimalIntoAProjectName) {
    // Worked example: 26 is 0x1a, so "%s_%x%s" gives base, an underscore, 1a and the suffix. The
    // second call shows that %s takes a std::u16string as well as a literal.
    EXPECT_EQ(FormatString(u"%s_%x%s", u"base", 26, u".mdpj"), u"base_1a.mdpj");
    EXPECT_EQ(FormatString(u"%s_%x%s", std::u16string(u"Untitled"), 0x2710u, u".mdpj"),
              u"Untitled_2710.mdpj");
}

// Notable rules in this table: %d prints an unsigned argument unchanged rather than as negative.
// Negative values under %x or %u print as two's complement, at 32 bits by default, 64 with ll, 16
// with h and 8 with hh. A negative value too wide for 32 bits prints at 64: 2^64 - 5000000000 is
// fffffffed5fa0e00. A wide positive value is never cut to 32 bits.
TEST(FormatString, IntegerConversions) {
    RunCases({
        {"signed decimal", u"%d", {-42}, u"-42"},
        {"i is d", u"%i", {17}, u"17"},
        {"unsigned", u"%u", {4000000000u}, u"4000000000"},
        {"lower hex", u"%x", {0xBEEF}, u"beef"},
        {"upper hex", u"%X", {0xBEEF}, u"BEEF"},
        {"zero", u"%d", {0}, u"0"},
        {"d shows an unsigned value as it is", u"%d", {4294967295u}, u"4294967295"},
        {"smallest 64-bit",
         u"%lld",
         {std::numeric_limits<std::int64_t>::min()},
         u"-9223372036854775808"},
        {"largest 64-bit unsigned",
         u"%I64u",
         {std::numeric_limits<std::uint64_t>::max()},
         u"18446744073709551615"},
        {"long", u"%ld", {5L}, u"5"},
        {"short", u"%hd", {short{-7}}, u"-7"},
        {"I32", u"%I32x", {255}, u"ff"},
        {"negative in hex is 32-bit two's complement", u"%x", {-1}, u"ffffffff"},
        {"negative unsigned", u"%u", {-1}, u"4294967295"},
        {"negative with ll", u"%llx", {std::int64_t{-1}}, u"ffffffffffffffff"},
        {"negative with h", u"%hx", {short{-1}}, u"ffff"},
        {"negative with hh", u"%hhX", {-1}, u"FF"},
        {"negative too wide for 32 bits", u"%x", {std::int64_t{-5000000000}}, u"fffffffed5fa0e00"},
        {"wide positive in hex", u"%x", {std::uint64_t{0x123456789A}}, u"123456789a"},
    });
}

// Rules fixed here: '-' overrides '0', and '+' overrides space. Zero padding goes after the sign
// or the 0x prefix, so %#06x of 26 is 0x followed by 1a padded to four digits. An integer
// precision sets the minimum digit count and turns '0' padding into blanks. %.0d of zero prints
// nothing. For %s, '0' pads with blanks and precision truncates.
TEST(FormatString, FlagsWidthAndPrecision) {
    RunCases({
        {"right aligned", u"[%5d]", {42}, u"[   42]"},
        {"left aligned", u"[%-5d]", {42}, u"[42   ]"},
        {"zero padded after the sign", u"[%05d]", {-42}, u"[-0042]"},
        {"minus beats zero", u"[%-05d]", {42}, u"[42   ]"},
        {"plus", u"%+d %+d", {5, -5}, u"+5 -5"},
        {"space", u"[% d]", {5}, u"[ 5]"},
        {"plus beats space", u"[%+ d]", {5}, u"[+5]"},
        {"plus is for signed conversions only", u"%+u", {5u}, u"5"},
        {"alternate hex", u"%#x %#X", {255, 255}, u"0xff 0XFF"},
        {"alternate hex of zero has no prefix", u"%#x", {0}, u"0"},
        {"zeros after the prefix", u"%#06x", {26}, u"0x001a"},
        {"precision gives minimum digits", u"%.3x", {10}, u"00a"},
        {"precision turns off zero padding", u"[%08.3d]", {7}, u"[     007]"},
        {"precision 0 of zero prints no digits", u"[%.0d]", {0}, u"[]"},
        {"width narrower than the value", u"%2d", {12345}, u"12345"},
        {"text right aligned", u"[%6s]", {u"ab"}, u"[    ab]"},
        {"text left aligned", u"[%-6s]", {u"ab"}, u"[ab    ]"},
        {"zero flag pads text with blanks", u"[%05s]", {u"ab"}, u"[   ab]"},
        {"text precision cuts", u"%.3s", {u"abcdef"}, u"abc"},
        {"precision longer than the text", u"%.10s", {u"abc"}, u"abc"},
        {"character with width", u"[%3c]", {'x'}, u"[  x]"},
    });
}

// Each star consumes one integer argument before the value, width first and then precision. In
// "both stars", 6 is the width and 2 the precision, so "abcd" is cut to "ab" and padded to six. A
// negative width left-aligns by its absolute value, and a negative precision counts as none.
TEST(FormatString, StarTakesWidthAndPrecisionFromTheArguments) {
    RunCases({
        {"star width", u"[%*d]", {5, 42}, u"[   42]"},
        {"negative star width aligns left", u"[%*d]", {-4, 7}, u"[7   ]"},
        {"star precision", u"%.*s", {3, u"abcdef"}, u"abc"},
        {"negative star precision counts as none", u"%.*s", {-1, u"abc"}, u"abc"},
        {"both stars", u"[%*.*s]", {6, 2, u"abcd"}, u"[    ab]"},
        {"unsigned star", u"[%*d]", {3u, 1}, u"[  1]"},
    });
}

TEST(FormatString, TextConversions) {
    // Four UTF-16 code units: 'a', the two halves of one pair, and 'b'.
    const std::u16string faceInMiddle = u"a\U0001F600b";  // a, surrogate pair, b
    // %hs decodes 8-bit text as UTF-8 and shows each invalid byte as U+FFFD. Precision is counted
    // in UTF-16 units after decoding: three ü's take six bytes, and %.2hs keeps two. A cut never
    // splits a surrogate pair, so %.2s of faceInMiddle stops before the pair. %c above 0xFFFF
    // emits a pair. A lone byte 0xE9 under %hc is invalid UTF-8 and becomes U+FFFD.
    RunCases({
        {"wide text", u"<%s>", {u"Grüße"}, u"<Grüße>"},
        {"ls and ws are wide text", u"%ls %ws", {u"a", u"b"}, u"a b"},
        {"8-bit text is UTF-8", u"%hs", {"Gr\xC3\xBC\xC3\x9F"}, u"Grüß"},
        {"8-bit source name", u"in %hs at %d", {"UtilFile", 128}, u"in UtilFile at 128"},
        {"invalid UTF-8 shows a replacement", u"%hs", {"a\xFF"}, u"a\uFFFD"},
        {"8-bit precision counts UTF-16", u"%.2hs", {"\xC3\xBC\xC3\xBC\xC3\xBC"}, u"üü"},
        {"empty text", u"[%s]", {u""}, u"[]"},
        {"null text is empty", u"[%s]", {static_cast<const char16_t*>(nullptr)}, u"[]"},
        {"precision keeps a surrogate pair whole", u"%.2s", {faceInMiddle}, u"a"},
        {"precision after a pair", u"%.3s", {faceInMiddle}, u"a\U0001F600"},
        {"character", u"%c%c", {'O', u'\u00E9'}, u"O\u00E9"},
        {"character beyond 16 bits", u"%c", {0x1F600}, u"\U0001F600"},
        {"8-bit character", u"%hc", {'z'}, u"z"},
        {"8-bit character of a non-ASCII byte", u"%hc", {static_cast<char>(0xE9)}, u"\uFFFD"},
    });
}

TEST(FormatString, PercentSigns) {
    // %% emits one percent sign and consumes no argument. A lone % at the end is copied as it is,
    // and unused arguments are ignored.
    RunCases({
        {"double percent", u"100%%", {}, u"100%"},
        {"double percent takes no argument", u"%%d %d", {5}, u"%d 5"},
        {"lone trailing percent", u"100%", {}, u"100%"},
        {"percent alone", u"%", {}, u"%"},
        {"empty format", u"", {1}, u""},
        {"no conversions, extra arguments", u"plain", {1, u"x"}, u"plain"},
    });
}

// A damaged format must show itself and never take an argument of the wrong kind.
TEST(FormatString, ConversionsThatCannotBeFilledStayAsTheyStand) {
    // A directive that cannot be filled is copied literally, from the % through its conversion
    // letter, flags included. The argument it refused stays for the next directive: in "%d %s" the
    // text skips %d and fills %s. The same holds after an unknown conversion such as %q. The %c
    // range ends at 0x10FFFF, and the %hc range ends at 255. A width of 2000000 from a star is
    // refused, while a width of 1048576 in the next test is accepted.
    RunCases({
        {"missing argument", u"a%db", {}, u"a%db"},
        {"second argument missing", u"%d %d", {1}, u"1 %d"},
        {"number given text", u"%d", {u"x"}, u"%d"},
        {"text given a number", u"%s", {5}, u"%s"},
        {"wide conversion given 8-bit text", u"%s", {"narrow"}, u"%s"},
        {"8-bit conversion given wide text", u"%hs", {u"wide"}, u"%hs"},
        {"a refused argument stays for the next", u"%d %s", {u"t"}, u"%d t"},
        {"star given text", u"%*d", {u"x", 5}, u"%*d"},
        {"star without its value", u"%*d", {5}, u"%*d"},
        {"star precision without its value", u"%.*s", {2}, u"%.*s"},
        {"whole directive is copied", u"[%-08.3d]", {u"x"}, u"[%-08.3d]"},
        {"character beyond Unicode", u"%c", {0x110000}, u"%c"},
        {"negative character", u"%c", {-1}, u"%c"},
        {"8-bit character too large", u"%hc", {300}, u"%hc"},
        {"unknown conversion", u"%f", {1}, u"%f"},
        {"no writing through n", u"%n", {1}, u"%n"},
        {"pointer", u"%p", {1}, u"%p"},
        {"unknown with width and precision", u"%5.2f", {1}, u"%5.2f"},
        {"directive cut off by the end", u"ab%-5", {1}, u"ab%-5"},
        {"length without conversion", u"%ll", {1}, u"%ll"},
        {"wide modifier on a number", u"%wd", {1}, u"%wd"},
        {"long long on text", u"%lls", {u"x"}, u"%lls"},
        {"width beyond the limit", u"%99999999999999999999d", {1}, u"%99999999999999999999d"},
        {"star width beyond the limit", u"%*d", {2000000, 1}, u"%*d"},
        {"precision beyond the limit", u"%.2000000d", {1}, u"%.2000000d"},
        {"after a copied directive the rest goes on", u"%q-%d", {3}, u"%q-3"},
    });
}

TEST(FormatString, HasNoLengthLimit) {
    const std::u16string longText(100000, u'z');
    const std::u16string result = FormatString(u"<%s>", longText);
    // The result is the whole 100000-unit argument plus the two angle brackets.
    ASSERT_EQ(result.size(), longText.size() + 2);
    EXPECT_EQ(result.substr(1, longText.size()), longText);
    EXPECT_EQ(result.back(), u'>');

    // A width of 1048576 gives 1048575 blanks followed by the single digit.
    const std::u16string padded = FormatString(u"%1048576d", 7);
    ASSERT_EQ(padded.size(), 1048576u);
    EXPECT_EQ(padded.back(), u'7');
    EXPECT_EQ(padded.find_first_not_of(u' '), padded.size() - 1);
}

}  // namespace
