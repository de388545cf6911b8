// What a path names on disk, the current folder, and free project names.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "path_test_support.h"
#include "storage/UtilFile.h"
#include "support/env_guard.h"
#include "support/fault_guard.h"

using namespace storage;

namespace {

namespace fs = std::filesystem;
using pathtest::ExpectUtilFileError;
using pathtest::ScratchFolder;
using pathtest::Wide;

// The temporary stream is closed at the end of the statement, so the one-byte file exists before
// the next step.
void MakeFile(const fs::path& path) {
    std::ofstream(path) << "x";
}

// --- GetPathKind ---

struct KindCase {
    std::u16string relative;
    PathKind kind;
};

// The kind ignores permissions, and a symbolic link counts as PathFile whatever its target, even a
// dangling one. A missing parent, or a file used as a folder ("f/x"), gives PathMissing. A
// trailing separator on a folder still gives PathFolder.
TEST(GetPathKind, TellsFilesFoldersAndMissingEntries) {
    ScratchFolder scratch;
    MakeFile(scratch.path() / "f");
    fs::create_directory(scratch.path() / "d");
    fs::create_directory(scratch.path() / "ro");
    fs::permissions(scratch.path() / "ro", fs::perms::owner_read | fs::perms::owner_exec |
                                               fs::perms::group_read | fs::perms::others_read);
    MakeFile(scratch.path() / "ro-file");
    fs::permissions(scratch.path() / "ro-file", fs::perms::owner_read);
    fs::create_directory_symlink(scratch.path() / "d", scratch.path() / "link-to-folder");
    fs::create_symlink(scratch.path() / "nowhere", scratch.path() / "dangling");

    // A lone high surrogate is not valid UTF-16, so the name cannot be converted for the platform.
    const std::u16string loneSurrogate(1, char16_t{0xD800});
    const std::vector<KindCase> cases = {
        {u"f", PathFile},
        {u"d", PathFolder},
        {u"ro", PathFolder},
        {u"ro-file", PathFile},
        // A symbolic link is an entry of its own, never followed.
        {u"link-to-folder", PathFile},
        {u"dangling", PathFile},
        {u"missing", PathMissing},
        {u"missing/f", PathMissing},
        {u"f/x", PathMissing},
        {u"d/", PathFolder},
        // A name the platform cannot take cannot be examined.
        {u"bad" + loneSurrogate, PathUnknown},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.relative));
        EXPECT_EQ(GetPathKind(scratch.Text(c.relative)), c.kind);
    }
    // An empty path names no entry: the system answers "not found" for it.
    EXPECT_EQ(GetPathKind(u""), PathMissing);
}

// With the link-status call failing, only ENOENT and ENOTDIR mean PathMissing; every other error
// listed gives PathUnknown. A fresh FaultGuard is made for each case.
TEST(GetPathKind, AnyOtherFailureIsUnknown) {
    ScratchFolder scratch;
    MakeFile(scratch.path() / "f");
    struct FaultCase {
        int error;
        PathKind kind;
    };
    for (const FaultCase c : {FaultCase{EACCES, PathUnknown}, FaultCase{ELOOP, PathUnknown},
                              FaultCase{ENAMETOOLONG, PathUnknown}, FaultCase{ENOENT, PathMissing},
                              FaultCase{ENOTDIR, PathMissing}}) {
        SCOPED_TRACE(c.error);
        FaultGuard faults;
        platform::fault::FailCalls(platform::Call::LinkStat, c.error);
        EXPECT_EQ(GetPathKind(scratch.Text(u"f")), c.kind);
    }
}

// --- GetCurrentFolder ---

TEST(GetCurrentFolder, GivesTheProcessCurrentFolder) {
    ScratchFolder scratch;
    pathtest::CurrentFolderGuard keep;
    fs::current_path(scratch.path());
    EXPECT_EQ(GetCurrentFolder(), fs::current_path().u16string());
}

