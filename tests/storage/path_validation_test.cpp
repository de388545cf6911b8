// Whether a typed name or path is well formed, in both styles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/UtilFile.h"

using namespace storage;

namespace {

// One name and whether IsValidFileName must accept it.
struct NameCase {
    std::u16string name;
    bool valid;
};

// Covers the empty name, each forbidden character and the reserved device names, plus near misses
// that must pass: other cases, a reserved name with an extension or a leading blank, COM0 and
// COM10 beside the rejected COM1 and COM9, and "-1" with more characters or another number.
TEST(IsValidFileName, RejectsEmptyNamesForbiddenCharactersAndReservedNames) {
    const std::vector<NameCase> cases = {
        {u"", false},
        {u"a", true},
        {u"name with spaces.txt", true},
        {u".", true},
        {u"\u65E5\u672C", true},
        {u"-1", false},
        {u"a:b", false},
        {u"a\"b", false},
        {u"a*b", false},
        {u"a/b", false},
        {u"a<b", false},
        {u"a>b", false},
        {u"a?b", false},
        {u"a\\b", false},
        {u"a|b", false},
        {u":", false},
        {u"CON", false},
        {u"AUX", false},
        {u"COM1", false},
        {u"COM9", false},
        {u"LPT1", false},
        {u"LPT9", false},
        {u"PRN", false},
        {u"NUL", false},
        // Reserved names match exactly and case-sensitively, as a whole.
        {u"con", true},
        {u"Nul", true},
        {u"CON.txt", true},
        {u"COM10", true},
        {u"COM0", true},
        {u"LPT", true},
        {u"-1x", true},
        {u"-2", true},
        {u" CON", true},
    };
    for (const NameCase& c : cases) {
        // The trace puts the name into any failure, so the failing row can be identified.
        SCOPED_TRACE(testing::PrintToString(c.name));
        EXPECT_EQ(IsValidFileName(c.name), c.valid);
    }
}

// Each Windows example beside its Posix counterpart.
struct PathPair {
    std::u16string windows;
    bool windowsValid;
    std::u16string posix;
    bool posixValid;
};

// Each row checks one path in both styles. The limit rows show that Windows accepts 259 characters
// ("C:\" is 3, plus 256) but not 260, and that Posix accepts 4095 ("/" plus 4094) but not 4096.
// The last row reaches the same too-long totals with a folder inside, so the total length is what
// counts.
TEST(IsValidPath, WindowsExamplesBesideTheirPosixCounterparts) {
    const std::vector<PathPair> cases = {
        {u"C:\\a\\b", true, u"/a/b", true},
        {u"z:\\a", true, u"/z", true},
        {u"C:\\a\\b\\c\\d.mdpj", true, u"/a/b/c/d.mdpj", true},
        {u"C:\\con", true, u"/con", true},
        // Network paths have no Posix form: two leading separators are an empty component.
        {u"\\\\srv\\share\\x", true, u"//srv/share/x", false},
        {u"\\\\srv\\share", true, u"//srv/share", false},
        {u"\\\\srv", false, u"//srv", false},
        {u"\\\\\\a", false, u"///a", false},
        {u"C:\\", false, u"/", false},
        {u"C:\\a\\", false, u"/a/", false},
        {u"C:a", false, u"a", false},
        {u"\\a", false, u"\\a", false},
        {u"a\\b", false, u"a/b", false},
        {u"C:\\a\\\\b", false, u"/a//b", false},
        {u"1:\\a", false, u"1:/a", false},
        {u"C:\\NUL", false, u"/NUL", false},
        {u"C:\\a\\-1\\b", false, u"/a/-1/b", false},
        {u"C:\\a:b", false, u"/a:b", false},
        {u"C:/a", false, u"/a\\b", false},
        {u"", false, u"", false},
        // Just under the limit, and at it.
        {u"C:\\" + std::u16string(256, u'a'), true, u"/" + std::u16string(4094, u'a'), true},
        {u"C:\\" + std::u16string(257, u'a'), false, u"/" + std::u16string(4095, u'a'), false},
        {u"C:\\a\\" + std::u16string(255, u'b'), false, u"/a/" + std::u16string(4093, u'b'), false},
    };
    for (const PathPair& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.windows) + " / " + testing::PrintToString(c.posix));
        EXPECT_EQ(IsValidPath(c.windows, PathStyle::Windows), c.windowsValid);
        EXPECT_EQ(IsValidPath(c.posix, PathStyle::Posix), c.posixValid);
    }
}

// Without a style the system's style applies: on Windows a '?' makes the path invalid, and
// elsewhere a drive path is not a valid Posix path.
TEST(IsValidPath, NativeStyleIsTheSystems) {
#if defined(_WIN32)
    EXPECT_TRUE(IsValidPath(u"C:\\a\\b"));
    EXPECT_FALSE(IsValidPath(u"C:\\a\\b?"));
#else
    EXPECT_TRUE(IsValidPath(u"/home/u/p.mdpj"));
    EXPECT_FALSE(IsValidPath(u"C:\\a\\b"));
#endif
}

}  // namespace
