#include "storage/MessageText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/native_text.h"
#include "storage/FormatString.h"
#include "storage/XeException.h"
#include "support/message_fixture.h"

using namespace storage;
using namespace shell;

namespace {

// The text of the missing-text error that LoadMessageText throws, or nothing.
template <typename Load>
std::optional<std::u16string> MissingTextError(Load&& load) {
    try {
        load();
    } catch (const XeMissingTextError& error) {
        return std::u16string(error.Text());
    }
    return std::nullopt;
}

class MessageText : public testing::Test {
  protected:
    void TearDown() override { InstallMessageLibrary(nullptr); }
};

TEST_F(MessageText, LoadsTheTextOfANumber) {
    InstallTestMessages({{1, u"6.4"}, {240, u""}, {304, u"Choose a project"}});
    EXPECT_EQ(LoadMessageText(1), u"6.4");
    EXPECT_EQ(LoadMessageText(1).size(), 3u);
    EXPECT_EQ(LoadMessageText(304), u"Choose a project");
    // An empty text is a text, not a missing one.
    EXPECT_EQ(LoadMessageText(240), u"");
    EXPECT_EQ(FindMessageText(240), u"");
}

TEST_F(MessageText, MissingTextThrowsTheLoaderError) {
    InstallTestMessages({{1, u"6.4"}});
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

TEST_F(MessageText, TheLastInstalledLibraryAnswers) {
    InstallTestMessages({{1, u"6.4"}, {300, u"old"}});
    InstallTestMessages({{300, u"new"}});
    EXPECT_EQ(LoadMessageText(300), u"new");
    EXPECT_EQ(FindMessageText(1), std::nullopt);
}

TEST_F(MessageText, DialogTextsAreNotMessages) {
    const std::optional<ResourceLibrary> library =
        ResourceLibrary::Parse("111.131\tBrowse...\n", nullptr);
    ASSERT_TRUE(library.has_value());
    InstallMessageLibrary(std::make_shared<const ResourceLibrary>(*library));
    EXPECT_EQ(FindMessageText(111), std::nullopt);
}

TEST_F(MessageText, FixtureKeepsEveryCharacterOfATestText) {
    InstallTestMessages({{7, u"a\\b\tc\r\nd %s \u00FC\U0001F600"}});
    EXPECT_EQ(LoadMessageText(7), u"a\\b\tc\r\nd %s \u00FC\U0001F600");
}

// What the programs need of their shipped English libraries.
struct ShippedLibrary {
    const char16_t* fileName;
    std::vector<unsigned> plainTexts;   // shown as they stand: no conversions
    std::vector<unsigned> pathFormats;  // formats with one UTF-16 text
    std::vector<const char*> dialogTexts;
};

const std::vector<ShippedLibrary> kShipped = {
    {u"SalvaneRes.txt",
     {1, 240, 250, 251, 253, 254, 255, 257, 300, 301, 302, 304, 308, 4001, 4002, 4003, 4004, 4006,
      4008},
     {260, 303},
     {"110.0", "110.1", "110.1000", "111.0", "111.131", "111.132", "111.1001", "112.0", "112.131",
      "112.132", "112.1001", "113.0", "113.1", "113.1000"}},
    {u"VermutaRes.txt",
     {1,   240, 250, 251, 253,  257,  258,  259,  300,  301, 302,
      304, 306, 307, 308, 4001, 4002, 4003, 4004, 4006, 4008},
     {305},
     {"110.0", "110.1", "110.1000", "111.0", "111.131", "111.132", "111.1001", "113.0", "113.1",
      "113.1000"}},
};

TEST(ShippedMessages, EnglishLibrariesHoldEveryTextTheProgramsUse) {
    for (const ShippedLibrary& shipped : kShipped) {
        const std::u16string path = ShippedLibraryPath(1033, shipped.fileName);
        SCOPED_TRACE(platform::ToUtf8(path));
        std::string problem;
        const std::optional<ResourceLibrary> library = ResourceLibrary::Load(path, &problem);
        ASSERT_TRUE(library.has_value()) << problem;

        EXPECT_EQ(library->FindMessage(1), u"6.4");
        for (const unsigned number : shipped.plainTexts) {
            const std::optional<std::u16string> text = library->FindMessage(number);
            ASSERT_TRUE(text.has_value()) << number;
            EXPECT_FALSE(text->empty()) << number;
            EXPECT_EQ(text->find(u'%'), std::u16string::npos) << number;
        }

        const std::optional<std::u16string> internal = library->FindMessage(msg::kInternalError);
        ASSERT_TRUE(internal.has_value());
        const std::u16string filled = FormatString(*internal, "UtilFile", 128);
        EXPECT_NE(filled.find(u"UtilFile"), std::u16string::npos) << platform::ToUtf8(filled);
        EXPECT_NE(filled.find(u"128"), std::u16string::npos) << platform::ToUtf8(filled);
        EXPECT_EQ(filled.find(u'%'), std::u16string::npos) << platform::ToUtf8(filled);

        for (const char* key : shipped.dialogTexts) {
            const std::optional<std::u16string> text = library->Find(key);
            ASSERT_TRUE(text.has_value()) << key;
            EXPECT_FALSE(text->empty()) << key;
        }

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

}  // namespace
