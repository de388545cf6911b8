// The program's arguments as the system's UTF-16 text, and a child started with an
// argument vector: each argument arrives whole, whatever blanks, quotes, backslashes and
// letters outside ASCII it holds; the folder and output files a child is given.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/process.h"
#include "support/child_wait.h"
#include "support/temp_folder.h"

namespace {

constexpr char16_t kOutVariable[] = u"QUORVEL_ARGUMENTS_OUT";

TEST(ProgramArgumentsTest, PosixArgumentsAreTheTextOfTheirBytes) {
#if defined(_WIN32)
    GTEST_SKIP() << "Windows reads its own UTF-16 command line";
#else
    const char* argv[] = {"salvane", "--console", "/tmp/Zu\xCC\x88rich \xE2\x82\xAC.mdpj", "\xFF"};
    const std::vector<std::u16string> arguments = platform::GetProgramArguments(4, argv);
    EXPECT_EQ(arguments,
              (std::vector<std::u16string>{u"salvane", u"--console",
                                           u"/tmp/Zu\u0308rich \u20AC.mdpj", u"\xDCFF"}));
#endif
}

// Run as a child by the test below: writes the arguments it was given, one a line.
TEST(ProgramArgumentsTest, Child) {
    const std::optional<std::u16string> out = platform::GetEnvironmentVariable(kOutVariable);
    if (!out) {
        GTEST_SKIP() << "only run as the child of ArriveWholeInAChild";
    }
    std::u16string text;
    for (const std::u16string& argument : platform::GetProgramArguments(0, nullptr)) {
        text += argument + u"\n";
    }
    WriteBytes(std::filesystem::path(*out), platform::ToUtf8(text));
}

TEST(ProgramArgumentsTest, ArriveWholeInAChild) {
#if !defined(_WIN32)
    GTEST_SKIP() << "a POSIX child takes its arguments from its argument vector as they are";
#else
    TempFolder temp;
    const std::u16string out = temp.U16("arguments.txt");
    const std::vector<std::u16string> tricky = {u"Z\u00FCrich \u00E4 \u20AC.mdpj",
                                                u"with \"quotes\" inside",
                                                u"C:\\trailing\\",
                                                u"",
                                                u"a\\\\\"b",
                                                u"\u65E5\u672C"};
    std::vector<std::u16string> arguments = {u"platform_tests",
                                             u"--gtest_filter=ProgramArgumentsTest.Child"};
    arguments.insert(arguments.end(), tricky.begin(), tricky.end());
    const std::optional<std::u16string> self = platform::GetModulePath();
    ASSERT_TRUE(self);
    const std::optional<platform::ProcessId> child =
        platform::StartProcess(*self, arguments, {std::u16string(kOutVariable) + u"=" + out});
    ASSERT_TRUE(child) << platform::LastError();
    const platform::ChildStatus status = WaitForChild(*child, std::chrono::seconds(60));
    ASSERT_EQ(status.state, platform::ChildState::Exited);
    EXPECT_EQ(status.code, 0);
    std::u16string expected;
    for (const std::u16string& argument : arguments) {
        expected += argument + u"\n";
    }
    std::u16string written;
    platform::FromUtf8(ReadBytes(temp.Path() / "arguments.txt"), written);
    // The child's own name is the path it was started from.
    EXPECT_EQ(written.substr(written.find(u'\n')), expected.substr(expected.find(u'\n')));
#endif
}

constexpr char16_t kSetupVariable[] = u"QUORVEL_SETUP_CHILD";

// Run as a child by the test below: tells its current folder on the standard output and
// a line on the standard error.
TEST(ChildSetupTest, Child) {
    if (!platform::GetEnvironmentVariable(kSetupVariable)) {
        GTEST_SKIP() << "only run as the child of RunsInItsFolderWithItsOutputFiles";
    }
    const std::optional<std::u16string> folder = platform::GetCurrentFolder();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(platform::WriteStandardOutput("folder=" + platform::ToUtf8(*folder) + "\n"));
    EXPECT_TRUE(platform::WriteStandardError("to the error stream\n"));
}

// A child gets the folder and the output files it is given; output files that cannot be
// made keep it from starting.
TEST(ChildSetupTest, RunsInItsFolderWithItsOutputFiles) {
    TempFolder temp;
    std::filesystem::create_directories(temp.Path() / "work place");
    const std::optional<std::u16string> self = platform::GetModulePath();
    ASSERT_TRUE(self);
    const std::vector<std::u16string> arguments = {*self, u"--gtest_filter=ChildSetupTest.Child"};
    const std::vector<std::u16string> environment = {std::u16string(kSetupVariable) + u"=1"};
    WriteBytes(temp.Path() / "out.txt", "an older text that is replaced");

    const std::optional<platform::ProcessId> child =
        platform::StartProcess(*self, arguments, environment,
                               {temp.U16("work place"), temp.U16("out.txt"), temp.U16("err.txt")});
    ASSERT_TRUE(child) << platform::LastError();
    const platform::ChildStatus status = WaitForChild(*child, std::chrono::seconds(60));
    ASSERT_EQ(status.state, platform::ChildState::Exited);
    EXPECT_EQ(status.code, 0);
    const std::string out = ReadBytes(temp.Path() / "out.txt");
    EXPECT_NE(out.find("folder=" + (temp.Path() / "work place").string() + "\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("older text"), std::string::npos);
    EXPECT_EQ(ReadBytes(temp.Path() / "err.txt"), "to the error stream\n");

    EXPECT_FALSE(platform::StartProcess(*self, arguments, environment,
                                        {u"", temp.U16("missing/out.txt"), u""}));
    EXPECT_EQ(platform::LastError(), ENOENT);
}

}  // namespace
