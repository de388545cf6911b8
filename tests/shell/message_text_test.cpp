/*
 * Checks message-text lookup first against small test libraries installed through the fixture,
 * then against the text libraries shipped for every language. LoadMessageText throws a
 * missing-text error when a number has no text, while FindMessageText returns nullopt. Each test
 * installs its own library, and the fixture resets it afterwards, so no test sees another's texts.
 * The shipped checks find the language folders on disk and require the texts each program loads.
 * They also compare each translation's keys and format conversions, in order, with the library at
 * language 1033.
 */
#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "basics/Failure.h"
#include "basics/FormatString.h"
#include "platform/native_text.h"
#include "support/message_fixture.h"

using namespace basics;
using namespace shell;

namespace {

// The text of the missing-text error that LoadMessageText throws, or nothing.
template <typename Load>
std::optional<std::u16string> MissingTextError(Load&& load) {
    // Only a missing-text error is caught. Any other exception passes through, and a call that
    // returns normally gives nullopt.
    try {
        load();
    } catch (const basics::MissingTextError& error) {
        return std::u16string(error.Text());
    }
    return std::nullopt;
}

class MessageText : public testing::Test {
  protected:
    // Clearing the installed library after every test keeps a library installed by one test from
    // answering the next.
    void TearDown() override { InstallMessageLibrary(nullptr); }
};

TEST_F(MessageText, LoadsTheTextOfANumber) {
    InstallTestMessages({{1, u"6.4"}, {240, u""}, {304, u"Choose a project"}});
    EXPECT_EQ(LoadMessageText(1), u"6.4");
    // A size of 3 shows that the text comes back with no terminator or padding after it.
    EXPECT_EQ(LoadMessageText(1).size(), 3u);
    EXPECT_EQ(LoadMessageText(304), u"Choose a project");
    // An empty text is a text, not a missing one.
    EXPECT_EQ(LoadMessageText(240), u"");
    EXPECT_EQ(FindMessageText(240), u"");
}

TEST_F(MessageText, MissingTextThrowsTheLoaderError) {
    InstallTestMessages({{1, u"6.4"}});
    // The error carries a fixed loader text; it does not name the number that was asked for.
    EXPECT_EQ(MissingTextError([] { LoadMessageText(2); }),
              u"Error:LoadString:Cannot Load Resource String");
    EXPECT_EQ(FindMessageText(2), std::nullopt);
}

TEST_F(MessageText, NoLibraryMeansNoTexts) {
    InstallMessageLibrary(nullptr);
    EXPECT_EQ(MissingTextError([] { LoadMessageText(1); }),
              u"Error:LoadString:Cannot Load Resource String");
    EXPECT_EQ(FindMessageText(1), std::nullopt);
}

// The second install replaces the first whole rather than merging with it: number 1, present only
// in the first library, is gone.
TEST_F(MessageText, TheLastInstalledLibraryAnswers) {
    InstallTestMessages({{1, u"6.4"}, {300, u"old"}});
    InstallTestMessages({{300, u"new"}});
    EXPECT_EQ(LoadMessageText(300), u"new");
    EXPECT_EQ(FindMessageText(1), std::nullopt);
}

// "111.131" is a dotted dialog key. Asking for message 111 must not find it, so message numbers
// and dialog keys are looked up apart.
TEST_F(MessageText, DialogTextsAreNotMessages) {
    const std::optional<ResourceLibrary> library =
        ResourceLibrary::Parse("111.131\tBrowse...\n", nullptr);
    ASSERT_TRUE(library.has_value());
    InstallMessageLibrary(std::make_shared<const ResourceLibrary>(*library));
    EXPECT_EQ(FindMessageText(111), std::nullopt);
}

TEST_F(MessageText, FixtureKeepsEveryCharacterOfATestText) {
    // The text mixes a backslash, a tab, CR LF, a "%s" conversion, a letter beyond ASCII and a
    // character needing a surrogate pair. The fixture may neither escape nor alter any of them.
    InstallTestMessages({{7, u"a\\b\tc\r\nd %s \u00FC\U0001F600"}});
    EXPECT_EQ(LoadMessageText(7), u"a\\b\tc\r\nd %s \u00FC\U0001F600");
}

// What the programs need of their shipped English libraries.
struct ShippedLibrary {
    const char16_t* fileName;
    std::vector<unsigned> plainTexts;   // shown as they stand: no conversions
    std::vector<unsigned> pathFormats;  // formats with one UTF-16 text
    // Dotted keys looked up with Find; each must exist and have a non-empty text.
    std::vector<const char*> dialogTexts;
};

// For each library file, the message numbers and dialog keys the test demands of every language.
const std::vector<ShippedLibrary> kShipped = {
    {u"SalvaneRes.txt",
     {1,   240, 250,  251,  253,  254,  255,  257,  300,  301, 302,
      304, 308, 4001, 4002, 4003, 4004, 4006, 4008, 4010, 4011},
     {260, 303},
     {"110.0", "110.1", "110.1000", "111.0", "111.131", "111.132", "111.134", "111.1001", "112.0",
      "112.131", "112.132", "112.134", "112.1001", "113.0", "113.1", "113.1000"}},
    {u"VermutaRes.txt",
     {1,   240, 250, 251, 253,  257,  258,  259,  300,  301,  302,
      304, 306, 307, 308, 4001, 4002, 4003, 4004, 4006, 4008, 4010},
     {305},
     {"110.0", "110.1", "110.1000", "111.0", "111.131", "111.132", "111.134", "111.1001", "113.0",
      "113.1", "113.1000"}},
};

// The languages the build ships: the folders of LangId beside the programs.
std::vector<unsigned> ShippedLanguages() {
    // Asks for the 1033 path with an empty file name, then goes two levels up to reach the folder
    // that holds one subfolder per language.
    std::vector<unsigned> languages;
    const std::filesystem::path folder =
        std::filesystem::path(platform::ToUtf8(ShippedLibraryPath(1033, u"")))
            .parent_path()
            .parent_path();
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Each entry name must begin with digits, since std::stoul throws otherwise and fails the
        // test.
        languages.push_back(static_cast<unsigned>(std::stoul(entry.path().filename().string())));
    }
    // directory_iterator gives no fixed order, so the list is sorted to keep runs alike.
    std::sort(languages.begin(), languages.end());
    return languages;
}

