#include "support/kill_sweep.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/child.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"

std::int64_t SweepKills(const KillSweep& sweep) {
    sweep.make();
    const std::int64_t calls = CountPlatformCalls(sweep.run);
    for (std::int64_t nth = 1; nth <= calls; ++nth) {
        SCOPED_TRACE("killed before call " + std::to_string(nth) + " of " + std::to_string(calls));
        sweep.make();
        const int status = platform::testing::RunInChildProcess([&] {
            platform::fault::Reset();
            platform::fault::EndProcessAtCall(nth);
            sweep.run();
        });
        EXPECT_TRUE(status == platform::fault::kEndedExitStatus || status == 0) << status;
        platform::fault::Reset();
        sweep.check(nth, status == platform::fault::kEndedExitStatus);
        if (::testing::Test::HasFatalFailure()) {
            break;
        }
    }
    return calls;
}
