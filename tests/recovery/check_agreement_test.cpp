// The recovery's check against the recovery, on projects made at random of every kind a
// recovery meets (RandomProject.h): for each, the check's verdict, log and changes are
// what the recovery then does.
#include <gtest/gtest.h>

#include <map>

#include "recovery_fixture.h"
#include "support/check_agreement.h"
#include "support/temp_folder.h"

namespace {

using basics::CheckVerdict;

// Every project is made, checked and run on a memory file system where there is one: the
// runs flush what they write, and a disk would make that the time of the test.
#ifdef _WIN32
constexpr std::uint32_t kProjects = 150;
#else
constexpr std::uint32_t kProjects = 3000;
#endif

TEST(RecoveryCheckAgreement, TheCheckForetellsTheRecoveryOfEveryProject) {
    RecoveryMessages messages;
    std::map<CheckVerdict, int> verdicts;
    for (std::uint32_t seed = 1; seed <= kProjects; ++seed) {
        TempFolder folder(ScratchBase());
        const std::filesystem::path project = folder.Path() / "p.mdpj";
        fixtures::RandomChoices choices(seed);
        const fixtures::MadeProject made = fixtures::MakeRandomRecoveryProject(project, choices);
        LeaveRandomMark(project, choices);
        const Agreement agreement = CheckRecoveryAgainstRun(project, made);
        EXPECT_EQ(agreement.disagreement, "") << "project " << seed;
        ++verdicts[agreement.verdict];
    }
    // The projects are of every kind: some a recovery has nothing to do for, most it
    // recovers, some it cannot.
    EXPECT_GT(verdicts[CheckVerdict::NothingToDo], 0);
    EXPECT_GT(verdicts[CheckVerdict::WorkToDo], 0);
    EXPECT_GT(verdicts[CheckVerdict::WouldFail], 0);
}

}  // namespace
