// A recovery asked to stop before each of its calls in turn stops only where its mark, or
// the end of a step, records how far it got, says that the project must be recovered
// again, and the next run gives exactly the tree of one uninterrupted run.
#include <gtest/gtest.h>

#include "recovery_fixture.h"
#include "support/damaged_project.h"
#include "support/fault_guard.h"
#include "support/stop_at_call.h"

namespace {

TEST(RecoverStopTest, AStopBeforeAnyCallIsFinishedByTheNextRun) {
    FaultGuard guard;
    RecoveryMessages messages;
    DamagedProject project;
    const TreeSnapshot recovered = RecoveredTree();
    LogRecorder clean;
    const std::int64_t calls = CountPlatformCalls(
        [&] { ASSERT_TRUE(recovery::RecoverProject(project.P(), clean).Succeeded()); });

    int stopped = 0;
    for (std::int64_t nth = 1; nth <= calls + 1; ++nth) {
        SCOPED_TRACE("stop before call " + std::to_string(nth));
        project.Reset();
        platform::fault::Reset();
        StopAtCall run(nth);
        const basics::RunResult result = recovery::RecoverProject(project.P(), run);
        EXPECT_FALSE(result.failure.has_value());
        if (result.cancelled) {
            ++stopped;
            EXPECT_EQ(run.log.lines.back(), u"T309");
        }
        LogRecorder again;
        EXPECT_TRUE(recovery::RecoverProject(project.P(), again).Succeeded());
        EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(project.Path())), recovered);
    }
    EXPECT_GT(stopped, 3) << "the run has several points to stop at";
}

}  // namespace
