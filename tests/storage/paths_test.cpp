// Cutting paths into folder, name and extension; tokens; joins; suffix tests.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "storage/UtilFile.h"

using namespace storage;

namespace {

// Short names for the two styles used in the tables.
constexpr PathStyle kWin = PathStyle::Windows;
constexpr PathStyle kPosix = PathStyle::Posix;

// The expected parts: the folder keeps its trailing separator, and the extension keeps its dot.
struct SplitCase {
    std::u16string path;
    PathStyle style;
    std::u16string folder;
    std::u16string baseName;
    std::u16string extension;
};

// In Windows style both '\' and '/' separate and "C:" counts as a folder. Only the name's last dot
// starts an extension, so "C:\a.b\c" has none. ".own" is all extension, and "name." has the
// extension ".". In Posix style only '/' separates.
TEST(SplitPath, CutsAtDriveLastSeparatorAndLastDotOfTheName) {
    const std::vector<SplitCase> cases = {
        {u"C:\\a.b\\c", kWin, u"C:\\a.b\\", u"c", u""},
        {u"x.tar.gz", kWin, u"", u"x.tar", u".gz"},
        {u".own", kWin, u"", u"", u".own"},
        {u"C:\\a\\b.k", kWin, u"C:\\a\\", u"b", u".k"},
        {u"C:/a/b.k", kWin, u"C:/a/", u"b", u".k"},
        {u"a\\b/c", kWin, u"a\\b/", u"c", u""},
        {u"C:b.k", kWin, u"C:", u"b", u".k"},
        {u"C:", kWin, u"C:", u"", u""},
        {u"\\\\srv\\share\\f.txt", kWin, u"\\\\srv\\share\\", u"f", u".txt"},
        {u"C:\\a\\", kWin, u"C:\\a\\", u"", u""},
        {u"name.", kWin, u"", u"name", u"."},
        {u"", kWin, u"", u"", u""},
        {u"/a.b/c", kPosix, u"/a.b/", u"c", u""},
        {u"/home/u/x.tar.gz", kPosix, u"/home/u/", u"x.tar", u".gz"},
        {u"p/.own", kPosix, u"p/", u"", u".own"},
        {u"/", kPosix, u"/", u"", u""},
        // No drives, and '\' is part of a name.
        {u"C:b.k", kPosix, u"", u"C:b", u".k"},
        {u"C:\\a.b\\c", kPosix, u"", u"C:\\a", u".b\\c"},
        {u"/d/a\\b.k", kPosix, u"/d/", u"a\\b", u".k"},
    };
    for (const SplitCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        const PathParts parts = SplitPath(c.path, c.style);
        EXPECT_EQ(parts.folder, c.folder);
        EXPECT_EQ(parts.baseName, c.baseName);
        EXPECT_EQ(parts.extension, c.extension);
        // With the flag false the folder comes back as SplitPath gives it, and the file name is
        // the base name followed by the extension.
        EXPECT_EQ(GetPathFolder(c.path, false, c.style), c.folder);
        EXPECT_EQ(GetPathFileName(c.path, c.style), c.baseName + c.extension);
        EXPECT_EQ(GetPathExtension(c.path, c.style), c.extension);
    }
}

TEST(SplitPath, NativeStyleIsTheSystems) {
#if defined(_WIN32)
    EXPECT_EQ(SplitPath(u"C:\\a/b\\c.d").folder, u"C:\\a/b\\");
    EXPECT_EQ(GetPathFileName(u"C:\\x.y"), u"x.y");
#else
    EXPECT_EQ(SplitPath(u"/a\\b/c.d").folder, u"/a\\b/");
    // In Posix style a Windows path has no separator and is one file name whole.
    EXPECT_EQ(GetPathFileName(u"C:\\x.y"), u"C:\\x.y");
#endif
}

struct FolderCase {
    std::u16string path;
    PathStyle style;
    std::u16string dropped;
};

// With the flag true, one character is cut from the folder that SplitPath gives: "C:\a\" becomes
// "C:\a", the Posix root "/" becomes empty, and an empty folder stays empty.
TEST(GetPathFolder, DropsTheLastCharacterOfANonEmptyFolder) {
    const std::vector<FolderCase> cases = {
        {u"C:\\a\\b.k", kWin, u"C:\\a"},
        {u"bare.k", kWin, u""},
        {u"bare.k", kPosix, u""},
        {u"/a/b.k", kPosix, u"/a"},
        {u"/p/q.mdpj/", kPosix, u"/p/q.mdpj"},
        // The flag takes one character whatever it is: at the root nothing is left.
        {u"/x", kPosix, u""},
        {u"C:x", kWin, u"C"},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.path));
        EXPECT_EQ(GetPathFolder(c.path, true, c.style), c.dropped);
    }
}

struct DotCase {
    std::u16string text;
    std::u16string stem;
    std::u16string extension;
};

// Unlike SplitPath, the search ignores separators, so "C:\a.b\c" gives the stem "C:\a" and the
// extension ".b\c". The "old" values check that empty parts are still written.
TEST(SplitAtLastDot, SearchesTheWholeTextSeparatorsIncluded) {
    const std::vector<DotCase> cases = {
        {u"C:\\a.b\\c", u"C:\\a", u".b\\c"},
        {u"/a.b/c", u"/a", u".b/c"},
        {u"x.tar.gz", u"x.tar", u".gz"},
        {u"noext", u"noext", u""},
        {u".own", u"", u".own"},
        {u"a.", u"a", u"."},
        {u"", u"", u""},
    };
    for (const DotCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::u16string stem = u"old";
        std::u16string extension = u"old";
        SplitAtLastDot(&stem, &extension, c.text);
        EXPECT_EQ(stem, c.stem);
        EXPECT_EQ(extension, c.extension);

        std::u16string only = u"old";
        // Either output may be null, and the other one still receives its part.
        SplitAtLastDot(nullptr, &only, c.text);
        EXPECT_EQ(only, c.extension);
        SplitAtLastDot(&only, nullptr, c.text);
        EXPECT_EQ(only, c.stem);
    }
}

