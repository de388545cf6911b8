#include "support/check_sweep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "support/temp_folder.h"

namespace {

#ifdef _WIN32
constexpr std::uint32_t kProjects = 300;
#else
constexpr std::uint32_t kProjects = 3000;
#endif

}  // namespace

void ExpectTheCheckForetellsEveryRun(CheckedProgram program) {
    std::map<basics::CheckVerdict, int> verdicts;
    std::vector<std::string> disagreements;
    for (std::uint32_t seed = 1; seed <= kProjects; ++seed) {
        const TempFolder folder(ScratchBase());
        fixtures::RandomChoices choices(seed);
        const Agreement agreement = CheckAgainstRun(program, folder.Path(), choices);
        ++verdicts[agreement.verdict];
        if (!agreement.disagreement.empty()) {
            disagreements.push_back("project " + std::to_string(seed) + ": " +
                                    agreement.disagreement);
        }
    }
    EXPECT_EQ(disagreements, std::vector<std::string>{});
    for (const basics::CheckVerdict verdict :
         {basics::CheckVerdict::NothingToDo, basics::CheckVerdict::WorkToDo,
          basics::CheckVerdict::WouldFail}) {
        EXPECT_GT(verdicts[verdict], 0) << "no project of verdict " << static_cast<int>(verdict);
    }
}