TEST(ShippedMessages, EveryLibraryHoldsEveryTextTheProgramsUse) {
    const std::vector<unsigned> languages = ShippedLanguages();
    // These three languages must exist. Otherwise a partly empty folder would pass with fewer
    // libraries checked.
    for (const unsigned language : {1033u, 1031u, 1041u}) {
        EXPECT_NE(std::find(languages.begin(), languages.end(), language), languages.end())
            << language;
    }
    for (const unsigned language : languages) {
        for (const ShippedLibrary& shipped : kShipped) {
            const std::u16string path = ShippedLibraryPath(language, shipped.fileName);
            SCOPED_TRACE(platform::ToUtf8(path));
            std::string problem;
            const std::optional<ResourceLibrary> library = ResourceLibrary::Load(path, &problem);
            ASSERT_TRUE(library.has_value()) << problem;

            EXPECT_EQ(library->FindMessage(1), u"6.4");
            for (const unsigned number : shipped.plainTexts) {
                const std::optional<std::u16string> text = library->FindMessage(number);
                ASSERT_TRUE(text.has_value()) << number;
                EXPECT_FALSE(text->empty()) << number;
                // Plain texts are shown without formatting, so any percent sign would appear
                // literally; it is refused.
                EXPECT_EQ(text->find(u'%'), std::u16string::npos) << number;
            }

            const std::optional<std::u16string> internal =
                library->FindMessage(basics::msg::kInternalError);
            ASSERT_TRUE(internal.has_value());
            // Fills the internal-error format with a narrow text and an integer. The three checks
            // below require the format to show both values and leave no conversion unfilled.
            const std::u16string filled = FormatString(*internal, "UtilFile", 128);
            EXPECT_NE(filled.find(u"UtilFile"), std::u16string::npos) << platform::ToUtf8(filled);
            EXPECT_NE(filled.find(u"128"), std::u16string::npos) << platform::ToUtf8(filled);
            EXPECT_EQ(filled.find(u'%'), std::u16string::npos) << platform::ToUtf8(filled);

            for (const char* key : shipped.dialogTexts) {
                const std::optional<std::u16string> text = library->Find(key);
                ASSERT_TRUE(text.has_value()) << key;
                EXPECT_FALSE(text->empty()) << key;
            }

            // Each path format is filled with one UTF-16 path. The result must contain the whole
            // path and no leftover percent sign.
            for (const unsigned number : shipped.pathFormats) {
                const std::optional<std::u16string> format = library->FindMessage(number);
                ASSERT_TRUE(format.has_value()) << number;
                const std::u16string name = u"/home/ann/Desktop/Untitled_1.mdpj";
                const std::u16string text = FormatString(*format, name);
                EXPECT_NE(text.find(name), std::u16string::npos) << number;
                EXPECT_EQ(text.find(u'%'), std::u16string::npos) << number;
            }
        }
    }
}

