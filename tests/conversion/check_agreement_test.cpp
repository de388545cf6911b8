// The converter's check against the conversion, on projects made at random of every kind a
// conversion meets (RandomProject.h), now and then left as a killed conversion leaves them:
// for each, the check's verdict, log and changes are what the conversion then does.
#include <gtest/gtest.h>

#include <map>

#include "conversion_fixture.h"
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

TEST(ConversionCheckAgreement, TheCheckForetellsTheConversionOfEveryProject) {
    ConversionMessages messages;
    std::map<CheckVerdict, int> verdicts;
    for (std::uint32_t seed = 1; seed <= kProjects; ++seed) {
        TempFolder folder(ScratchBase());
        const std::filesystem::path project = folder.Path() / "p.mdpj";
        fixtures::RandomChoices choices(seed);
        const fixtures::MadeProject made = fixtures::MakeRandomVersion4Project(project, choices);
        InterruptConversionRandomly(project, choices);
        const Agreement agreement = CheckConversionAgainstRun(project, made);
        EXPECT_EQ(agreement.disagreement, "") << "project " << seed;
        ++verdicts[agreement.verdict];
    }
    EXPECT_GT(verdicts[CheckVerdict::NothingToDo], 0);
    EXPECT_GT(verdicts[CheckVerdict::WorkToDo], 0);
    EXPECT_GT(verdicts[CheckVerdict::WouldFail], 0);
}

}  // namespace
