// The converter's check against the conversion, on projects made at random of every kind a
// conversion meets (RandomProject.h), now and then left as a killed conversion leaves them:
// for each, the check's verdict, log and changes are what the conversion then does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion_fixture.h"
#include "support/check_agreement.h"

namespace {

using basics::CheckVerdict;

#ifdef _WIN32
constexpr std::uint32_t kProjects = 150;
#else
constexpr std::uint32_t kProjects = 3000;
#endif

TEST(ConversionCheckAgreement, TheCheckForetellsTheConversionOfEveryProject) {
    ConversionMessages messages;
    const Tally tally = CheckAgainstRuns(CheckedProgram::Conversion, kProjects);
    EXPECT_EQ(tally.disagreements, std::vector<std::string>{});
    // The projects are of every kind: some a run has nothing to do for, most it works on,
    // some it cannot.
    for (const CheckVerdict verdict :
         {CheckVerdict::NothingToDo, CheckVerdict::WorkToDo, CheckVerdict::WouldFail}) {
        EXPECT_GT(tally.verdicts.count(verdict) != 0 ? tally.verdicts.at(verdict) : 0, 0);
    }
}

}  // namespace
