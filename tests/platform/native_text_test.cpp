// Text at the operating system's boundary: UTF-16 names to native bytes and back.
#include <gtest/gtest.h>

#include "platform/native_text.h"

namespace {

// Each case must survive ToNative and then FromNative unchanged. The empty name converts too.
TEST(NativeTextTest, NamesConvertBothWays) {
    struct Case {
        const char* name;
        std::u16string text;
        std::string native;
    };
    const Case cases[] = {
        {"ascii", u"/tmp/a.vhpt", "/tmp/a.vhpt"},
        {"two-byte", u"M\u00fcller", "M\xc3\xbcller"},
        {"three-byte", u"\u65e5\u672c", "\xe6\x97\xa5\xe6\x9c\xac"},
        {"surrogate pair", u"\U0001F600", "\xf0\x9f\x98\x80"},
        {"empty", u"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string native;
        ASSERT_TRUE(platform::ToNative(c.text, native));
        EXPECT_EQ(native, c.native);
        EXPECT_EQ(platform::FromNative(c.native), c.text);
    }
}

// FromNative takes any bytes, including invalid UTF-8. ToNative must give back exactly the bytes
// it started from.
TEST(NativeTextTest, BytesThatAreNotUtf8SurviveTheRoundTrip) {
    const std::string names[] = {"caf\xe9", "\xff\xfe", "a\xc3", "\xed\xa0\x80", "\xc0\xaf"};
    for (const std::string& name : names) {
        const std::u16string text = platform::FromNative(name);
        std::string back;
        ASSERT_TRUE(platform::ToNative(text, back));
        EXPECT_EQ(back, name);
    }
}

TEST(NativeTextTest, TextThatCannotNameAFileIsRefused) {
    const std::u16string refused[] = {
        std::u16string(u"a\0b", 3),  // NUL would cut the name short
        u"x\xD800",                  // unpaired high surrogate
        u"\xDC00y",                  // unpaired low surrogate outside the byte range
        u"\xDBFF\xDBFF",             // two high surrogates
    };
    // ToNative returns false for each of these instead of producing a name.
    for (const std::u16string& text : refused) {
        std::string native;
        EXPECT_FALSE(platform::ToNative(text, native));
    }
}

TEST(NativeTextTest, DisplayTextReplacesWhatCannotBeShown) {
    // ToUtf8 puts the replacement character in place of the lone surrogate. FromUtf8 also replaces
    // the bad byte but returns false, and returns true for valid input.
    EXPECT_EQ(platform::ToUtf8(u"a\xD800z"), "a\xef\xbf\xbdz");
    std::u16string text;
    EXPECT_FALSE(platform::FromUtf8("ok\xff", text));
    EXPECT_EQ(text, u"ok\uFFFD");
    EXPECT_TRUE(platform::FromUtf8("\xe2\x82\xac", text));
    EXPECT_EQ(text, u"\u20ac");
}

}  // namespace
