// The program's arguments as the system's UTF-16 text, and a child started with an
// argument vector: each argument arrives whole, whatever blanks, quotes, backslashes and
// letters outside ASCII it holds.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/process.h"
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
    platform::ChildStatus status;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while ((status = platform::PollChild(*child)).state == platform::ChildState::Running &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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

}  // namespace