struct TokenCase {
    std::u16string text;
    char16_t separator;
    // After each call, the expected token and the rest that is left.
    std::vector<std::pair<std::u16string, std::u16string>> steps;  // token, rest after it
};

// Each call moves the text before the first separator into the token and keeps what follows that
// separator. Two separators in a row give an empty token; text with no separator comes back whole
// and leaves the rest empty; an empty rest gives an empty token. The "stale" start checks that the
// token is replaced.
TEST(NextToken, TakesOneTokenPerCall) {
    const std::vector<TokenCase> cases = {
        {u"a;b;", u';', {{u"a", u"b;"}, {u"b", u""}, {u"", u""}}},
        {u"Software\\Varnholt Project\\Quorvel",
         u'\\',
         {{u"Software", u"Varnholt Project\\Quorvel"},
          {u"Varnholt Project", u"Quorvel"},
          {u"Quorvel", u""}}},
        {u"*.mdpj|*.*", u'|', {{u"*.mdpj", u"*.*"}, {u"*.*", u""}}},
        {u";x", u';', {{u"", u"x"}, {u"x", u""}}},
        {u"a;;b", u';', {{u"a", u";b"}, {u"", u"b"}, {u"b", u""}}},
        {u"", u';', {{u"", u""}}},
    };
    for (const TokenCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::u16string rest = c.text;
        for (const auto& [token, after] : c.steps) {
            std::u16string got = u"stale";
            NextToken(got, rest, c.separator);
            EXPECT_EQ(got, token);
            EXPECT_EQ(rest, after);
        }
    }
}

struct JoinCase {
    std::u16string folder;
    std::u16string name;
    std::u16string joined;
};

// One native separator is added even after an empty folder, giving "\x" or "/x". Separators
// already in the folder and '\' inside Posix names are left as they are.
TEST(JoinPath, PutsOneNativeSeparatorBetween) {
#if defined(_WIN32)
    const std::vector<JoinCase> cases = {
        {u"C:\\p", u".own", u"C:\\p\\.own"},
        {u"C:\\p\\q.mdpj", u"0.vhpt", u"C:\\p\\q.mdpj\\0.vhpt"},
        {u"C:/p", u"x", u"C:/p\\x"},
        {u"", u"x", u"\\x"},
    };
#else
    const std::vector<JoinCase> cases = {
        {u"/p", u".own", u"/p/.own"},
        {u"/p/q.mdpj", u"0.vhpt", u"/p/q.mdpj/0.vhpt"},
        {u"/odd\\folder", u"a\\b", u"/odd\\folder/a\\b"},
        {u"", u"x", u"/x"},
    };
#endif
    for (const JoinCase& c : cases) {
        EXPECT_EQ(JoinPath(c.folder, c.name), c.joined);
    }
}

// Stored names begin with '\' and use it between names. Each of those becomes the native
// separator; the folder is not touched, and an empty name gives back the folder alone.
TEST(JoinStoredName, TurnsTheStoredSeparatorsIntoNativeOnes) {
#if defined(_WIN32)
    const std::vector<JoinCase> cases = {
        {u"C:\\p", u"\\0.vhpt", u"C:\\p\\0.vhpt"},
        {u"C:\\p", u"\\.own\\1.k", u"C:\\p\\.own\\1.k"},
        {u"C:\\p", u"", u"C:\\p"},
    };
#else
    const std::vector<JoinCase> cases = {
        {u"/p", u"\\0.vhpt", u"/p/0.vhpt"},
        {u"/p", u"\\.own\\1.k", u"/p/.own/1.k"},
        // A '\' of the folder is part of a native name and stays.
        {u"/odd\\folder", u"\\x", u"/odd\\folder/x"},
        {u"/p", u"", u"/p"},
    };
#endif
    for (const JoinCase& c : cases) {
        EXPECT_EQ(JoinStoredName(c.folder, c.name), c.joined);
    }
}

struct SuffixCase {
    std::u16string text;
    std::u16string suffix;
    bool matches;
};

// An empty suffix matches any text, and a suffix longer than the text never matches, as with
// "dpj". Letters outside ASCII do not fold, so "Ä" and "ä" differ.
TEST(EndsWithNoCase, ComparesTheLastCharactersIgnoringAsciiCase) {
    const std::vector<SuffixCase> cases = {
        {u"P.MDPJ", u".mdpj", true},
        {u"p.mdpj", u".MDPJ", true},
        {u".mdpj", u".mdpj", true},
        {u"x.Old", u".old", true},
        {u"p.mdpjx", u".mdpj", false},
        {u"dpj", u".mdpj", false},
        {u"abc", u"", true},
        {u"", u"", true},
        // Only A-Z and a-z pair up: '@' and '`' differ in the case bit alone.
        {u"x@", u"x`", false},
        {u"x[", u"x{", false},
        {u"x\u00C4", u"x\u00E4", false},
    };
    for (const SuffixCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " " + testing::PrintToString(c.suffix));
        EXPECT_EQ(EndsWithNoCase(c.text, c.suffix), c.matches);
    }
}

}  // namespace
