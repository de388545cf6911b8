/*
 * Tests the text resource library. Parse turns UTF-8 text of numeric keys, a TAB and escaped texts
 * into a lookup that Find, FindMessage and FindDialogText query. On the first malformed line it
 * refuses the whole input and reports "line N: " plus a reason. Load reads a file, parses it the
 * same way and adds the file name to any problem; the fixture checks that the file ends up closed
 * by opening it exclusively. InstallMessageLibrary sets a shared library that FindDialogText reads
 * until it is replaced or cleared with nullptr, and planned platform faults drive Load's failures.
 */
#include "shell/ResourceLibrary.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

using namespace shell;

namespace {

// One expected lookup. Find must return exactly `text`, so an empty u16string and nullopt are
// different outcomes.
struct Lookup {
    std::string key;
    std::optional<std::u16string> text;  // nothing: the key must be absent
};

// A named input for Parse and the lookups that must hold once it succeeds; SCOPED_TRACE puts the
// name into any failure.
struct ParseCase {
    const char* name;
    std::string input;
    std::vector<Lookup> lookups;
};

TEST(ResourceLibraryParse, ReadsKeysAndTexts) {
    const std::vector<ParseCase> cases = {
        {"message number",
         "256\tInternal error in %hs at line %d.\n",
         {{"256", u"Internal error in %hs at line %d."}, {"25", std::nullopt}}},
        {"escapes", "1\ta\\tb\\nc\\rd\\\\e\n", {{"1", u"a\tb\nc\rd\\e"}}},
        {"escaped backslash before a letter", "1\t\\\\n\n", {{"1", u"\\n"}}},
        {"CR LF line ends", "1\tx\r\n2\ty\r\n", {{"1", u"x"}, {"2", u"y"}}},
        {"byte order mark",
         "\xEF\xBB\xBF"
         "1\t6.4\n",
         {{"1", u"6.4"}}},
        {"comments and blank lines",
         "# head\n\n   \n\t\n1\tv\n#2\tno\n",
         {{"1", u"v"}, {"2", std::nullopt}, {"#2", std::nullopt}}},
        {"last line without a line end", "1\tfirst\n2\tlast", {{"2", u"last"}}},
        {"empty text is a text", "240\t\n", {{"240", u""}}},
        {"raw TAB inside the text", "1\ta\tb\n", {{"1", u"a\tb"}}},
        {"blanks around the text stay", "1\t  abc  \n", {{"1", u"  abc  "}}},
        {"dialog text", "111.131\tBrowse...\n", {{"111.131", u"Browse..."}, {"111", std::nullopt}}},
        {"UTF-8 text",
         "1\tGr\xC3\xBC\xC3\x9F"
         "e \xE6\x97\xA5 \xF0\x9F\x98\x80\n",
         {{"1", u"Grüße 日 \U0001F600"}}},
        {"key zero and the largest key",
         "0\tzero\n4294967295\tmax\n",
         {{"0", u"zero"}, {"4294967295", u"max"}}},
        {"template zero", "0.0\tt\n", {{"0.0", u"t"}}},
        {"empty library", "", {{"1", std::nullopt}}},
        {"only a byte order mark", "\xEF\xBB\xBF", {{"1", std::nullopt}}},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The preset means that if Parse fails without writing a reason, the assertion message
        // reads "untouched" rather than nothing.
        std::string problem = "untouched";
        const std::optional<ResourceLibrary> library = ResourceLibrary::Parse(c.input, &problem);
        ASSERT_TRUE(library.has_value()) << problem;
        for (const Lookup& lookup : c.lookups) {
            EXPECT_EQ(library->Find(lookup.key), lookup.text) << lookup.key;
        }
    }
}

// FindMessage(n) looks up the key written as decimal n. So 4008 finds "4008", but 111 does not
// match the dialog key "111.1".
TEST(ResourceLibraryParse, FindMessageUsesTheDecimalKey) {
    const std::optional<ResourceLibrary> library =
        ResourceLibrary::Parse("1\t6.4\n4008\tOpen\n111.1\tOK\n", nullptr);
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->FindMessage(1), u"6.4");
    EXPECT_EQ(library->FindMessage(4008), u"Open");
    EXPECT_EQ(library->FindMessage(111), std::nullopt);
    EXPECT_EQ(library->FindMessage(2), std::nullopt);
}

