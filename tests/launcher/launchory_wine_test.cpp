// Launchory with a Quorvel.exe for Windows: started through a stand-in for wine on the
// search path, which runs the Quorvel stand-in in its own process, as wine does.
#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

#include "launch_fixture.h"

namespace {

using launch_test::LaunchFolder;
using launch_test::ReadText;
using launch_test::RunToEnd;
namespace fs = std::filesystem;

const char* const kNoDisplayMessage =
    "no X display can be opened (set DISPLAY, for example to an Xvfb server)";

void ExpectExit(const launch_test::RunResult& result, int code) {
    ASSERT_TRUE(result.ended) << "Launchory was still running after "
                              << launch_test::kRunLimit.count() << " ms";
    EXPECT_EQ(result.status.state, platform::ChildState::Exited);
    EXPECT_EQ(result.status.code, code);
}

std::string QuorvelPath(const LaunchFolder& folder) {
    return (fs::canonical(folder.Path()) / "Quorvel.exe").string();
}

// Launchory and a Quorvel.exe for Windows in one folder, the stand-in for wine in another.
class WineStart {
  public:
    explicit WineStart(const std::string& mode) {
        launchory_ = folder_.AddLaunchory();
        folder_.AddWindowsProgram();
        wineFolder_.AddFakeWine(mode);
    }

    // Runs Launchory with the stand-in's folder, after one without wine, as PATH.
    launch_test::RunResult Run(std::vector<std::string> environment = {}) {
        environment.push_back("PATH=" + emptyFolder_.Path().string() + ":" +
                              wineFolder_.Path().string());
        return RunToEnd(launchory_, {}, environment);
    }

    // Wine got Quorvel.exe and the switch, and so did the program it ran.
    void ExpectQuorvelStartedThroughWine() const {
        ASSERT_TRUE(wineFolder_.StandInProcess().has_value()) << "wine was not started";
        const std::vector<std::string> expected = {QuorvelPath(folder_), "-histview"};
        EXPECT_EQ(wineFolder_.WineArguments(), expected);
        std::vector<std::string> seen = wineFolder_.StandInArguments();
        ASSERT_FALSE(seen.empty());
        seen.erase(seen.begin());
        EXPECT_EQ(seen, expected);
    }

    const LaunchFolder& WineFolder() const { return wineFolder_; }

  private:
    LaunchFolder folder_;
    LaunchFolder wineFolder_{"bin"};
    LaunchFolder emptyFolder_{"empty"};
    fs::path launchory_;
};

struct WineReadiness {
    const char* name;
    std::string mode;
    int exitCode;
};

void PrintTo(const WineReadiness& r, std::ostream* out) {
    *out << r.name;
}

class WineReadinessTest : public testing::TestWithParam<WineReadiness> {
  protected:
    void SetUp() override {
        if (!launch_test::DisplayAvailable()) {
            GTEST_SKIP() << kNoDisplayMessage;
        }
    }
};

// Launchory waits for the window of the process it started, which wine becomes.
TEST_P(WineReadinessTest, EndsAsForQuorvelStartedDirectly) {
    WineStart start(GetParam().mode);
    ExpectExit(start.Run({"DESKTOP_STARTUP_ID=given-to-launchory"}), GetParam().exitCode);
    start.ExpectQuorvelStartedThroughWine();
}

INSTANTIATE_TEST_SUITE_P(StandIns, WineReadinessTest,
                         testing::Values(WineReadiness{"StartupMessage", "notify", 1},
                                         WineReadiness{"WindowWithProcessId", "window", 1},
                                         WineReadiness{"EndsWithoutWindow", "exit 0", 0}),
                         [](const testing::TestParamInfo<WineReadiness>& info) {
                             return info.param.name;
                         });

TEST(LaunchoryWineTest, WithoutADisplayStartsThroughWineAndEndsWithZero) {
    WineStart start("stay");
    ExpectExit(start.Run({"DISPLAY"}), 0);
    start.ExpectQuorvelStartedThroughWine();
    EXPECT_TRUE(start.WineFolder().StandInRunning());
}

// A wine on the path changes nothing for a Quorvel.exe that is a Linux program.
TEST(LaunchoryWineTest, StartsALinuxQuorvelDirectly) {
    LaunchFolder folder;
    const fs::path launchory = folder.AddLaunchory();
    folder.AddStandIn("stay");
    LaunchFolder wineFolder("bin");
    wineFolder.AddFakeWine("exit 0");
    ExpectExit(RunToEnd(launchory, {}, {"DISPLAY", "PATH=" + wineFolder.Path().string()}), 0);
    ASSERT_TRUE(folder.StandInProcess().has_value());
    EXPECT_EQ(folder.StandInArguments(),
              (std::vector<std::string>{QuorvelPath(folder), "-histview"}));
    EXPECT_FALSE(fs::exists(wineFolder.Path() / "wine-args.txt"));
}

// Without wine a Windows program cannot be started: Launchory ends as for a missing one,
// and tells a developer why.
TEST(LaunchoryWineTest, WithoutWineEndsWithZeroAndTracesWhy) {
    LaunchFolder folder;
    const fs::path launchory = folder.AddLaunchory();
    folder.AddWindowsProgram();
    LaunchFolder emptyFolder("empty");
    const std::string path = "PATH=" + emptyFolder.Path().string() + ":/nonexistent";
    const std::string trace = "launchory: " + QuorvelPath(folder) +
                              " is a Windows program, and no wine on the PATH can start it\n";
    for (const bool tracing : {true, false}) {
        const fs::path errors = emptyFolder.Path().parent_path() / "errors.txt";
        ExpectExit(
            RunToEnd(launchory, {}, {path, tracing ? "QUORVEL_TRACE=1" : "QUORVEL_TRACE"}, errors),
            0);
        EXPECT_EQ(ReadText(errors), tracing ? trace : "") << tracing;
    }
}

}  // namespace
