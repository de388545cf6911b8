// Folder listing: masks without regard to ASCII case, the file system's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "platform/files.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Collects matching names into a set, appending / to folders, so the comparison ignores the order
// the file system gives. A search that cannot start yields an empty set and leaves *failed
// untouched.
std::set<std::u16string> List(const std::u16string& pattern, bool* failed = nullptr) {
    std::set<std::u16string> names;
    platform::FolderSearch search;
    if (!search.Start(pattern)) {
        return names;
    }
    platform::FolderEntry entry;
    while (search.Next(entry)) {
        names.insert(entry.name + (entry.isFolder ? u"/" : u""));
    }
    // Failed is read only after Next has returned false, which tells an error apart from the end
    // of the listing.
    if (failed != nullptr) {
        *failed = search.Failed();
    }
    return names;
}

TEST(FolderSearchTest, MasksMatchWithoutRegardToCase) {
    TempFolder folder;
    for (const char* name : {"a.m", "b.M", "c.mx", "d.k", "m", "x.m.k", "$0$.K"}) {
        WriteBytes(folder.Path() / name, "");
    }
    fs::create_directories(folder.Path() / "sub.m");
    const std::u16string base = folder.U16() + u"/";
    struct Case {
        std::u16string mask;
        std::set<std::u16string> names;
    };
    // Traced: *.m takes a.m, b.M and the folder sub.m, but not c.mx or x.m.k, because the mask
    // must match to the end. ?.M needs exactly one character before .M, so m is left out. * also
    // yields . and .. as folders.
    const Case cases[] = {
        {u"*.m", {u"a.m", u"b.M", u"sub.m/"}},
        {u"*.k", {u"d.k", u"x.m.k", u"$0$.K"}},
        {u"?.M", {u"a.m", u"b.M"}},
        {u"*",
         {u"./", u"../", u"a.m", u"b.M", u"c.mx", u"d.k", u"m", u"x.m.k", u"$0$.K", u"sub.m/"}},
        {u"*.none", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(List(base + c.mask), c.names) << std::string(c.mask.begin(), c.mask.end());
    }
}

TEST(FolderSearchTest, MissingFolderCannotStartAndLinksAreNotFollowed) {
    TempFolder folder;
    platform::FolderSearch search;
    EXPECT_FALSE(search.Start(folder.U16("missing") + u"/*"));
    EXPECT_EQ(platform::LastError(), ENOENT);
    fs::create_directories(folder.Path() / "real");
    fs::create_directory_symlink(folder.Path() / "real", folder.Path() / "link");
    // A search started inside a link to a folder fails. Listing the parent shows link without a
    // slash, that is, as a non-folder.
    EXPECT_FALSE(search.Start(folder.U16("link") + u"/*"));
    EXPECT_EQ(List(folder.U16() + u"/l*"), std::set<std::u16string>{u"link"});
}

TEST(FolderSearchTest, AFailureInTheMiddleIsToldApartFromTheEnd) {
    FaultGuard guard;
    TempFolder folder;
    WriteBytes(folder.Path() / "a", "");
    WriteBytes(folder.Path() / "b", "");
    bool failed = true;
    List(folder.U16() + u"/*", &failed);
    EXPECT_FALSE(failed);
    // Each read of the listing fails in turn, whichever entry the system gives when: the
    // listing so far is kept, and the failure is told, even where the end would have come.
    const std::set<std::u16string> kAll = {u"./", u"../", u"a", u"b"};
    std::set<std::ptrdiff_t> filesListed;
    // Fails the nth read of the listing for nth = 1, 2 and so on. The loop ends at the first run
    // that makes fewer than nth reads, because the fault is then never delivered.
    for (std::int64_t nth = 1;; ++nth) {
        platform::fault::Reset();
        platform::fault::FailCalls(platform::Call::ReadFolder, EIO, nth);
        const auto names = List(folder.U16() + u"/*", &failed);
        if (!platform::fault::Delivered()) {
            break;
        }
        EXPECT_TRUE(failed) << "read " << nth;
        EXPECT_TRUE(std::includes(kAll.begin(), kAll.end(), names.begin(), names.end()));
        filesListed.insert(
            std::count_if(names.begin(), names.end(),
                          [](const std::u16string& name) { return name.back() != u'/'; }));
    }
    // A run that lists exactly one of a and b shows that a failing read fell between the two
    // files.
    EXPECT_TRUE(filesListed.contains(1)) << "some failure comes between the two files";
}

}  // namespace