TEST(ResourceLibraryInstalled, DialogTextsComeFromTheInstalledLibrary) {
    std::optional<ResourceLibrary> library =
        ResourceLibrary::Parse("111\tmessage\n111.132\tRecover\n111.0\t\n", nullptr);
    ASSERT_TRUE(library.has_value());
    // The parsed library is moved into a shared pointer to const before it is installed.
    InstallMessageLibrary(std::make_shared<const ResourceLibrary>(std::move(*library)));
    // FindDialogText(d, c) matches the key "d.c". (111, 132) finds "111.132", while (11, 1132)
    // would need "11.1132", so the two numbers are never simply joined.
    EXPECT_EQ(FindDialogText(111, 132), u"Recover");
    EXPECT_EQ(FindDialogText(111, 0), u"") << "an empty text is a text";
    EXPECT_EQ(FindDialogText(111, 131), std::nullopt);
    EXPECT_EQ(FindDialogText(11, 1132), std::nullopt) << "the dot separates the numbers";
    // Clearing the installed library makes later dialog lookups give nothing, and it leaves no
    // library behind for other tests.
    InstallMessageLibrary(nullptr);
    EXPECT_EQ(FindDialogText(111, 132), std::nullopt);
}

// A malformed input and the start its reported problem must have. Lines are counted from 1 and the
// first bad line is the one reported.
struct MalformedCase {
    const char* name;
    std::string input;
    std::string problemStart;  // the line that is named
};

// Any malformed line makes the whole library unusable, never a silently wrong text.
TEST(ResourceLibraryParse, RefusesMalformedLines) {
    const std::vector<MalformedCase> cases = {
        {"no TAB", "1\tok\nnokey\n", "line 2: "},
        {"no TAB after a blank key", "   x\n", "line 1: "},
        {"letters", "abc\tx\n", "line 1: "},
        {"minus sign", "-1\tx\n", "line 1: "},
        {"plus sign", "+1\tx\n", "line 1: "},
        {"blank before the key", " 1\tx\n", "line 1: "},
        {"blank after the key", "1 \tx\n", "line 1: "},
        {"leading zero", "0256\tx\n", "line 1: "},
        {"number too large", "4294967296\tx\n", "line 1: "},
        {"empty key", "\tx\n", "line 1: "},
        {"digits then garbage", "1x\tx\n", "line 1: "},
        {"dot at the end", "1.\tx\n", "line 1: "},
        {"dot at the start", ".1\tx\n", "line 1: "},
        {"two dots", "1.2.3\tx\n", "line 1: "},
        {"leading zero in the control", "111.0131\tx\n", "line 1: "},
        {"indented comment", "  # note\n", "line 1: "},
        {"unknown escape", "1\ta\\qb\n", "line 1: "},
        {"escape of a hex code", "1\ta\\x41\n", "line 1: "},
        {"lone backslash at the end", "1\tend\\\n", "line 1: "},
        {"only a backslash", "1\t\\", "line 1: "},
        {"control character",
         "1\ta\x01"
         "b\n",
         "line 1: "},
        {"carriage return inside", "1\ta\rb\n", "line 1: "},
        {"two carriage returns", "1\tx\r\r\n", "line 1: "},
        {"invalid byte", "1\tok\n2\t\xFF\n", "line 2: "},
        {"overlong encoding", "1\t\xC0\xAF\n", "line 1: "},
        {"encoded surrogate", "1\t\xED\xA0\x80\n", "line 1: "},
        {"cut sequence at the end", "1\t\xE6\x97", "line 1: "},
        {"invalid byte in a comment", "# \xFF\n1\tx\n", "line 1: "},
        {"byte order mark later",
         "1\tx\n\xEF\xBB\xBF"
         "2\ty\n",
         "line 2: "},
        {"duplicate number", "1\ta\n2\tb\n1\tc\n", "line 3: "},
        {"duplicate dialog text", "111.131\ta\n111.131\tb\n", "line 2: "},
        {"comments and CR LF count as lines", "# c\r\n\r\n1\tx\r\n1\ty\r\n", "line 4: "},
    };
    for (const MalformedCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string problem;
        EXPECT_FALSE(ResourceLibrary::Parse(c.input, &problem).has_value());
        EXPECT_TRUE(problem.starts_with(c.problemStart)) << problem;
        EXPECT_GT(problem.size(), c.problemStart.size()) << "the problem says why";
        // Callers may not care why.
        EXPECT_FALSE(ResourceLibrary::Parse(c.input, nullptr).has_value());
    }
}

TEST(ResourceLibraryParse, DuplicateNamesTheEarlierLine) {
    std::string problem;
    ASSERT_FALSE(ResourceLibrary::Parse("# x\n256\ta\n256\tb\n", &problem).has_value());
    EXPECT_NE(problem.find("256"), std::string::npos) << problem;
    EXPECT_NE(problem.find("line 2"), std::string::npos) << problem;
}

// Each Load test gets its own TempFolder for library files and a FaultGuard that lives as long as
// the test.
class ResourceLibraryLoad : public testing::Test {
  protected:
    // Checks that Load left the file closed: an exclusive open succeeds only then.
    void ExpectClosed(const std::u16string& path) {
        const platform::Handle handle = platform::OpenFile(path, platform::kReadExclusive);
        EXPECT_NE(handle, platform::kInvalidHandle) << "the library file was left open";
        if (handle != platform::kInvalidHandle) {
            platform::CloseFile(handle);
        }
    }

