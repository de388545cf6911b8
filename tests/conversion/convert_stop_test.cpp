// A conversion asked to stop before each of its calls in turn: stopped, it leaves the
// project byte for byte as it was and says so; past its last point to stop, it converts.
#include <gtest/gtest.h>

#include "basics/MessageNumbers.h"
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
    // Runs one full conversion with nothing stopping it, only to count its platform calls. An
    // ASSERT inside the lambda returns from the lambda alone.
    const std::int64_t calls = CountPlatformCalls([&] {
        LogRecorder run;
        ASSERT_TRUE(conversion::ConvertProject(path, run).Succeeded());
    });

    int stopped = 0;
    // Round nth asks to stop before call nth; the extra round past the counted calls asks for a
    // point the run never reaches.
    for (std::int64_t nth = 1; nth <= calls + 1; ++nth) {
        SCOPED_TRACE("stop before call " + std::to_string(nth));
        // Each round starts from a newly made project and reset fault counters, so no round sees
        // what the last one converted or counted.
        fs::remove_all(project);
        fixtures::MakeVersion4Project(project, 6);
        platform::fault::Reset();
        StopAtCall run(nth);
        const basics::RunResult result = conversion::ConvertProject(path, run);
        // Neither a stop nor a full conversion counts as a failure.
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
    // A round whose call was no point to stop at converts in full; at least four rounds must have
    // stopped.
    EXPECT_GT(stopped, 3) << "the run has several points to stop at";
}

// Asks to stop once the first table is part-way patched.
class StopInTheFirstTable final : public basics::RunObserver {
  public:
    void Log(const basics::LogLine& line) override { log.Log(line); }
    // partWay is worked out before start moves, so it compares with the done count of the last
    // report outside a table step. For example, a report of done 40 before the tables, then table
    // 1 at done 40, gives false; table 1 at done 41 gives true. Each report sets partWay afresh,
    // so a later report can clear it.
    void Progressed(const basics::Progress& progress) override {
        log.Progressed(progress);
        partWay = progress.step == basics::msg::kStepTable && progress.number == 1 &&
                  progress.done > start;
        start = progress.step == basics::msg::kStepTable ? start : progress.done;
    }
    // Returns whatever the latest progress report left.
    bool StopRequested() override { return partWay; }

    LogRecorder log;
    bool partWay = false;

  private:
    // The done count of the latest report whose step was not a table; 0 until one arrives.
    std::uint64_t start = 0;
};

TEST(ConvertStopTest, ALargeTableIsStoppedBetweenTwoOfItsRecords) {
    ConversionMessages messages;
    TempFolder folder;
    const fs::path project = folder.Path() / "Big.mdpj";
    // Twenty thousand records give the first table enough work for its progress to pass the count
    // it started at.
    fixtures::MakeVersion4Project(project, 20000);
    const TreeSnapshot original = SnapshotTree(project);
    StopInTheFirstTable run;
    const basics::RunResult result = conversion::ConvertProject(ToU16(project), run);
    EXPECT_TRUE(result.cancelled);
    // The last step reported is table 1, so the stop fell inside the first table rather than
    // before it.
    EXPECT_EQ(run.log.steps.back().step, basics::msg::kStepTable);
    EXPECT_EQ(run.log.steps.back().number, 1u) << "stopped inside the first table";
    EXPECT_EQ(run.log.lines.back(), u"T309");
    EXPECT_EQ(SnapshotTree(project), original);
}

}  // namespace