// A failed query gives an empty string instead of raising.
TEST(GetCurrentFolder, IsEmptyWhenItCannotBeRead) {
    FaultGuard faults;
    platform::fault::FailCalls(platform::Call::CurrentFolder, EACCES);
    EXPECT_EQ(GetCurrentFolder(), u"");
}

TEST(GetCurrentFolder, IsEmptyWhenTooLongForAPath) {
    pathtest::UtilFileErrorTexts texts;
    ScratchFolder scratch;
    pathtest::CurrentFolderGuard keep;
    // Climb down one name at a time: the whole path is longer than the platform takes.
    const std::string name(250, 'd');
    fs::current_path(scratch.path());
    int depth = 0;
    for (; depth < 18; ++depth) {
        fs::create_directory(name);
        fs::current_path(name);
    }
    EXPECT_EQ(GetCurrentFolder(), u"");
    // GetFullPath raises because its one-argument form needs this unreadable current folder.
    ExpectUtilFileError([] { GetFullPath(u"x"); }, 128);
    // Climbs back out one level at a time, so each folder is empty when it is removed.
    for (; depth > 0; --depth) {
        fs::current_path("..");
        fs::remove(name);
    }
}

// --- MakeUniqueProjectFileName ---

enum class Entry { File, Folder, DanglingLink };

struct UniqueCase {
    std::vector<std::pair<std::string, Entry>> existing;
    std::u16string base;  // relative to the scratch folder, which is made current
    std::u16string name;
};

// The plain name base.mdpj comes first, then base_N.mdpj with N counting in lowercase hexadecimal
// from 0. Any existing entry takes a name, whether a file, a folder or a dangling link. "P.MDPJ"
// does not block "p.mdpj", so names are compared by the file system as given. A % in the base is
// kept as text, not read as a format.
TEST(MakeUniqueProjectFileName, ReturnsTheFirstFreeNameKeepingTheBaseAsGiven) {
    // p.mdpj and p_0 to p_9 are all taken, so the next hexadecimal number, a, is chosen.
    std::vector<std::pair<std::string, Entry>> plainToNine = {{"p.mdpj", Entry::File}};
    for (const char digit : std::string("0123456789")) {
        plainToNine.emplace_back(std::string("p_") + digit + ".mdpj", Entry::File);
    }
    const std::vector<UniqueCase> cases = {
        {{}, u"p", u"p.mdpj"},
        {{{"p.mdpj", Entry::Folder}}, u"p", u"p_0.mdpj"},
        {{{"p.mdpj", Entry::DanglingLink}}, u"p", u"p_0.mdpj"},
        {{{"P.MDPJ", Entry::Folder}}, u"p", u"p.mdpj"},
        {{{"p.mdpj", Entry::File}, {"p_0.mdpj", Entry::Folder}}, u"p", u"p_1.mdpj"},
        {plainToNine, u"p", u"p_a.mdpj"},
        // The test uses the absolute form; the result keeps the base as the caller wrote it.
        {{{"p.mdpj", Entry::Folder}}, u"sub/../p", u"sub/../p_0.mdpj"},
        {{{"p.mdpj", Entry::Folder}, {"p_0.mdpj", Entry::Folder}}, u"sub/../p", u"sub/../p_1.mdpj"},
        {{{"p.mdpj", Entry::Folder}}, u"./p", u"./p_0.mdpj"},
        {{{"d", Entry::Folder}, {"d/Untitled.mdpj", Entry::Folder}},
         u"d/Untitled",
         u"d/Untitled_0.mdpj"},
        {{{"100%s.mdpj", Entry::Folder}}, u"100%s", u"100%s_0.mdpj"},
    };
    for (const UniqueCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.base));
        // Each case gets a fresh scratch folder, so entries from one case never affect another.
        ScratchFolder scratch;
        for (const auto& [name, kind] : c.existing) {
            const fs::path path = scratch.path() / name;
            switch (kind) {
                case Entry::File:
                    MakeFile(path);
                    break;
                case Entry::Folder:
                    fs::create_directory(path);
                    break;
                case Entry::DanglingLink:
                    fs::create_symlink(scratch.path() / "nowhere", path);
                    break;
            }
        }
        pathtest::CurrentFolderGuard keep;
        fs::current_path(scratch.path());
        EXPECT_EQ(MakeUniqueProjectFileName(c.base), c.name);
        // An absolute base gives the same choice.
        EXPECT_EQ(MakeUniqueProjectFileName(scratch.Text(c.base)), scratch.Text(c.name));
    }
}

