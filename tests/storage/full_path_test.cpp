// The absolute form of a path in both styles, its limits and its errors.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "path_test_support.h"
#include "storage/UtilFile.h"
#include "support/fault_guard.h"

using namespace storage;
using namespace basics;

namespace {

using pathtest::ExpectUtilFileError;
using pathtest::Native;

// The value ExpectUtilFileError must find in every error raised by GetFullPath; path_queries_test
// expects the same 128 when a base cannot be made absolute.
constexpr int kFullPathLine = 128;

struct FullCase {
    std::u16string path;
    std::u16string current;
    std::u16string full;
};

// Each case runs in its own try, so a raised Failure is reported with its message and the loop
// goes on to the next case.
void ExpectFullPaths(PathStyle style, const std::vector<FullCase>& cases) {
    for (const FullCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path) + " in " + testing::PrintToString(c.current));
        try {
            EXPECT_EQ(GetFullPath(c.path, style, c.current), c.full);
        } catch (const Failure& error) {
            ADD_FAILURE() << "raised failure " << error.Message();
        }
    }
}

// Windows rules shown here: '/' is accepted and written as '\', and doubled separators collapse.
// ".." never climbs above "C:\" or above the share of a network path. A trailing separator is
// kept. A single leading separator takes the root of the current folder, whether a drive or a
// share. "C:rel" uses the current folder only when it is on drive C, and the letter matches in
// either case. Any other drive gives that drive's root.
TEST(GetFullPath, WindowsStyle) {
    const std::u16string work = u"C:\\work\\dir";
    const std::u16string unc = u"\\\\srv\\share\\x";
    ExpectFullPaths(
        PathStyle::Windows,
        {
            {u"a\\b", work, u"C:\\work\\dir\\a\\b"},
            {u"a/b", work, u"C:\\work\\dir\\a\\b"},
            {u".", work, u"C:\\work\\dir"},
            {u"..", work, u"C:\\work"},
            {u"..\\..\\..\\..", work, u"C:\\"},
            {u"..\\a", u"C:\\", u"C:\\a"},
            {u"a", u"C:\\work\\", u"C:\\work\\a"},
            {u"C:\\a\\.\\b\\..\\c", work, u"C:\\a\\c"},
            {u"C:/a/b", work, u"C:\\a\\b"},
            {u"C:\\a\\\\b", work, u"C:\\a\\b"},
            {u"C:\\a\\b\\.", work, u"C:\\a\\b"},
            {u"C:\\", work, u"C:\\"},
            {u"C:\\..", work, u"C:\\"},
            {u"D:\\x", work, u"D:\\x"},
            // A trailing separator stays.
            {u"C:\\a\\", work, u"C:\\a\\"},
            {u"a\\", work, u"C:\\work\\dir\\a\\"},
            {u"C:\\a\\..\\", work, u"C:\\"},
            // One leading separator: the root of the current folder's drive.
            {u"\\x\\y", work, u"C:\\x\\y"},
            {u"/x", work, u"C:\\x"},
            {u"\\a", unc, u"\\\\srv\\share\\a"},
            // Drive-relative: the current folder when it is on that drive.
            {u"C:rel", work, u"C:\\work\\dir\\rel"},
            {u"c:rel", work, u"C:\\work\\dir\\rel"},
            {u"C:", work, u"C:\\work\\dir"},
            {u"D:rel", work, u"D:\\rel"},
            {u"D:", work, u"D:\\"},
            {u"C:rel", unc, u"C:\\rel"},
            // Network paths: ".." stops at the share.
            {u"\\\\srv\\share\\a\\..\\b", work, u"\\\\srv\\share\\b"},
            {u"\\\\srv\\share\\..\\..", work, u"\\\\srv\\share"},
            {u"//srv/share/x", work, u"\\\\srv\\share\\x"},
            {u"a", unc, u"\\\\srv\\share\\x\\a"},
            // Only the result counts against the limit.
            {u"C:\\" + std::u16string(300, u'a') + u"\\..", work, u"C:\\"},
            {u"C:\\" + std::u16string(256, u'a'), work, u"C:\\" + std::u16string(256, u'a')},
        });
}

// Under Posix, '\' and ':' are ordinary name characters, and names such as ".hidden" and "..." are
// not special. Runs of '/' collapse even at the start, with no network form. A result of 4095
// characters is accepted.
TEST(GetFullPath, PosixStyle) {
    const std::u16string work = u"/work/dir";
    ExpectFullPaths(PathStyle::Posix, {
                                          {u"a/b", work, u"/work/dir/a/b"},
                                          {u".", work, u"/work/dir"},
                                          {u"../x", work, u"/work/x"},
                                          {u"../../../..", work, u"/"},
                                          {u"a/..", work, u"/work/dir"},
                                          {u"x", u"/", u"/x"},
                                          {u"x", u"/work/", u"/work/x"},
                                          {u"/a/./b/../c", work, u"/a/c"},
                                          {u"//a///b", work, u"/a/b"},
                                          {u"/", work, u"/"},
                                          {u"/..", work, u"/"},
                                          {u"/a/.hidden/...", work, u"/a/.hidden/..."},
                                          // A trailing separator stays: the entry must be a folder.
                                          {u"/a/", work, u"/a/"},
                                          {u"a/", work, u"/work/dir/a/"},
                                          {u"a/../", work, u"/work/dir/"},
                                          // '\' and ':' are ordinary characters.
                                          {u"a\\b", work, u"/work/dir/a\\b"},
                                          {u"C:\\x", work, u"/work/dir/C:\\x"},
                                          {u"\\x", work, u"/work/dir/\\x"},
                                          {u"/" + std::u16string(4094, u'a'), work,
                                           u"/" + std::u16string(4094, u'a')},
                                      });
}

