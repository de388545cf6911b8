// Program files: a program found on the search path as a shell finds a command, and the
// first bytes of the file that a start would run.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "launch_fixture.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/process.h"
#include "platform/testing/fault.h"
#include "support/env_guard.h"
#include "support/fault_guard.h"

namespace {

using launch_test::LaunchFolder;
namespace fs = std::filesystem;

// Every way a folder of PATH can hold, or not hold, a program named wine.
class SearchFolders {
  public:
    // Builds one folder under the root for each situation the cases name: "empty" holds no wine;
    // "first", "second" and "relative" hold a runnable script; "plain" holds a file that cannot be
    // run; in "folder", wine is a directory; "link" holds a symlink to first/wine; "dangling"
    // holds a symlink to nothing.
    SearchFolders() {
        fs::create_directory(Root() / "empty");
        Program("first");
        Program("second");
        Program("relative");
        std::ofstream(Folder("plain") / "wine") << "#!/bin/sh\n";
        // Read and write only, with no execute bit, so the file exists but is not runnable;
        // NotRunnablePassedOver and NoneRunnable depend on it being skipped.
        fs::permissions(Folder("plain") / "wine", fs::perms::owner_read | fs::perms::owner_write);
        // A directory named wine exists under that name, so the search has to tell a directory
        // from a program.
        fs::create_directories(Root() / "folder" / "wine");
        // The link's target is first/wine, yet LinkFollowedNameKept expects the link's own path
        // back, not the target.
        fs::create_symlink(Root() / "first" / "wine", Folder("link") / "wine");
        // The target "missing" is never created, so following this link fails.
        fs::create_symlink(Root() / "missing", Folder("dangling") / "wine");
    }

    const fs::path& Root() const { return folder_.Path(); }
    // `pattern` with each "{}" replaced by the root folder.
    std::string Expand(std::string pattern) const {
        // The search starts from the beginning each time, so every "{}" is replaced: with root
        // /t/search, "{}/a:{}/b" becomes "/t/search/a:/t/search/b".
        for (std::size_t at; (at = pattern.find("{}")) != std::string::npos;) {
            pattern.replace(at, 2, Root().string());
        }
        return pattern;
    }

  private:
    // create_directory leaves an existing directory as it is, so Program may call this twice for
    // the same name.
    fs::path Folder(const std::string& name) const {
        fs::create_directory(Root() / name);
        return Root() / name;
    }
    // owner_all makes the script runnable by its owner, which is what the cases count as a
    // program.
    void Program(const std::string& folder) const {
        std::ofstream(Folder(folder) / "wine") << "#!/bin/sh\n";
        fs::permissions(Folder(folder) / "wine", fs::perms::owner_all);
    }