TEST(MakeUniqueProjectFileName, ANameThatCannotBeExaminedIsTaken) {
    ScratchFolder scratch;
    FaultGuard faults;
    // Only the first examination fails, so the plain name counts as taken and _0 is chosen.
    platform::fault::FailCalls(platform::Call::LinkStat, EACCES, 1);
    EXPECT_EQ(MakeUniqueProjectFileName(scratch.Text(u"p")), scratch.Text(u"p_0.mdpj"));
}

TEST(MakeUniqueProjectFileName, GivesUpAfterTenThousandNames) {
    pathtest::UtilFileErrorTexts texts;
    ScratchFolder scratch;
    FaultGuard faults;
    // Every name reads as taken.
    platform::fault::FailCalls(platform::Call::LinkStat, EACCES);
    // After the last candidate the call raises 159 rather than returning a name.
    ExpectUtilFileError([&] { MakeUniqueProjectFileName(scratch.Text(u"p")); }, 159);
    // The plain name and the numbers 0 to 270e (9998) were tried, one examination each.
    EXPECT_EQ(platform::fault::CallCount(), 10000);
}

// A path of exactly `length` characters below `folder` whose folders do not exist.
std::u16string MissingPathOfLength(const std::u16string& folder, std::size_t length) {
    // Requires length to exceed folder.size() by at least two. Example: with 450 characters left,
    // one 201-character step leaves 249, a second leaves 48, and the final "/" takes 47 'm's.
    std::u16string path = folder;
    while (length - path.size() > 201) {
        path += u'/' + std::u16string(200, u'm');
    }
    path += u'/' + std::u16string(length - path.size() - 1, u'm');
    return path;
}

TEST(MakeUniqueProjectFileName, RaisesWhenACandidateReachesThePathLimit) {
    pathtest::UtilFileErrorTexts texts;
    ScratchFolder scratch;
    // Plain candidate of 4095 characters: allowed, and free.
    const std::u16string fits = MissingPathOfLength(scratch.Text(), kNativeMaxPath - 6);
    EXPECT_EQ(MakeUniqueProjectFileName(fits), fits + u".mdpj");
    // Plain candidate of 4096 characters.
    const std::u16string tooLong = MissingPathOfLength(scratch.Text(), kNativeMaxPath - 5);
    ExpectUtilFileError([&] { MakeUniqueProjectFileName(tooLong); }, 145);
    // The plain candidate fits but is taken; the numbered one ("_0") is too long.
    FaultGuard faults;
    platform::fault::FailCalls(platform::Call::LinkStat, EACCES, 1);
    // Adding "_0" makes the numbered candidate two characters longer than the plain one, so it
    // reaches the limit and raises 145.
    ExpectUtilFileError([&] { MakeUniqueProjectFileName(fits); }, 145);
}

// Both failures raise 128, the value GetFullPath errors carry, before any candidate is examined.
TEST(MakeUniqueProjectFileName, RaisesWhenTheBaseCannotBeMadeAbsolute) {
    pathtest::UtilFileErrorTexts texts;
    ExpectUtilFileError([] { MakeUniqueProjectFileName(u""); }, 128);
    FaultGuard faults;
    platform::fault::FailCalls(platform::Call::CurrentFolder, ENOENT);
    ExpectUtilFileError([] { MakeUniqueProjectFileName(u"Untitled"); }, 128);
}

}  // namespace
