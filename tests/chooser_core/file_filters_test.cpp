// The file types of the project chooser and the one a run starts with.
#include "chooser/FileFilters.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace chooser;
using storage::PathStyle;

namespace {

// Parses the given text into a FileFilters of its own through Set, so no case sees another's
// filters.
FileFilters Filters(std::u16string_view text) {
    FileFilters filters;
    filters.Set(text);
    return filters;
}

// The shown text is the description, a space and the bracketed pattern. An empty description
// expects no leading space, only the bracketed pattern.
TEST(FileFiltersTest, TheProjectFilterIsOnePairWithTheDescriptionItIsGiven) {
    struct Case {
        std::u16string_view description;
        std::u16string_view shown;
    };
    const std::vector<Case> cases = {
        {u"Quorvel Projects", u"Quorvel Projects (*.mdpj)"},
        {u"Quorvel \u30D7\u30ED\u30B8\u30A7\u30AF\u30C8",
         u"Quorvel \u30D7\u30ED\u30B8\u30A7\u30AF\u30C8 (*.mdpj)"},
        {u"", u"(*.mdpj)"},  // an empty description would end the list
    };
    for (const Case& c : cases) {
        // The case's position, found by pointer difference, is printed with any failure.
        SCOPED_TRACE(&c - cases.data());
        const FileFilters filters = Filters(ProjectFilter(c.description));
        ASSERT_EQ(filters.Pairs().size(), 1u);
        EXPECT_EQ(filters.Pairs()[0].first, c.shown);
        EXPECT_EQ(filters.Pairs()[0].second, u"*.mdpj");
        // The extension starts non-empty so the test can see it overwritten: index 0 gives the
        // pattern's dot and suffix, and index 1, past the single pair, returns false and leaves
        // the extension empty.
        std::u16string extension = u"x";
        EXPECT_TRUE(filters.GetFilterExtension(extension, 0));
        EXPECT_EQ(extension, u".mdpj");
        EXPECT_FALSE(filters.GetFilterExtension(extension, 1));
        EXPECT_EQ(extension, u"");
    }
    EXPECT_TRUE(Filters(u"").Pairs().empty());
}

TEST(FileFiltersTest, ExtensionsOfSeveralFilters) {
    // Labels and patterns alternate, split by '|' and closed by '||'. The second pattern holds two
    // parts split by ';'.
    const FileFilters filters = Filters(u"Projects|*.mdpj|Notes|*.txt;*.TEXT|All|*.*||");
    struct Case {
        std::u16string_view extension;
        std::set<int> filters;
    };
    // Matching ignores case, so .MDPJ finds filter 0 and .text finds *.TEXT. The extension .*
    // finds only the *.* filter, not every filter, and unknown or empty extensions find none.
    const std::vector<Case> cases = {
        {u".mdpj", {0}}, {u".MDPJ", {0}}, {u".txt", {1}}, {u".text", {1}},
        {u".*", {2}},    {u".doc", {}},   {u"", {}},
    };
    for (const Case& c : cases) {
        // Narrowing each char16_t to a char is enough for these ASCII extensions.
        SCOPED_TRACE(std::string(c.extension.begin(), c.extension.end()));
        std::set<int> found;
        filters.FindFiltersForExtension(found, c.extension);
        EXPECT_EQ(found, c.filters);
    }
    std::u16string extension;
    EXPECT_TRUE(filters.GetFilterExtension(extension, 1));
    EXPECT_EQ(extension, u"") << "a pattern of several parts has no one extension";
    EXPECT_TRUE(filters.GetFilterExtension(extension, 2));
    EXPECT_EQ(extension, u".*");
}

TEST(FileFiltersTest, ARunStartsWithTheFilterOfTheNamesExtension) {
    const FileFilters project = Filters(ProjectFilter(u"Quorvel Projects"));
    const FileFilters several = Filters(u"Notes|*.txt|Projects|*.mdpj|Also projects|*.MDPJ||");
    struct Case {
        const char* name;
        const FileFilters& filters;
        std::u16string_view fileName;
        PathStyle style;
        RunStart expected;
    };
    // Indexes here are one-based: each name tried against the lone project filter expects 1 and
    // mdpj. Against several filters, a.MDPJ expects 2, the first pattern matching without regard
    // to case, while the default extension keeps the name's capitals.
    const std::vector<Case> cases = {
        {"a pattern in a Windows folder",
         project,
         u"C:\\Docs\\*.mdpj",
         PathStyle::Windows,
         {1, u"mdpj"}},
        {"a name no filter knows",
         project,
         u"C:\\Docs\\notes.txt",
         PathStyle::Windows,
         {1, u"mdpj"}},
        {"a name without an extension",
         project,
         u"C:\\Docs\\notes",
         PathStyle::Windows,
         {1, u"mdpj"}},
        {"a pattern in a POSIX folder",
         project,
         u"/home/ann/*.mdpj",
         PathStyle::Posix,
         {1, u"mdpj"}},
        {"a name no filter knows, POSIX",
         project,
         u"/home/ann/notes.txt",
         PathStyle::Posix,
         {1, u"mdpj"}},
        {"a dot in a folder name is no extension",
         project,
         u"/home/a.mdpj/notes",
         PathStyle::Posix,
         {1, u"mdpj"}},
        {"the name's filter, keeping its case",
         several,
         u"/x/a.MDPJ",
         PathStyle::Posix,
         {2, u"MDPJ"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RunStart start = ChooseRunStart(c.fileName, c.filters, c.style);
        EXPECT_EQ(start.filterIndex, c.expected.filterIndex);
        EXPECT_EQ(start.defaultExtension, c.expected.defaultExtension);
    }
}

}  // namespace
