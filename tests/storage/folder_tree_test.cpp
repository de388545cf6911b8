/*
 * Runs ListFolder, CreateFolderTree, CopyFolderTree, DeleteFolderTree and CanWriteToFolder against
 * real trees built in a fresh temporary folder for each test or case. Most checks compare
 * TreeSnapshot values taken before and after the call, so any change outside the expected entries
 * shows up. Symbolic links into a separate "outside" folder check that no operation lists, copies,
 * writes or deletes through a link. Platform call failures are injected with platform::fault to
 * reach error paths, and ScopedTestMessages supplies the message format that a thrown Failure is
 * reported with.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "basics/Failure.h"
#include "path_test_support.h"
#include "platform/testing/fault.h"
#include "storage/File.h"
#include "storage/UtilFile.h"
#include "support/fault_guard.h"
#include "support/message_fixture.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

using namespace storage;
using namespace basics;

namespace fs = std::filesystem;
using Kind = TreeEntry::Kind;

namespace {

// ListFolder returns names in platform order; sorting both sides makes the comparison independent
// of that order.
NameList Sorted(NameList names) {
    std::sort(names.begin(), names.end());
    return names;
}

// A folder outside the tree under test, reachable only through symbolic links.
void MakeOutside(const fs::path& outside) {
    WriteBytes(outside / "secret.txt", "outside");
    WriteBytes(outside / "deep" / "more.txt", "more outside");
}

// ---------------------------------------------------------------- ListFolder

TEST(ListFolderTest, SortsEntriesIntoFoldersAndFiles) {
    TempFolder temp;
    const fs::path root = temp.Path() / "root";
    WriteBytes(root / "a.txt", "a");
    WriteBytes(root / ".hidden", "h");
    WriteBytes(root / "sub" / "inner.txt", "i");
    fs::create_directory(root / ".own");
    MakeOutside(temp.Path() / "outside");
    // The link targets a folder, yet the expectations below put it among the files, not the
    // folders.
    fs::create_directory_symlink(temp.Path() / "outside", root / "link");

    NameList folders{u"kept"};
    NameList files{u"kept too"};
    // The argument is the folder to list with a '*' pattern appended, relative to the temporary
    // folder.
    EXPECT_TRUE(ListFolder(folders, files, temp.U16("root/*")));
    // The lists are appended to; a link to a folder is an entry of its own.
    EXPECT_EQ(Sorted(folders), (NameList{u".own", u"kept", u"sub"}));
    // .hidden and .own show that names with a leading dot are listed like any other.
    EXPECT_EQ(Sorted(files), (NameList{u".hidden", u"a.txt", u"kept too", u"link"}));
}

TEST(ListFolderTest, Patterns) {
    struct Case {
        const char* name;
        std::string pattern;  // relative to the temporary folder
        NameList folders;
        NameList files;
    };
    // "*.m" matches A.M and the folder d.m but not c.mm, so case is ignored and the whole
    // extension must match. A missing folder, a file used as a folder and a link to a folder all
    // give empty lists, and the call still returns true.
    const Case cases[] = {
        {"every entry", "root/*", {u"d.m"}, {u"A.M", u"b.m", u"c.mm", u"k.k"}},
        {"extension, case ignored", "root/*.m", {u"d.m"}, {u"A.M", u"b.m"}},
        {"other extension", "root/*.k", {}, {u"k.k"}},
        {"nothing matches", "root/*.zz", {}, {}},
        {"empty folder", "empty/*", {}, {}},
        {"missing folder", "missing/*", {}, {}},
        {"a file as the folder", "root/k.k/*", {}, {}},
        {"a link to a folder is not listed through", "link/*", {}, {}},
    };
    TempFolder temp;
    for (const char* name : {"A.M", "b.m", "c.mm", "k.k"}) {
        WriteBytes(temp.Path() / "root" / name, name);
    }
    fs::create_directory(temp.Path() / "root" / "d.m");
    fs::create_directory(temp.Path() / "empty");
    // The link targets root itself, so listing through it would find root's entries; the last case
    // expects none.
    fs::create_directory_symlink(temp.Path() / "root", temp.Path() / "link");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameList folders;
        NameList files;
        EXPECT_TRUE(ListFolder(folders, files, temp.U16(c.pattern)));
        EXPECT_EQ(Sorted(folders), c.folders);
        EXPECT_EQ(Sorted(files), c.files);
    }
}

TEST(ListFolderTest, AListingThatBreaksOffLeavesTheListsAsTheyWere) {
    FaultGuard faults;
    TempFolder temp;
    for (const char* name : {"a", "b", "c"}) {
        WriteBytes(temp.Path() / name, name);
    }
    NameList folders{u"before"};
    NameList files;
    // The third ReadFolder call fails, after entries have been read; no partial names may reach
    // the lists.
    platform::fault::FailCalls(platform::Call::ReadFolder, EIO, 3);
    EXPECT_FALSE(ListFolder(folders, files, temp.U16("*")));
    // Even the entry that was already in folders is untouched: the lists are only appended to
    // after a complete listing.
    EXPECT_EQ(folders, NameList{u"before"});
    EXPECT_TRUE(files.empty());
}

// ---------------------------------------------------------- CreateFolderTree

TEST(CreateFolderTreeTest, CreatesTheMissingChainFromTheTop) {
    struct Case {
        const char* name;
        std::vector<std::string> folders;  // made before the call
        std::vector<std::string> files;
        std::string path;
        bool result;
        std::string firstCreated;  // relative; empty: cleared
        std::vector<std::string> existAfter;
    };
    // firstCreated gets the topmost folder the call made; e.g. with x present and x/y/z asked, it
    // is x/y. It is cleared when nothing was made or the call failed, and trailing separators are
    // ignored.
    const Case cases[] = {
        {"only the top exists", {"x"}, {}, "x/y/z", true, "x/y", {"x/y", "x/y/z"}},
        {"nothing exists", {}, {}, "x/y", true, "x", {"x", "x/y"}},
        {"everything exists", {"x/y"}, {}, "x/y", true, "", {"x/y"}},
        {"trailing separator", {"x"}, {}, "x/y/", true, "x/y", {"x/y"}},
        {"trailing separators", {"x"}, {}, "x/y//", true, "x/y", {"x/y"}},
        {"a file in the way", {}, {"x"}, "x/y/z", false, "", {}},
        {"a file at the path", {}, {"x"}, "x", false, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        for (const std::string& folder : c.folders) {
            fs::create_directories(temp.Path() / folder);
        }
        for (const std::string& file : c.files) {
            WriteBytes(temp.Path() / file, "file");
        }
        // Seeded with text, so each case shows the output overwritten, including when it is
        // cleared to empty.
        std::u16string firstCreated = u"left from before";
        EXPECT_EQ(CreateFolderTree(&firstCreated, temp.U16(c.path)), c.result);
        EXPECT_EQ(firstCreated, c.firstCreated.empty() ? u"" : temp.U16(c.firstCreated));
        for (const std::string& folder : c.existAfter) {
            EXPECT_TRUE(fs::is_directory(temp.Path() / folder)) << folder;
        }
        // The same without the output.
        EXPECT_EQ(CreateFolderTree(nullptr, temp.U16(c.path)), c.result);
    }
}

TEST(CreateFolderTreeTest, TheRootExists) {
    std::u16string firstCreated = u"x";
    EXPECT_TRUE(CreateFolderTree(&firstCreated, pathtest::Native(u"/")));
    // The root exists, so nothing is made and the output is cleared.
    EXPECT_TRUE(firstCreated.empty());
}

TEST(CreateFolderTreeTest, ALinkInTheWayIsNotFollowed) {
    TempFolder temp;
    fs::create_directory(temp.Path() / "outside");
    fs::create_directory_symlink(temp.Path() / "outside", temp.Path() / "link");
    EXPECT_FALSE(CreateFolderTree(nullptr, temp.U16("link/new")));
    // Both a path below the link and the link itself with a separator are refused, and the folder
    // it points at stays empty.
    EXPECT_FALSE(CreateFolderTree(nullptr, temp.U16("link/")));
    EXPECT_TRUE(fs::is_empty(temp.Path() / "outside"));
}

TEST(CreateFolderTreeTest, ABareNameHasNoFolderToBeMadeIn) {
    TempFolder temp;
    const fs::path before = fs::current_path();
    fs::current_path(temp.Path());
    const bool made = CreateFolderTree(nullptr, u"bare");
    // The working directory is restored before the check, so a failure cannot strand later tests
    // in the temporary folder.
    fs::current_path(before);
    EXPECT_FALSE(made);
}

// ------------------------------------------------------------ CopyFolderTree

// A source tree with files, an empty folder, nested folders and links.
void MakeSourceTree(const fs::path& source, const fs::path& outside) {
    WriteBytes(source / "a.txt", "alpha");
    WriteBytes(source / "sub" / "b.bin", std::string("\0\1\2\3", 4));
    WriteBytes(source / "sub" / "deeper" / "c.txt", std::string(5000, 'c'));
    fs::create_directory(source / "empty");
    // to-a is a relative link, so the copy's link resolves to the copied a.txt rather than to the
    // source.
    fs::create_symlink("a.txt", source / "to-a");
    fs::create_directory_symlink(outside, source / "sub" / "to-outside");
}

TEST(CopyFolderTreeTest, CopiesEveryEntryAndLinksAsLinks) {
    TempFolder temp;
    MakeOutside(temp.Path() / "outside");
    MakeSourceTree(temp.Path() / "source", temp.Path() / "outside");
    const TreeSnapshot outside = SnapshotTree(temp.Path() / "outside");

    // Neither copy nor copy/of exists beforehand, so the call must make the whole destination
    // chain.
    EXPECT_TRUE(CopyFolderTree(temp.U16("source"), temp.U16("copy/of/source")));
    EXPECT_EQ(SnapshotTree(temp.Path() / "copy/of/source"), SnapshotTree(temp.Path() / "source"));
    // Nothing behind the link came along.
    EXPECT_EQ(fs::symlink_status(temp.Path() / "copy/of/source/sub/to-outside").type(),
              fs::file_type::symlink);
    EXPECT_EQ(SnapshotTree(temp.Path() / "outside"), outside);
}

TEST(CopyFolderTreeTest, MergesIntoAnExistingDestination) {
    TempFolder temp;
    WriteBytes(temp.Path() / "source" / "same.txt", "new");
    WriteBytes(temp.Path() / "source" / "sub" / "inner.txt", "inner");
    WriteBytes(temp.Path() / "target" / "same.txt", "old and longer");
    WriteBytes(temp.Path() / "target" / "other.txt", "stays");
    WriteBytes(temp.Path() / "target" / "sub" / "mine.txt", "stays too");

    // Trailing separators are accepted on both paths. same.txt is replaced whole, so the longer
    // old content leaves no tail, and entries that exist only in the target stay.
    EXPECT_TRUE(CopyFolderTree(temp.U16("source/"), temp.U16("target/")));
    const TreeSnapshot target = SnapshotTree(temp.Path() / "target");
    EXPECT_EQ(target.at("same.txt").bytes, "new");
    EXPECT_EQ(target.at("other.txt").bytes, "stays");
    EXPECT_EQ(target.at("sub/inner.txt").bytes, "inner");
    EXPECT_EQ(target.at("sub/mine.txt").bytes, "stays too");
}

TEST(CopyFolderTreeTest, FailuresLeaveWhatWasMade) {
    struct Case {
        const char* name;
        std::string source;
        std::string destination;
        bool destinationExistsAfter;
    };
    // A bad source still leaves the destination made and empty. A destination that is a file is
    // not replaced, and file.txt keeps its bytes in every case.
    const Case cases[] = {
        {"missing source", "missing", "made", true},
        {"source is a file", "file.txt", "made", true},
        {"source is a link to a folder", "link", "made", true},
        {"destination is a file", "source", "file.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        MakeOutside(temp.Path() / "outside");
        WriteBytes(temp.Path() / "source" / "a.txt", "a");
        WriteBytes(temp.Path() / "file.txt", "file");
        fs::create_directory_symlink(temp.Path() / "outside", temp.Path() / "link");
        EXPECT_FALSE(CopyFolderTree(temp.U16(c.source), temp.U16(c.destination)));
        if (c.destinationExistsAfter) {
            EXPECT_TRUE(fs::is_directory(temp.Path() / c.destination));
            EXPECT_TRUE(fs::is_empty(temp.Path() / c.destination));
        }
        EXPECT_EQ(ReadBytes(temp.Path() / "file.txt"), "file");
    }
}

TEST(CopyFolderTreeTest, NeverWritesThroughALinkInTheDestination) {
    TempFolder temp;
    MakeOutside(temp.Path() / "outside");
    const TreeSnapshot outside = SnapshotTree(temp.Path() / "outside");
    WriteBytes(temp.Path() / "source" / "deep" / "more.txt", "replaced?");
    WriteBytes(temp.Path() / "source" / "secret.txt", "replaced?");
    fs::create_directory(temp.Path() / "target");
    // target/deep and target/secret.txt are links into outside. Copying onto them must fail rather
    // than write through them, which the unchanged outside snapshot confirms.
    fs::create_directory_symlink(temp.Path() / "outside", temp.Path() / "target" / "deep");
    fs::create_symlink(temp.Path() / "outside" / "secret.txt",
                       temp.Path() / "target" / "secret.txt");

    EXPECT_FALSE(CopyFolderTree(temp.U16("source"), temp.U16("target")));
    EXPECT_EQ(SnapshotTree(temp.Path() / "outside"), outside);
}

TEST(CopyFolderTreeTest, RemovesTheFoldersItMadeWhenTheDestinationCannotBeMade) {
    FaultGuard faults;
    TempFolder temp;
    WriteBytes(temp.Path() / "source" / "a.txt", "a");
    // The first folder of the chain is made, the second fails.
    platform::fault::FailCalls(platform::Call::MakeFolder, EIO, 2);
    EXPECT_FALSE(CopyFolderTree(temp.U16("source"), temp.U16("new/target")));
    platform::fault::Reset();
    EXPECT_FALSE(fs::exists(temp.Path() / "new"));
}

TEST(CopyFolderTreeTest, AListingThatBreaksOffIsAFailure) {
    FaultGuard faults;
    TempFolder temp;
    for (const char* name : {"a", "b", "c"}) {
        WriteBytes(temp.Path() / "source" / name, name);
    }
    // The second ReadFolder call fails while the three source names are listed; the copy must
    // report failure rather than copy only what was listed.
    platform::fault::FailCalls(platform::Call::ReadFolder, EIO, 2);
    EXPECT_FALSE(CopyFolderTree(temp.U16("source"), temp.U16("target")));
}

// ---------------------------------------------------------- DeleteFolderTree

TEST(DeleteFolderTreeTest, RefusesPathsThatNameARoot) {
    ScopedTestMessages messages({{256, u"internal error %hs(%d)"}});
    // Each path is empty, a root, or an entry directly under a root, reached directly or through
    // '..', '.' or repeated separators. On Windows, drive roots and their direct entries are
    // added.
    const std::u16string paths[] = {
        u"",     u"/",      u"/ab",           u"////", u"/tmp/..", u"/a/../b", u"/./.",
#ifdef _WIN32
        u"C:\\", u"C:\\ab", u"D:\\x\\..\\ab", u"\\ab",
#endif
    };
    for (const std::u16string& path : paths) {
        SCOPED_TRACE(std::string(path.begin(), path.end()));
        try {
            // The return value is not used; the case passes only if a Failure is thrown.
            DeleteFolderTree(path);
            ADD_FAILURE() << "no error raised";
        } catch (const Failure& error) {
            EXPECT_EQ(error.Message(), 256);
            // Every refused path gives the same report, the installed format filled in.
            EXPECT_EQ(error.Report(), u"internal error UtilFile(644)");
        }
    }
}

TEST(DeleteFolderTreeTest, RemovesTheTreeButNothingBehindItsLinks) {
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {{"plain path", "source"}, {"trailing separator", "source/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        MakeOutside(temp.Path() / "outside");
        MakeSourceTree(temp.Path() / "source", temp.Path() / "outside");
        // An absolute link to a file outside joins the relative link and the folder link. All
        // three must be deleted as links, with nothing behind them.
        fs::create_symlink(temp.Path() / "outside" / "secret.txt",
                           temp.Path() / "source" / "to-secret");
        const TreeSnapshot outside = SnapshotTree(temp.Path() / "outside");
        EXPECT_TRUE(DeleteFolderTree(temp.U16(c.path)));
        // symlink_status looks at the entry itself, so a leftover dangling link would still count
        // as existing.
        EXPECT_FALSE(fs::exists(fs::symlink_status(temp.Path() / "source")));
        EXPECT_EQ(SnapshotTree(temp.Path() / "outside"), outside);
    }
}

TEST(DeleteFolderTreeTest, WhatIsNotAFolderIsNotRemoved) {
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"missing folder", "missing"},
        {"a file", "file.txt"},
        {"a link to a folder", "link"},
        {"a link to a folder, with a separator", "link/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        MakeOutside(temp.Path() / "outside");
        WriteBytes(temp.Path() / "file.txt", "file");
        fs::create_directory_symlink(temp.Path() / "outside", temp.Path() / "link");
        // The whole temporary folder is compared, so removing anything through the link into
        // outside would show up here.
        const TreeSnapshot before = SnapshotTree(temp.Path());
        EXPECT_FALSE(DeleteFolderTree(temp.U16(c.path)));
        EXPECT_EQ(SnapshotTree(temp.Path()), before);
    }
}

TEST(DeleteFolderTreeTest, AReadOnlyFileStopsTheRemovalInEnumerationOrder) {
    TempFolder temp;
    const fs::path folder = temp.Path() / "folder";
    for (int i = 0; i < 8; ++i) {
        WriteBytes(folder / ("f" + std::to_string(i)), std::to_string(i));
    }
    NameList folders;
    NameList order;
    // ListFolder gives the platform's enumeration order, and the removal is expected to follow
    // that same order.
    ASSERT_TRUE(ListFolder(folders, order, ToU16(folder / "*")));
    ASSERT_EQ(order.size(), 8u);
    // The read-only file is the fourth that the platform enumerates.
    const fs::path readOnly = folder / fs::path(order[3]);
    SetReadOnly(readOnly, true);

    EXPECT_FALSE(DeleteFolderTree(ToU16(folder)));
    for (std::size_t i = 0; i < order.size(); ++i) {
        // Files enumerated before the read-only one are gone, and it and every later file remain,
        // so removal stops at the first failure. E.g. order[0] to order[2] are removed and
        // order[3] to order[7] are kept.
        EXPECT_EQ(fs::exists(folder / fs::path(order[i])), i >= 3) << i;
    }
    // The file named fN holds N, so its bytes are its name without the leading f.
    EXPECT_EQ(ReadBytes(readOnly), readOnly.filename().string().substr(1));
    SetReadOnly(readOnly, false);
    // With the attribute cleared, a second call removes what the first left.
    EXPECT_TRUE(DeleteFolderTree(ToU16(folder)));
}

TEST(DeleteFolderTreeTest, AReadOnlyFileDeepDownFailsTheWhole) {
    TempFolder temp;
    WriteBytes(temp.Path() / "folder" / "sub" / "locked.txt", "locked");
    SetReadOnly(temp.Path() / "folder" / "sub" / "locked.txt", true);
    EXPECT_FALSE(DeleteFolderTree(temp.U16("folder")));
    EXPECT_EQ(ReadBytes(temp.Path() / "folder" / "sub" / "locked.txt"), "locked");
}

TEST(DeleteFolderTreeTest, AFileHeldOpenByAnotherStopsTheRemoval) {
    TempFolder temp;
    WriteBytes(temp.Path() / "folder" / "held.txt", "held");
    File holder;
    ASSERT_TRUE(holder.Open(temp.U16("folder/held.txt"), platform::kReadExclusive));
    // While this exclusive handle is open, the removal must fail and keep the file; after Close
    // the same call succeeds.
    EXPECT_FALSE(DeleteFolderTree(temp.U16("folder")));
    EXPECT_EQ(ReadBytes(temp.Path() / "folder" / "held.txt"), "held");
    holder.Close();
    EXPECT_TRUE(DeleteFolderTree(temp.U16("folder")));
}

// ---------------------------------------------------------- CanWriteToFolder

TEST(CanWriteToFolderTest, ProbesAndLeavesNothingBehind) {
    enum class Leftover { None, File, FolderWithContent, Link };
    struct Case {
        const char* name;
        Leftover leftover;
        std::string folder;  // relative; the folder probed
    };
    const Case cases[] = {
        {"clean folder", Leftover::None, "folder"},
        {"with a trailing separator", Leftover::None, "folder/"},
        {"leftover probe file", Leftover::File, "folder"},
        {"leftover probe folder", Leftover::FolderWithContent, "folder"},
        {"leftover probe as a link", Leftover::Link, "folder"},
    };
    const std::string probe = "folder/.~~check~~access~~";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        MakeOutside(temp.Path() / "outside");
        const TreeSnapshot outside = SnapshotTree(temp.Path() / "outside");
        WriteBytes(temp.Path() / "folder" / "data.txt", "data");
        // The snapshot is taken before the leftover is placed. A passing case therefore shows that
        // the probe removed the leftover, even a folder with content, as well as its own file.
        const TreeSnapshot before = SnapshotTree(temp.Path() / "folder");
        switch (c.leftover) {
            case Leftover::None:
                break;
            case Leftover::File:
                WriteBytes(temp.Path() / probe, "left behind");
                break;
            case Leftover::FolderWithContent:
                WriteBytes(temp.Path() / probe / "inner" / "x.txt", "left behind");
                break;
            case Leftover::Link:
                // A link left at the probe's name must be removed as a link; the outside snapshot
                // checks that nothing behind it changed.
                fs::create_directory_symlink(temp.Path() / "outside", temp.Path() / probe);
                break;
        }
        EXPECT_TRUE(CanWriteToFolder(temp.U16(c.folder)));
        EXPECT_EQ(SnapshotTree(temp.Path() / "folder"), before);
        EXPECT_EQ(SnapshotTree(temp.Path() / "outside"), outside);
    }
}

TEST(CanWriteToFolderTest, FoldersThatCannotBeProbed) {
    enum class Setup { Missing, File, LinkToFolder, ReadOnlyProbe, HeldProbe };
    struct Case {
        const char* name;
        Setup setup;
        std::string folder;
    };
    // Missing folders, files and links to folders are refused. A leftover probe that is read-only
    // or held exclusively also makes the check return false.
    const Case cases[] = {
        {"missing folder", Setup::Missing, "missing"},
        {"a file", Setup::File, "file.txt"},
        {"a link to a folder", Setup::LinkToFolder, "link"},
        {"a link to a folder, with a separator", Setup::LinkToFolder, "link/"},
        {"a read-only leftover probe", Setup::ReadOnlyProbe, "folder"},
        {"a leftover probe held open by another", Setup::HeldProbe, "folder"},
    };
    const fs::path probeName = ".~~check~~access~~";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        MakeOutside(temp.Path() / "outside");
        WriteBytes(temp.Path() / "file.txt", "file");
        fs::create_directory(temp.Path() / "folder");
        fs::create_directory_symlink(temp.Path() / "outside", temp.Path() / "link");
        // Declared outside the if, so the exclusive handle stays open through the check and closes
        // at the end of each iteration.
        File holder;
        if (c.setup == Setup::ReadOnlyProbe || c.setup == Setup::HeldProbe) {
            WriteBytes(temp.Path() / "folder" / probeName, "left");
        }
        if (c.setup == Setup::ReadOnlyProbe) {
            SetReadOnly(temp.Path() / "folder" / probeName, true);
        }
        if (c.setup == Setup::HeldProbe) {
            ASSERT_TRUE(
                holder.Open(ToU16(temp.Path() / "folder" / probeName), platform::kReadExclusive));
        }
        // Taken after the setup, so a refused probe must leave even the leftover file in place.
        const TreeSnapshot before = SnapshotTree(temp.Path());
        EXPECT_FALSE(CanWriteToFolder(temp.U16(c.folder)));
        EXPECT_EQ(SnapshotTree(temp.Path()), before);
    }
}

}  // namespace

// A folder that is there but cannot be opened or read must not list as empty: an empty
// listing would pass for the truth (a conversion or a key repair would miss entries).
TEST(ListFolderFailureTest, AFolderThatCannotBeReadIsAFailure) {
    FaultGuard faults;
    TempFolder temp;
    WriteBytes(temp.Path() / "folder" / "a.txt", "a");
    struct Case {
        const char* name;
        platform::Call call;
        bool listed;
    };
    const Case cases[] = {
        {"its kind cannot be read", platform::Call::LinkStat, false},
        {"it cannot be opened", platform::Call::OpenFolder, false},
        {"its entries cannot be read", platform::Call::ReadFolder, false},
        {"closing it fails", platform::Call::CloseFolder, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NameList folders;
        NameList files;
        // Reset at the start of each case, so a fault armed but not reached in the previous case
        // does not carry over.
        platform::fault::Reset();
        // Only the first call of the given kind fails. A failed close still counts as a listing,
        // with the names already read.
        platform::fault::FailCalls(c.call, EIO, 1);
        EXPECT_EQ(ListFolder(folders, files, temp.U16("folder") + u"/*"), c.listed);
        platform::fault::Reset();
        EXPECT_EQ(files, c.listed ? NameList{u"a.txt"} : NameList{});
    }
    NameList folders;
    NameList files;
    // A missing folder is not a failure: it lists as empty and returns true, unlike a folder that
    // is there but cannot be read.
    EXPECT_TRUE(ListFolder(folders, files, temp.U16("missing") + u"/*"))
        << "missing lists as empty";
    EXPECT_TRUE(files.empty());
}