struct BadCase {
    std::u16string path;
    PathStyle style;
    std::u16string current;
};

TEST(GetFullPath, RaisesWhenThePathCannotBeFormed) {
    pathtest::UtilFileErrorTexts texts;
    // The explicit length keeps the NUL inside the string instead of letting it end the literal.
    const std::u16string withNul(u"a\0b", 3);
    // Length cases, counted on the result: "C:\" plus 257 is 260, and "C:\w\" plus 255 is also
    // 260. Under Posix, "/" plus 4095 is 4096, "/w/" plus 4093 is 4096, and "/" plus 4094 plus "/"
    // is 4096. For Windows, "C:" has no root and "\w" has no drive, so neither is an absolute
    // current folder.
    const std::vector<BadCase> cases = {
        {u"", PathStyle::Windows, u"C:\\w"},
        {u"", PathStyle::Posix, u"/w"},
        {withNul, PathStyle::Windows, u"C:\\w"},
        {withNul, PathStyle::Posix, u"/w"},
        {u"/a" + withNul, PathStyle::Posix, u"/w"},
        {u"a", PathStyle::Posix, std::u16string(u"/w\0x", 4)},
        // A relative path needs an absolute current folder.
        {u"a", PathStyle::Posix, u""},
        {u"a", PathStyle::Posix, u"rel"},
        {u"a", PathStyle::Windows, u"C:"},
        {u"a", PathStyle::Windows, u"\\w"},
        {u"\\a", PathStyle::Windows, u"w"},
        // A network path needs a server.
        {u"\\\\", PathStyle::Windows, u"C:\\w"},
        {u"\\\\\\x", PathStyle::Windows, u"C:\\w"},
        // 260 characters or more (Windows), 4096 or more (Posix).
        {u"C:\\" + std::u16string(257, u'a'), PathStyle::Windows, u"C:\\w"},
        {std::u16string(255, u'a'), PathStyle::Windows, u"C:\\w"},
        {u"/" + std::u16string(4095, u'a'), PathStyle::Posix, u"/w"},
        {std::u16string(4093, u'a'), PathStyle::Posix, u"/w"},
        {std::u16string(4094, u'a') + u"/", PathStyle::Posix, u"/"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path) + " in " + testing::PrintToString(c.current));
        ExpectUtilFileError([&] { GetFullPath(c.path, c.style, c.current); }, kFullPathLine);
    }
}

TEST(GetFullPath, LengthJustBelowTheLimitsIsAccepted) {
    // One under each limit: "C:\w\" plus 254 gives 259, "/w/" plus 4092 gives 4095, and "/" plus
    // 4093 plus "/" gives 4095.
    EXPECT_EQ(GetFullPath(std::u16string(254, u'a'), PathStyle::Windows, u"C:\\w").size(), 259u);
    EXPECT_EQ(GetFullPath(std::u16string(4092, u'a'), PathStyle::Posix, u"/w").size(), 4095u);
    EXPECT_EQ(GetFullPath(std::u16string(4093, u'a') + u"/", PathStyle::Posix, u"/").size(), 4095u);
}

// The one-argument form resolves against the process current folder, which CurrentFolderGuard
// keeps for the test. The expected value is read back from the system rather than taken from
// scratch.path().
TEST(GetFullPath, NativeFormUsesTheProcessCurrentFolder) {
    pathtest::ScratchFolder scratch;
    pathtest::CurrentFolderGuard keep;
    std::filesystem::current_path(scratch.path());
    const std::u16string current = std::filesystem::current_path().u16string();

    EXPECT_EQ(GetFullPath(u"x/../y"), current + kNativeSeparator + u"y");
    EXPECT_EQ(GetFullPath(u"."), current);
    EXPECT_EQ(GetFullPath(Native(u"/a/./b/")), Native(u"/a/b/"));
}

TEST(GetFullPath, NativeFormRaisesWhenTheCurrentFolderCannotBeRead) {
    pathtest::UtilFileErrorTexts texts;
    FaultGuard faults;
    // From here on every current-folder query fails with ENOENT. A relative path then raises,
    // while an absolute one still resolves. The empty path raises the same error as in the
    // two-style form.
    platform::fault::FailCalls(platform::Call::CurrentFolder, ENOENT);
    ExpectUtilFileError([] { GetFullPath(u"relative"); }, kFullPathLine);
    // An absolute path does not depend on it.
    EXPECT_EQ(GetFullPath(Native(u"/a/b/../c")), Native(u"/a/c"));
    ExpectUtilFileError([] { GetFullPath(u""); }, kFullPathLine);
}

}  // namespace
