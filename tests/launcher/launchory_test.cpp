// Launchory as a whole: copies of it and of a Quorvel stand-in in temporary folders.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "launch_fixture.h"
#include "platform/native_text.h"

namespace {

using launch_test::LaunchFolder;
using launch_test::ReadText;
using launch_test::RunToEnd;
namespace fs = std::filesystem;

const char* const kNoDisplayMessage =
    "no X display can be opened (set DISPLAY, for example to an Xvfb server)";

// What a desktop may have handed Launchory for its own start.
const std::string kInheritedStartupId = "DESKTOP_STARTUP_ID=given-to-launchory";

std::vector<std::string> ExpectedArguments(const LaunchFolder& folder) {
    // Quorvel's first argument is its resolved absolute path, not the path as Launchory was
    // called.
    return {(fs::canonical(folder.Path()) / "Quorvel.exe").string(), "-histview"};
}

std::string StartupIdSeen(const LaunchFolder& folder) {
    std::ifstream lines(folder.Path() / "env.txt");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("DESKTOP_STARTUP_ID", 0) == 0) {
            return line.substr(std::string("DESKTOP_STARTUP_ID").size());
        }
    }
    return "missing";
}

void ExpectExit(const launch_test::RunResult& result, int code) {
    // An ASSERT in this helper returns only from the helper, so the checks that follow it in the
    // test still run.
    ASSERT_TRUE(result.ended) << "Launchory was still running after "
                              << launch_test::kRunLimit.count() << " ms";
    EXPECT_EQ(result.status.state, platform::ChildState::Exited);
    EXPECT_EQ(result.status.code, code);
}

struct Placement {
    const char* name;
    std::string folder;
    std::string launchoryName;
    std::vector<std::string> arguments;
};

// Covers a folder with a blank, a launcher under another name, arguments of the launcher's own
// that must not reach Quorvel, and a non-ASCII folder.
const Placement kPlacements[] = {
    {"Plain", "launch", "launchory", {}},
    {"FolderWithBlanks", "Program Files", "launchory", {}},
    {"OtherFileName", "launch", "Start History View", {}},
    {"OwnArguments", "launch", "launchory", {"-histview", "two words", "--display", ":0", "/tmp"}},
    {"NonAsciiFolder", "Verläufe und Notizen", "launchory", {}},
};

void PrintTo(const Placement& p, std::ostream* out) {
    *out << p.name;
}

std::string PlacementName(const testing::TestParamInfo<Placement>& info) {
    // The name field is used because test names must be plain identifiers, which the folder names
    // with blanks and umlauts are not.
    return info.param.name;
}

// Whatever the folder and the launcher's own name and arguments, Quorvel.exe from the
// launcher's folder gets exactly the one switch.
class PlacementTest : public testing::TestWithParam<Placement> {
  protected:
    void Place(LaunchFolder& folder, const std::string& mode) {
        launchory_ = folder.AddLaunchory(GetParam().launchoryName);
        folder.AddStandIn(mode);
        // An unquoted command line would start this program for a folder with blanks.
        const fs::path decoy = folder.Path().parent_path() / "Program";
        fs::copy_file(QUORVEL_STANDIN, decoy);
        std::ofstream(decoy.parent_path() / "mode.txt") << "exit 0";
    }
    void ExpectOnlyQuorvelStarted(const LaunchFolder& folder) {
        ASSERT_TRUE(folder.StandInProcess().has_value()) << "Quorvel.exe was not started";
        EXPECT_EQ(folder.StandInArguments(), ExpectedArguments(folder));
        EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "args.txt"));
    }
    fs::path launchory_;
};

using PlacementWithoutDisplayTest = PlacementTest;

TEST_P(PlacementWithoutDisplayTest, StartsQuorvelAndEndsWithZero) {
    LaunchFolder folder(GetParam().folder);
    Place(folder, "stay");
    // The change "DISPLAY" unsets the variable, so Launchory runs without a display.
    const auto result = RunToEnd(launchory_, GetParam().arguments, {"DISPLAY"});
    ExpectExit(result, 0);
    ExpectOnlyQuorvelStarted(folder);
    EXPECT_TRUE(folder.StandInRunning());
}

INSTANTIATE_TEST_SUITE_P(Placements, PlacementWithoutDisplayTest, testing::ValuesIn(kPlacements),
                         PlacementName);

class PlacementOnDisplayTest : public PlacementTest {
  protected:
    void SetUp() override {
        if (!launch_test::DisplayAvailable()) {
            GTEST_SKIP() << kNoDisplayMessage;
        }
    }
};

TEST_P(PlacementOnDisplayTest, StartsQuorvelAndEndsWithOneWhenReady) {
    LaunchFolder folder(GetParam().folder);
    Place(folder, "notify");
    const auto result = RunToEnd(launchory_, GetParam().arguments, {});
    ExpectExit(result, 1);
    ExpectOnlyQuorvelStarted(folder);
}

INSTANTIATE_TEST_SUITE_P(Placements, PlacementOnDisplayTest, testing::ValuesIn(kPlacements),
                         PlacementName);

struct Readiness {
    const char* name;
    std::string mode;
    int exitCode;
    bool keepsRunning;  // whether Quorvel still runs when Launchory has ended
};

void PrintTo(const Readiness& r, std::ostream* out) {
    *out << r.name;
}

