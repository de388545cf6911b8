#include "platform/process.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "launch_fixture.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/posix/syscalls.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"

namespace {

using launch_test::LaunchFolder;
using launch_test::ReadText;
using launch_test::RunToEnd;
using platform::ChildState;

std::u16string Wide(const std::string& text) {
    return platform::FromNative(text);
}

// Starts the stand-in with a chosen argument vector and waits until it has recorded it.
std::vector<std::string> ArgumentsSeen(const std::vector<std::string>& arguments) {
    // A fresh folder per call keeps each case's args.txt apart from the others.
    LaunchFolder folder;
    const auto program = folder.AddStandIn("exit 0");
    std::vector<std::u16string> vector;
    for (const std::string& argument : arguments) {
        vector.push_back(Wide(argument));
    }
    // The raw vector is passed, so its first element, not the program path, is the child's own
    // name.
    const auto child = platform::StartProcess(Wide(program.string()), vector, {});
    EXPECT_TRUE(child.has_value());
    // `child &&` keeps WaitForEnd from being reached when the start failed, since EXPECT does not
    // return.
    EXPECT_TRUE(child && launch_test::WaitForEnd(*child).ended);
    return folder.StandInArguments();
}

TEST(StartProcessTest, PassesTheArgumentVectorUnchanged) {
    // These cases cover blanks, an empty argument, quotes, backslashes, shell metacharacters and
    // non-ASCII text. Each must come back unchanged, which shows that no shell parses the vector.
    const std::vector<std::vector<std::string>> cases = {
        {"/any/own name", "-histview"},
        {"Quorvel.exe", "two words", "", "\"quoted\"", "a\\b"},
        {"x", "; touch hacked", "$(id)", "`id`", "*", "> out", "|", "&&"},
        {"x", "Grüße", "日本"},
    };
    for (const auto& arguments : cases) {
        EXPECT_EQ(ArgumentsSeen(arguments), arguments);
    }
}

std::map<std::string, std::string> EnvironmentSeen(const std::vector<std::string>& changes) {
    LaunchFolder folder;
    const auto program = folder.AddStandIn("exit 0");
    std::vector<std::u16string> wideChanges;
    for (const std::string& change : changes) {
        wideChanges.push_back(Wide(change));
    }
    const auto child =
        platform::StartProcess(Wide(program.string()), {u"Quorvel.exe"}, wideChanges);
    EXPECT_TRUE(child.has_value());
    EXPECT_TRUE(child && launch_test::WaitForEnd(*child).ended);
    std::map<std::string, std::string> seen;
    std::ifstream lines(folder.Path() / "env.txt");
    for (std::string line; std::getline(lines, line);) {
        // Each line of env.txt is a name followed by either "=value" or " unset". Splitting at the
        // first '=' or blank keeps that separator in the value, so "HOME=/elsewhere" gives key
        // HOME with value "=/elsewhere", and an empty value stays distinct from an unset one.
        const std::size_t split = line.find_first_of("= ");
        seen[line.substr(0, split)] = line.substr(split);
    }
    return seen;
}

TEST(StartProcessTest, AppliesEnvironmentChangesToTheOwnEnvironment) {
    const char* home = std::getenv("HOME");
    // The expected value of HOME follows this test's own environment, since a child with no
    // changes inherits it.
    const std::string inherited = home != nullptr ? "=" + std::string(home) : " unset";
    struct Case {
        std::vector<std::string> changes;
        std::map<std::string, std::string> seen;
    };
    // In order: no change; a value that itself holds '=' and a blank, split only at the first '=';
    // two variables set at once; and a bare name, which removes the variable.
    const Case cases[] = {
        {{}, {{"HOME", inherited}, {"QUORVEL_PROBE", " unset"}, {"DESKTOP_STARTUP_ID", " unset"}}},
        {{"QUORVEL_PROBE=a b=c"},
         {{"HOME", inherited}, {"QUORVEL_PROBE", "=a b=c"}, {"DESKTOP_STARTUP_ID", " unset"}}},
        {{"HOME=/elsewhere", "DESKTOP_STARTUP_ID=id-1"},
         {{"HOME", "=/elsewhere"}, {"QUORVEL_PROBE", " unset"}, {"DESKTOP_STARTUP_ID", "=id-1"}}},
        {{"HOME"},
         {{"HOME", " unset"}, {"QUORVEL_PROBE", " unset"}, {"DESKTOP_STARTUP_ID", " unset"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EnvironmentSeen(c.changes), c.seen) << testing::PrintToString(c.changes);
    }
}

TEST(StartProcessTest, KeepsTheCurrentFolder) {
    LaunchFolder folder;
    const auto program = folder.AddStandIn("exit 0");
    const auto child = platform::StartProcess(Wide(program.string()), {u"Quorvel.exe"}, {});
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE(launch_test::WaitForEnd(*child).ended);
    // The child writes its working folder to cwd.txt, and it must match this test's folder.
    EXPECT_EQ(ReadText(folder.Path() / "cwd.txt"), std::filesystem::current_path().string());
}

TEST(StartProcessTest, FailsForWhatCannotBeRun) {
    LaunchFolder folder;
    std::ofstream(folder.Path() / "script")
        << "echo started > '" << (folder.Path() / "started.txt").string() << "'\n";
    std::filesystem::permissions(folder.Path() / "script", std::filesystem::perms::owner_all);
    std::ofstream(folder.Path() / "plain") << "not a program\n";
    std::filesystem::permissions(folder.Path() / "plain", std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write);
    struct Case {
        std::string program;
        int error;
    };
    // plain has no execute bit and a folder cannot be executed, so both give EACCES. missing gives
    // ENOENT.
    const Case cases[] = {
        {(folder.Path() / "missing").string(), ENOENT},
        {(folder.Path() / "plain").string(), EACCES},
        // A text without "#!" is not handed to a shell.
        {(folder.Path() / "script").string(), ENOEXEC},
        {folder.Path().string(), EACCES},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(platform::StartProcess(Wide(c.program), {Wide(c.program)}, {}).has_value())
            << c.program;
        EXPECT_EQ(platform::LastError(), c.error) << c.program;
    }
    // The absent marker file shows that no case ran the script through a shell.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "started.txt"));
}

TEST(StartProcessTest, RefusesAnEmptyVectorAndUnconvertibleText) {
    const std::u16string program = Wide(QUORVEL_STANDIN);
    // An empty vector is refused with EINVAL before any start is tried.
    EXPECT_FALSE(platform::StartProcess(program, {}, {}).has_value());
    EXPECT_EQ(platform::LastError(), EINVAL);
    // A lone high surrogate has no UTF-8 form. It must be refused with EILSEQ whether it appears
    // in an argument or in an environment change.
    const std::u16string unpaired(1, u'\xD800');
    EXPECT_FALSE(platform::StartProcess(program, {program, unpaired}, {}).has_value());
    EXPECT_EQ(platform::LastError(), EILSEQ);
    EXPECT_FALSE(platform::StartProcess(program, {program}, {u"X=" + unpaired}).has_value());
    EXPECT_EQ(platform::LastError(), EILSEQ);
}

TEST(StartProcessTest, ReportsAFailedSpawn) {
    FaultGuard guard;
    LaunchFolder folder;
    const auto program = folder.AddStandIn("exit 0");
    // Only the Spawn call fails, with EAGAIN, and StartProcess is expected to pass that errno on
    // unchanged.
    platform::fault::FailCalls(platform::Call::Spawn, EAGAIN);
    EXPECT_FALSE(platform::StartProcess(Wide(program.string()), {u"Quorvel.exe"}, {}).has_value());
    EXPECT_EQ(platform::LastError(), EAGAIN);
}

TEST(PollChildTest, ReportsTheExitCode) {
    // 255 is the largest exit status a process can report.
    for (const int code : {0, 7, 255}) {
        LaunchFolder folder;
        const auto program = folder.AddStandIn("exit " + std::to_string(code));
        const auto result = RunToEnd(program, {}, {});
        ASSERT_TRUE(result.ended) << code;
        EXPECT_EQ(result.status.state, ChildState::Exited);
        EXPECT_EQ(result.status.code, code);
    }
}

TEST(PollChildTest, ReportsRunningThenKilledOnce) {
    LaunchFolder folder;
    const auto program = folder.AddStandIn("stay");
    const auto child = platform::StartProcess(Wide(program.string()), {u"Quorvel.exe"}, {});
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE(folder.StandInProcess().has_value());
    EXPECT_EQ(platform::PollChild(*child).state, ChildState::Running);
    // Killed by another hand, so that PollChild does the reaping.
    ASSERT_EQ(platform::sys::Kill(*child, SIGTERM), 0);
    platform::ChildStatus status;
    const auto deadline = std::chrono::steady_clock::now() + launch_test::kRunLimit;
    do {
        status = platform::PollChild(*child);
    } while (status.state == ChildState::Running && std::chrono::steady_clock::now() < deadline);
    EXPECT_EQ(status.state, ChildState::Killed);
    EXPECT_EQ(status.code, SIGTERM);
    // The first non-Running poll has reaped the child, so a second poll fails with ECHILD.
    EXPECT_EQ(platform::PollChild(*child).state, ChildState::Failed);
    EXPECT_EQ(platform::LastError(), ECHILD);
}

TEST(PollChildTest, ReportsAFailedWait) {
    FaultGuard guard;
    LaunchFolder folder;
    const auto program = folder.AddStandIn("stay");
    const auto child = platform::StartProcess(Wide(program.string()), {u"Quorvel.exe"}, {});
    ASSERT_TRUE(child.has_value());
    platform::fault::FailCalls(platform::Call::WaitChild, EINVAL);
    EXPECT_EQ(platform::PollChild(*child).state, ChildState::Failed);
    EXPECT_EQ(platform::LastError(), EINVAL);
    platform::fault::Reset();
    EXPECT_TRUE(platform::EndProcess(*child));
}

TEST(EndProcessTest, EndsAndReapsAChild) {
    LaunchFolder folder;
    const auto program = folder.AddStandIn("stay");
    const auto child = platform::StartProcess(Wide(program.string()), {u"Quorvel.exe"}, {});
    ASSERT_TRUE(child.has_value());
    ASSERT_TRUE(folder.StandInProcess().has_value());
    EXPECT_TRUE(platform::EndProcess(*child));
    // Reaped: neither running nor left as a zombie, and no longer a child to wait for.
    EXPECT_FALSE(launch_test::IsRunning(*child));
    EXPECT_EQ(platform::PollChild(*child).state, ChildState::Failed);
    // The child is already gone, so a second EndProcess reports ESRCH.
    EXPECT_FALSE(platform::EndProcess(*child));
    EXPECT_EQ(platform::LastError(), ESRCH);
}

// Stands in for kill(2) so that a wrong number can never reach the real call.
std::vector<pid_t> gSignalled;
// Fails with ESRCH for every number, so EndProcess(12345) returns false without any process being
// signalled.
int RecordingKill(pid_t process, int) {
    gSignalled.push_back(process);
    errno = ESRCH;
    return -1;
}

TEST(EndProcessTest, NeverSignalsAGroupOrEveryProcess) {
    gSignalled.clear();
    platform::sys::Current().kill = RecordingKill;
    // 0, -1 and negative numbers address a process group or every process, and must be refused
    // before kill is called.
    const bool endedZero = platform::EndProcess(0);
    const bool endedAll = platform::EndProcess(-1);
    const bool endedGroup = platform::EndProcess(-12345);
    const bool endedOne = platform::EndProcess(12345);
    // The original is restored as soon as the calls are done, so the tests that follow signal for
    // real. The results are kept in locals and checked after that.
    platform::sys::Current().kill = platform::sys::Original().kill;
    EXPECT_FALSE(endedZero);
    EXPECT_FALSE(endedAll);
    EXPECT_FALSE(endedGroup);
    EXPECT_FALSE(endedOne);
    EXPECT_EQ(gSignalled, std::vector<pid_t>{12345});
}

TEST(WaitForReadableTest, TellsReadableFromFailed) {
    LaunchFolder folder;
    std::ofstream(folder.Path() / "data") << "x";
    const platform::Handle file =
        platform::OpenFile(Wide((folder.Path() / "data").string()), platform::kReadShared);
    ASSERT_NE(file, platform::kInvalidHandle);
    EXPECT_EQ(platform::WaitForReadable(file, 1000), platform::WaitResult::Readable);
    platform::CloseFile(file);
    // The same handle value, now closed, and -1 must both be told apart from a timeout.
    EXPECT_EQ(platform::WaitForReadable(file, 10), platform::WaitResult::Failed);
    EXPECT_EQ(platform::WaitForReadable(-1, 10), platform::WaitResult::Failed);
}

TEST(WaitForReadableTest, TimesOutOnAQuietConnection) {
    if (!launch_test::DisplayAvailable()) {
        GTEST_SKIP() << "no X display can be opened (set DISPLAY, for example to an Xvfb server)";
    }
    // A separate connection, on which nothing has been requested, so the server sends nothing and
    // the wait must run out.
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto result = platform::WaitForReadable(xcb_get_file_descriptor(connection), 200);
    xcb_disconnect(connection);
    EXPECT_EQ(result, platform::WaitResult::TimedOut);
}

}  // namespace