    TempFolder folder_;
    FaultGuard faults_;
};

TEST_F(ResourceLibraryLoad, ReadsTheWholeFile) {
    // The input starts with a byte order mark and uses CR LF on its first lines and LF afterwards,
    // so one file mixes both line ends.
    std::string text = "\xEF\xBB\xBF# library\r\n1\t6.4\r\n";
    // Longer than any single read of a small buffer.
    for (int i = 2; i < 3000; ++i) {
        text += std::to_string(i) + "\ttext number " + std::to_string(i) + "\n";
    }
    WriteBytes(folder_.Path() / "Lib.txt", text);
    std::string problem;
    const std::optional<ResourceLibrary> library =
        ResourceLibrary::Load(folder_.U16("Lib.txt"), &problem);
    ASSERT_TRUE(library.has_value()) << problem;
    EXPECT_EQ(library->FindMessage(1), u"6.4");
    EXPECT_EQ(library->FindMessage(2999), u"text number 2999");
    // The file must also be closed after a successful load.
    ExpectClosed(folder_.U16("Lib.txt"));
}

TEST_F(ResourceLibraryLoad, ReadsAReadOnlyFile) {
    WriteBytes(folder_.Path() / "Lib.txt", "1\t6.4\n");
    // A read-only library must still load, so Load cannot be asking for write access.
    SetReadOnly(folder_.Path() / "Lib.txt", true);
    const std::optional<ResourceLibrary> library =
        ResourceLibrary::Load(folder_.U16("Lib.txt"), nullptr);
    ASSERT_TRUE(library.has_value());
    EXPECT_EQ(library->FindMessage(1), u"6.4");
}

TEST_F(ResourceLibraryLoad, NamesTheFileAndTheLineOfAMalformedLibrary) {
    WriteBytes(folder_.Path() / "Bad.txt", "1\t6.4\n2\tbad\\q\n");
    std::string problem;
    EXPECT_FALSE(ResourceLibrary::Load(folder_.U16("Bad.txt"), &problem).has_value());
    EXPECT_NE(problem.find("Bad.txt"), std::string::npos) << problem;
    EXPECT_NE(problem.find("line 2: "), std::string::npos) << problem;
    ExpectClosed(folder_.U16("Bad.txt"));
}

TEST_F(ResourceLibraryLoad, FilesThatCannotBeReadGiveNothing) {
    WriteBytes(folder_.Path() / "Lib.txt", "1\t6.4\n");
    std::filesystem::create_directory(folder_.Path() / "Folder.txt");
    // One byte more than 16 MiB (16 << 20 = 16,777,216 bytes), which Load refuses as too large.
    WriteBytes(folder_.Path() / "Huge.txt", std::string((16u << 20) + 1, 'x'));
    // One case: the file to load, the platform call to fail and which occurrence of it fails, and
    // a word the problem must contain.
    struct Case {
        const char* name;
        std::string file;
        platform::Call failing;  // Call::Count: no fault
        std::int64_t nth;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"missing", "None.txt", platform::Call::Count, 0, "cannot be opened"},
        {"a folder", "Folder.txt", platform::Call::Count, 0, "cannot be opened"},
        {"too large", "Huge.txt", platform::Call::Count, 0, "too large"},
        {"open fails", "Lib.txt", platform::Call::Open, 1, "cannot be opened"},
        // The first status call belongs to the open, the second reads the size.
        {"size unknown", "Lib.txt", platform::Call::FileStat, 2, "size"},
        {"read fails", "Lib.txt", platform::Call::Read, 1, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Planning again before each Load starts the call counts afresh, so both Loads of a case
        // meet the same fault.
        auto planFault = [&] {
            platform::fault::Reset();
            if (c.failing != platform::Call::Count) {
                platform::fault::FailCalls(c.failing, EIO, c.nth);
            }
        };
        const std::u16string path = folder_.U16(c.file);
        std::string problem;
        planFault();
        EXPECT_FALSE(ResourceLibrary::Load(path, &problem).has_value());
        if (c.failing != platform::Call::Count) {
            // Confirms that the planned fault was actually reached, so the case cannot pass
            // through some other failure.
            EXPECT_TRUE(platform::fault::Delivered());
        }
        EXPECT_NE(problem.find(c.file), std::string::npos) << problem;
        EXPECT_NE(problem.find(c.expected), std::string::npos) << problem;
        planFault();
        EXPECT_FALSE(ResourceLibrary::Load(path, nullptr).has_value());
        platform::fault::Reset();
        if (c.file == "Lib.txt") {
            ExpectClosed(path);
        }
    }
}

}  // namespace