class ReadinessTest : public testing::TestWithParam<Readiness> {
  protected:
    void SetUp() override {
        if (!launch_test::DisplayAvailable()) {
            GTEST_SKIP() << kNoDisplayMessage;
        }
    }
};

TEST_P(ReadinessTest, ExitCodeTellsWhetherQuorvelBecameReady) {
    LaunchFolder folder;
    const auto launchory = folder.AddLaunchory();
    folder.AddStandIn(GetParam().mode);
    const auto result = RunToEnd(launchory, {}, {kInheritedStartupId});
    ExpectExit(result, GetParam().exitCode);
    ASSERT_TRUE(folder.StandInProcess().has_value());
    EXPECT_EQ(folder.StandInArguments(), ExpectedArguments(folder));
    EXPECT_EQ(folder.StandInRunning(), GetParam().keepsRunning);
    // Quorvel gets a startup id of this start, never the one Launchory was given.
    EXPECT_EQ(StartupIdSeen(folder).rfind("=Launchory-", 0), 0u) << StartupIdSeen(folder);
}

// Modes that show readiness ("notify", "window", "late") expect exit code 1 and a running Quorvel.
// "foreign" and both exits expect 0, with Quorvel no longer running.
INSTANTIATE_TEST_SUITE_P(StandIns, ReadinessTest,
                         testing::Values(Readiness{"StartupMessage", "notify", 1, true},
                                         Readiness{"WindowWithProcessId", "window", 1, true},
                                         Readiness{"ProcessIdAfterMapping", "late", 1, true},
                                         Readiness{"OnlyForeignSigns", "foreign", 0, false},
                                         Readiness{"EndsWithoutWindow", "exit 0", 0, false},
                                         Readiness{"FailsWithoutWindow", "exit 3", 0, false}),
                         [](const testing::TestParamInfo<Readiness>& info) {
                             return info.param.name;
                         });

TEST(LaunchoryTest, WaitsWhileQuorvelRunsWithoutAWindow) {
    if (!launch_test::DisplayAvailable()) {
        GTEST_SKIP() << kNoDisplayMessage;
    }
    LaunchFolder folder;
    const auto launchory = folder.AddLaunchory();
    folder.AddStandIn("stay");
    const std::u16string program = platform::FromNative(launchory.string());
    // Started here rather than through RunToEnd, so Launchory can be polled while it waits.
    const auto started = platform::StartProcess(program, {program}, {});
    ASSERT_TRUE(started.has_value());
    ASSERT_TRUE(folder.StandInProcess().has_value());
    // After half a second without a window, Launchory must still be waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(platform::PollChild(*started).state, platform::ChildState::Running);

    // Quorvel's end, even after a while, ends the wait with 0.
    ASSERT_TRUE(folder.EndStandIn());
    platform::ChildStatus status;
    const auto deadline = std::chrono::steady_clock::now() + launch_test::kRunLimit;
    while ((status = platform::PollChild(*started)).state == platform::ChildState::Running &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (status.state == platform::ChildState::Running) {
        // Launchory is ended before failing, so it does not outlive the test.
        platform::EndProcess(*started);
        FAIL() << "Launchory did not notice that Quorvel ended";
    }
    EXPECT_EQ(status.state, platform::ChildState::Exited);
    EXPECT_EQ(status.code, 0);
}

// A display that cannot be opened: Quorvel is started all the same and keeps running.
TEST(LaunchoryTest, WithoutADisplayStartsQuorvelAndEndsWithZero) {
    // The variable unset, a display number with no server behind it, and a name that cannot be
    // parsed must all be treated as no display.
    for (const std::string display : {"DISPLAY", "DISPLAY=:4711", "DISPLAY=no display::"}) {
        LaunchFolder folder;
        const auto launchory = folder.AddLaunchory();
        folder.AddStandIn("stay");
        const auto result = RunToEnd(launchory, {}, {display, kInheritedStartupId});
        ExpectExit(result, 0);
        ASSERT_TRUE(folder.StandInProcess().has_value()) << display;
        EXPECT_EQ(folder.StandInArguments(), ExpectedArguments(folder));
        EXPECT_TRUE(folder.StandInRunning()) << display;
        // Without a display Launchory passes Quorvel no startup id, not even the inherited one.
        EXPECT_EQ(StartupIdSeen(folder), " unset") << display;
    }
}

// Nothing that can be run as Quorvel.exe: exit code 0, with or without a display.
TEST(LaunchoryTest, WithoutQuorvelEndsWithZero) {
    enum class Kind { Missing, Text, Folder };
    // Every kind is tried with and without DISPLAY. The text file is executable but has no "#!"
    // line, so it cannot be run, and neither can the folder.
    for (const Kind kind : {Kind::Missing, Kind::Text, Kind::Folder}) {
        for (const std::vector<std::string>& environment :
             {std::vector<std::string>{}, std::vector<std::string>{"DISPLAY"}}) {
            LaunchFolder folder;
            const auto launchory = folder.AddLaunchory();
            if (kind == Kind::Text) {
                std::ofstream(folder.Path() / "Quorvel.exe") << "not a program\n";
                fs::permissions(folder.Path() / "Quorvel.exe", fs::perms::owner_all);
            } else if (kind == Kind::Folder) {
                fs::create_directory(folder.Path() / "Quorvel.exe");
            }
            const auto result = RunToEnd(launchory, {}, environment);
            ExpectExit(result, 0);
        }
    }
}

}  // namespace
