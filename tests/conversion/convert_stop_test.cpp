// A conversion asked to stop before each of its calls in turn: stopped, it leaves the
// project byte for byte as it was and says so; past its last point to stop, it converts.
#include <gtest/gtest.h>

#include "conversion_fixture.h"
#include "support/fault_guard.h"
#include "support/stop_at_call.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"

namespace {

namespace fs = std::filesystem;

TEST(ConvertStopTest, AStopBeforeAnyCallLeavesTheProjectAsItWasOrConverted) {
    FaultGuard guard;
    ConversionMessages messages;
    TempFolder folder;
    const fs::path project = folder.Path() / "Small.mdpj";
    fixtures::MakeVersion4Project(project, 6);
    const TreeSnapshot original = SnapshotTree(project);
    const std::u16string path = ToU16(project);
    const std::int64_t calls = CountPlatformCalls([&] {
        LogRecorder run;
        ASSERT_TRUE(conversion::ConvertProject(path, run).Succeeded());
    });

    int stopped = 0;
    for (std::int64_t nth = 1; nth <= calls + 1; ++nth) {
        SCOPED_TRACE("stop before call " + std::to_string(nth));
        fs::remove_all(project);
        fixtures::MakeVersion4Project(project, 6);
        platform::fault::Reset();
        StopAtCall run(nth);
        const basics::RunResult result = conversion::ConvertProject(path, run);
        EXPECT_FALSE(result.failure.has_value());
        if (result.cancelled) {
            ++stopped;
            EXPECT_EQ(run.log.lines.back(), u"T309");
            EXPECT_EQ(SnapshotTree(project), original) << "a stopped run changes nothing";
            continue;
        }
        std::string problem;
        EXPECT_TRUE(IsConversionOf(original, SnapshotTree(project), problem)) << problem;
    }
    EXPECT_GT(stopped, 3) << "the run has several points to stop at";
}

}  // namespace
