// The recovery's check against the recovery, on projects made at random of every kind a
// recovery meets (RandomProject.h): for each, the check's verdict, log and changes are
// what the recovery then does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recovery_fixture.h"
#include "support/check_agreement.h"

namespace {

using basics::CheckVerdict;

#ifdef _WIN32
constexpr std::uint32_t kProjects = 150;
#else
constexpr std::uint32_t kProjects = 3000;
#endif

TEST(RecoveryCheckAgreement, TheCheckForetellsTheRecoveryOfEveryProject) {
    RecoveryMessages messages;
    const Tally tally = CheckAgainstRuns(CheckedProgram::Recovery, kProjects);
    EXPECT_EQ(tally.disagreements, std::vector<std::string>{});
    // The projects are of every kind: some a run has nothing to do for, most it works on,
    // some it cannot.
    for (const CheckVerdict verdict :
         {CheckVerdict::NothingToDo, CheckVerdict::WorkToDo, CheckVerdict::WouldFail}) {
        EXPECT_GT(tally.verdicts.count(verdict) != 0 ? tally.verdicts.at(verdict) : 0, 0);
    }
}

}  // namespace