    // Every folder the cases name lies under this one.
    LaunchFolder folder_{"search"};
};

// A case's PATH and expected result, both written with "{}" and expanded against a fresh
// SearchFolders.
struct SearchCase {
    const char* name;
    std::optional<std::string> path;  // PATH, "{}" standing for the folders; nothing: unset
    std::string expected;             // the same way; empty: none found
};

// Names the case in failure messages.
void PrintTo(const SearchCase& c, std::ostream* out) {
    *out << c.name;
}

// Each instance builds its own folders and PATH, so the cases do not affect one another.
class FindProgramTest : public testing::TestWithParam<SearchCase> {};

TEST_P(FindProgramTest, FindsWhatAShellWouldRun) {
    const SearchCase& c = GetParam();
    SearchFolders folders;
    EnvGuard environment;
    // With no value, PATH is put in the environment unset rather than set to "", which keeps
    // NoPath apart from EmptyPath.
    environment.Put("PATH", c.path ? std::optional(folders.Expand(*c.path)) : std::nullopt);
    // A relative folder of PATH would be looked for here.
    const fs::path current = fs::current_path();
    // The root holds "relative" and "first", so relative entries would resolve to real programs
    // here; finding none of them shows that such entries are passed over, not merely missing.
    fs::current_path(folders.Root());
    const std::optional<std::u16string> found = platform::FindProgramOnPath(u"wine");
    // Read right after the call, before anything else runs.
    const int error = platform::LastError();
    fs::current_path(current);
    if (c.expected.empty()) {
        // On failure, prints whatever was wrongly found.
        EXPECT_FALSE(found.has_value()) << platform::ToUtf8(found.value_or(u""));
        EXPECT_EQ(error, ENOENT);
        return;
    }
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(platform::ToUtf8(*found), folders.Expand(c.expected));
}

// In RelativeAndEmptyPassedOver, the leading, doubled and trailing empty entries and "relative",
// ".", "./first" all lead to wine from the root, yet only {}/second/wine counts; TrailingSeparator
// gives "{}/first/wine" with no doubled slash.
INSTANTIATE_TEST_SUITE_P(
    Folders, FindProgramTest,
    testing::Values(SearchCase{"FirstFolderThatHoldsIt", "{}/empty:{}/first:{}/second",
                               "{}/first/wine"},
                    SearchCase{"OrderOfThePath", "{}/second:{}/first", "{}/second/wine"},
                    SearchCase{"NotRunnablePassedOver", "{}/plain:{}/folder:{}/dangling:{}/second",
                               "{}/second/wine"},
                    SearchCase{"LinkFollowedNameKept", "{}/link:{}/second", "{}/link/wine"},
                    SearchCase{"TrailingSeparator", "{}/first/", "{}/first/wine"},
                    SearchCase{"RelativeAndEmptyPassedOver",
                               ":relative:.:./first::{}/second:", "{}/second/wine"},
                    SearchCase{"NoneRunnable", "{}/empty:{}/plain:{}/folder", ""},
                    SearchCase{"OnlyRelative", "relative", ""}, SearchCase{"EmptyPath", "", ""},
                    SearchCase{"NoPath", std::nullopt, ""}),
    [](const testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

// An empty name, or any name with a slash, is refused with EINVAL, even an absolute path.
TEST(FindProgramTest, RefusesANameThatIsNoCommand) {
    for (const std::u16string_view name : {u"", u"bin/wine", u"/usr/bin/wine"}) {
        EXPECT_FALSE(platform::FindProgramOnPath(name).has_value()) << platform::ToUtf8(name);
        EXPECT_EQ(platform::LastError(), EINVAL);
    }
}

// A folder where the file cannot be examined is passed over, as one without it.
TEST(FindProgramTest, PassesOverAFolderThatCannotBeExamined) {
    // For each call, only its first use fails, and "first" is searched first, so the failure hits
    // that folder and the search has to go on to "second".
    for (const platform::Call call :
         {platform::Call::ExtendedStat, platform::Call::FollowingAccess}) {
        SearchFolders folders;
        EnvGuard environment;
        environment.Set("PATH", folders.Expand("{}/first:{}/second"));
        FaultGuard guard;
        platform::fault::FailCalls(call, EIO, 1);
        const std::optional<std::u16string> found = platform::FindProgramOnPath(u"wine");
        // Without this check, a fault that never fired would let the test pass while proving
        // nothing.
        EXPECT_TRUE(platform::fault::Delivered()) << platform::CallName(call);
        ASSERT_TRUE(found.has_value()) << platform::CallName(call);
        EXPECT_EQ(platform::ToUtf8(*found), folders.Expand("{}/second/wine"));
    }
}

// count is the number of bytes asked for; expected is what comes back, which is shorter when the
// file is.
struct StartCase {
    const char* name;
    std::string content;  // the file's bytes
    std::size_t count;
    std::string expected;
};

// Names the case in failure messages.
void PrintTo(const StartCase& c, std::ostream* out) {
    *out << c.name;
}

class ReadProgramStartTest : public testing::TestWithParam<StartCase> {};

// The same bytes are read through the file and through a symlink to it, which shows the link is
// followed.
TEST_P(ReadProgramStartTest, ReadsTheFirstBytes) {
    const StartCase& c = GetParam();
    LaunchFolder folder;
    // Binary mode and the explicit length in the Windows case keep the embedded zero byte as
    // written.
    std::ofstream(folder.Path() / "program", std::ios::binary) << c.content;
    fs::create_symlink(folder.Path() / "program", folder.Path() / "link");
    for (const char* name : {"program", "link"}) {
        const std::optional<std::string> start = platform::ReadProgramStart(
            platform::FromNative((folder.Path() / name).string()), c.count);
        ASSERT_TRUE(start.has_value()) << name;
        EXPECT_EQ(*start, c.expected) << name;
    }
}

// "\x7F" and "ELF" are split because a hex escape would otherwise swallow the following E; Empty
// and NothingAsked show that reading no bytes still succeeds with "".
INSTANTIATE_TEST_SUITE_P(
    Files, ReadProgramStartTest,
    testing::Values(StartCase{"Windows", std::string("MZ\x90\0\x03", 5), 2, "MZ"},
                    StartCase{"Linux",
                              "\x7F"
                              "ELF\x02\x01",
                              2,
                              "\x7F"
                              "E"},
                    StartCase{"WholeShortFile", "MZ", 16, "MZ"}, StartCase{"OneByte", "M", 2, "M"},
                    StartCase{"Empty", "", 2, ""}, StartCase{"NothingAsked", "MZ", 0, ""}),
    [](const testing::TestParamInfo<StartCase>& info) { return info.param.name; });

TEST(ReadProgramStartTest, FailsForWhatCannotBeRead) {
    LaunchFolder folder;
    const fs::path program = folder.AddWindowsProgram();
    fs::create_symlink(folder.Path() / "absent", folder.Path() / "dangling");
    struct Case {
        fs::path path;
        int error;
    };
    // The dangling link gives ENOENT just like the absent file, since it is followed; the folder
    // itself gives EISDIR.
    for (const Case& c : {Case{folder.Path() / "absent", ENOENT},
                          Case{folder.Path() / "dangling", ENOENT}, Case{folder.Path(), EISDIR}}) {
        EXPECT_FALSE(platform::ReadProgramStart(platform::FromNative(c.path.string()), 2))
            << c.path;
        EXPECT_EQ(platform::LastError(), c.error) << c.path;
    }
    // Each call that reading depends on is failed in turn on a readable program, and the EIO has
    // to come back unchanged.
    for (const platform::Call call :
         {platform::Call::Open, platform::Call::FileStat, platform::Call::Read}) {
        FaultGuard guard;
        platform::fault::FailCalls(call, EIO);
        EXPECT_FALSE(platform::ReadProgramStart(platform::FromNative(program.string()), 2))
            << platform::CallName(call);
        EXPECT_EQ(platform::LastError(), EIO) << platform::CallName(call);
    }
}

}  // namespace