// Key and text of each entry of a library file, in file order.
std::vector<std::pair<std::string, std::string>> LibraryEntries(const std::u16string& path) {
    // Binary mode keeps a CR at the end of each line, so a CR LF file gives texts ending in CR.
    // The checks below then see that CR.
    std::ifstream file(platform::ToUtf8(path), std::ios::binary);
    EXPECT_TRUE(file) << platform::ToUtf8(path);
    std::vector<std::pair<std::string, std::string>> entries;
    std::string line;
    while (std::getline(file, line)) {
        const std::size_t tab = line.find('\t');
        // Empty lines, lines starting with '#', and lines without a tab are skipped. The key is
        // what comes before the first tab, and the text is all after it, further tabs included.
        if (!line.empty() && line.front() != '#' && tab != std::string::npos) {
            entries.emplace_back(line.substr(0, tab), line.substr(tab + 1));
        }
    }
    return entries;
}

// The conversions of a format in order ("%s", "%hs", "%d" ...); "%%" is none.
std::vector<std::string> Conversions(const std::string& text) {
    std::vector<std::string> found;
    // For each percent sign, skips flag, width, precision and length characters, then takes one
    // more character as the conversion. For example, "%-5.2ls" stops at 's' with end at 6, so
    // substr(0, 7) gives "%-5.2ls". A percent sign at the very end gives just "%".
    for (std::size_t at = text.find('%'); at != std::string::npos; at = text.find('%', at)) {
        std::size_t end = at + 1;
        while (end < text.size() &&
               std::string_view("-+ #0123456789.hlL").find(text[end]) != std::string_view::npos) {
            ++end;
        }
        const std::string conversion = text.substr(at, end + 1 - at);
        if (conversion != "%%") {
            found.push_back(conversion);
        }
        // Resuming after the conversion character keeps the second '%' of "%%" from starting a new
        // match.
        at = end + 1;
    }
    return found;
}

// Every language has the English keys in the English order, each text with the English
// conversions in the English order, so that a text is filled as the program expects.
TEST(ShippedMessages, EveryLanguageMatchesTheEnglishLibrary) {
    // Language 1033 is the reference; its entries are also compared with themselves.
    for (const ShippedLibrary& shipped : kShipped) {
        const auto english = LibraryEntries(ShippedLibraryPath(1033, shipped.fileName));
        ASSERT_FALSE(english.empty());
        for (const unsigned language : ShippedLanguages()) {
            const std::u16string path = ShippedLibraryPath(language, shipped.fileName);
            SCOPED_TRACE(platform::ToUtf8(path));
            const auto translated = LibraryEntries(path);
            // Equal counts are asserted first so the index loop never reads past either list.
            ASSERT_EQ(translated.size(), english.size());
            for (std::size_t i = 0; i < english.size(); ++i) {
                EXPECT_EQ(translated[i].first, english[i].first);
                EXPECT_EQ(Conversions(translated[i].second), Conversions(english[i].second))
                    << english[i].first;
            }
            // The raw first text must be exactly "6.4" in every language, so a trailing CR would
            // fail here.
            EXPECT_EQ(translated.front().second, "6.4");
        }
    }
}

}  // namespace
