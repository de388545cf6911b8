// Launchory on Windows: it starts Quorvel.exe from its own folder with "-histview", the
// program's path quoted, and tells by its exit code whether Quorvel became ready for
// input. A stand-in plays Quorvel: one with a message loop, one without.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/native_text.h"
#include "platform/process.h"
#include "platform/testing/fault.h"
#include "support/child_wait.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

enum class Standin { WithWindow, WithoutMessageLoop, None };

// A folder with a copy of Launchory (under `launcherName`) and, unless None, a stand-in
// named Quorvel.exe beside it.
class LaunchoryWindowsTest : public ::testing::Test {
  protected:
    fs::path Prepare(const fs::path& folder, Standin standin,
                     const std::string& launcherName = "launchory.exe") {
        fs::create_directories(folder);
        fs::copy_file(QUORVEL_LAUNCHORY, folder / launcherName);
        if (standin != Standin::None) {
            fs::copy_file(
                standin == Standin::WithWindow ? QUORVEL_STANDIN_WINDOW : QUORVEL_STANDIN_CONSOLE,
                folder / "Quorvel.exe");
        }
        folder_ = folder;
        return folder / launcherName;
    }

    // Runs Launchory to its end; its exit code, or nothing when it did not end in time.
    static std::optional<int> Run(const fs::path& launcher,
                                  std::vector<std::u16string> extraArguments = {}) {
        std::vector<std::u16string> arguments = {ToU16(launcher)};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        const auto child = platform::StartProcess(ToU16(launcher), arguments, {});
        if (!child) {
            return std::nullopt;
        }
        const platform::ChildStatus status = WaitForChild(*child, 60s);
        return status.state == platform::ChildState::Exited ? std::optional(status.code)
                                                            : std::nullopt;
    }

    // What the stand-in recorded once it has ended, so that its folder can be removed.
    std::string CommandLineOfTheEndedStandin() const {
        for (auto waited = 0ms; waited < 30s && !fs::exists(folder_ / "ended.txt");
             waited += 20ms) {
            std::this_thread::sleep_for(20ms);
        }
        return ReadBytes(folder_ / "cmdline.txt");
    }

    TempFolder temp_;
    fs::path folder_;
};

TEST_F(LaunchoryWindowsTest, StartsQuorvelInHistoryViewAndEndsWhenItIsReady) {
    const fs::path launcher = Prepare(temp_.Path() / "App", Standin::WithWindow);
    EXPECT_EQ(Run(launcher, {u"--not-for-quorvel", u"x"}), 1);
    // Launchory's own arguments do not reach Quorvel. A path without blanks needs no quotes.
    EXPECT_EQ(CommandLineOfTheEndedStandin(),
              (temp_.Path() / "App" / "Quorvel.exe").string() + " -histview");
}

TEST_F(LaunchoryWindowsTest, AFolderWithBlanksAndAnotherNameStillStartQuorvelBesideIt) {
    // Unquoted, this path would make Windows try C:\...\Program first.
    const fs::path launcher =
        Prepare(temp_.Path() / "Program Files" / "App", Standin::WithWindow, "Start Here.exe");
    EXPECT_EQ(Run(launcher), 1);
    EXPECT_EQ(
        CommandLineOfTheEndedStandin(),
        "\"" + (temp_.Path() / "Program Files" / "App" / "Quorvel.exe").string() + "\" -histview");
}

TEST_F(LaunchoryWindowsTest, WithoutQuorvelTheExitCodeIsZero) {
    const fs::path launcher = Prepare(temp_.Path() / "App", Standin::None);
    EXPECT_EQ(Run(launcher), 0);
}

TEST_F(LaunchoryWindowsTest, AQuorvelWithoutMessageLoopGivesZeroAndKeepsRunning) {
    const fs::path launcher = Prepare(temp_.Path() / "App", Standin::WithoutMessageLoop);
    EXPECT_EQ(Run(launcher), 0);
    // Launchory ended while the stand-in, which lives for seconds, still ran.
    EXPECT_FALSE(fs::exists(folder_ / "ended.txt"));
    EXPECT_EQ(CommandLineOfTheEndedStandin(),
              (temp_.Path() / "App" / "Quorvel.exe").string() + " -histview");
}

// The wait itself, on a stand-in started here: a planned failure of the call is told as
// one, and the child is still waited for afterwards.
TEST_F(LaunchoryWindowsTest, TheWaitForInputReportsAFailedCall) {
    FaultGuard faults;
    Prepare(temp_.Path() / "App", Standin::WithWindow);
    const std::u16string quorvel = ToU16(folder_ / "Quorvel.exe");
    const auto child = platform::StartProcess(quorvel, {quorvel, u"-histview"}, {});
    ASSERT_TRUE(child.has_value()) << platform::LastError();

    platform::fault::FailCalls(platform::Call::WaitIdle, EIO);
    EXPECT_FALSE(platform::WaitUntilIdleForInput(*child));
    EXPECT_EQ(platform::LastError(), EIO);
    platform::fault::Reset();
    EXPECT_TRUE(platform::WaitUntilIdleForInput(*child)) << platform::LastError();
    EXPECT_NE(CommandLineOfTheEndedStandin(), "");
    EXPECT_FALSE(platform::WaitUntilIdleForInput(-1));
    EXPECT_EQ(platform::LastError(), ECHILD);
}

}  // namespace
