/*
 * Holds CheckAgainstRun on consecutive seeds, counting each verdict and collecting every
 * disagreement labelled with its seed. It then expects, through GoogleTest, no disagreements and
 * at least one project of each named verdict. The full-disk sweep mounts a small file system and,
 * after each project is made, fills that project's folder with a filler file that leaves a few
 * blocks free.
 */
#include "support/check_sweep.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/testing/small_file_system.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr std::uint32_t kProjects = 300;
#else
constexpr std::uint32_t kProjects = 3000;
#endif
constexpr std::uint32_t kProjectsOnAFullDisk = 600;

struct Sweep {
    // Counted per verdict so that Expect can require each kind to appear.
    std::map<basics::CheckVerdict, int> verdicts;
    std::vector<std::string> disagreements;

    // Makes the project of `seed` in a folder of its own below `base`, and holds the check
    // against the run on it; `whenMade` is given the folder.
    void Hold(CheckedProgram program, const fs::path& base, std::uint32_t seed,
              const std::function<void(const fs::path&)>& whenMade = {}) {
        const TempFolder folder(base);
        fixtures::RandomChoices choices(seed);
        // Adapts whenMade to the argument-less hook CheckAgainstRun takes, passing it this
        // project's folder.
        const Agreement agreement = CheckAgainstRun(program, folder.Path(), choices, [&] {
            if (whenMade) {
                whenMade(folder.Path());
            }
        });
        ++verdicts[agreement.verdict];
        if (!agreement.disagreement.empty()) {
            disagreements.push_back("project " + std::to_string(seed) + ": " +
                                    agreement.disagreement);
        }
    }

    // Every project agreed, and the projects were of the kinds named.
    void Expect(std::initializer_list<basics::CheckVerdict> kinds) {
        EXPECT_EQ(disagreements, std::vector<std::string>{});
        for (const basics::CheckVerdict verdict : kinds) {
            // operator[] gives 0 for a verdict never seen, which fails the expectation.
            EXPECT_GT(verdicts[verdict], 0)
                << "no project of verdict " << static_cast<int>(verdict);
        }
    }
};

}  // namespace

void ExpectTheCheckForetellsEveryRun(CheckedProgram program) {
    Sweep sweep;
    for (std::uint32_t seed = 1; seed <= kProjects; ++seed) {
        sweep.Hold(program, ScratchBase(), seed);
    }
    sweep.Expect({basics::CheckVerdict::NothingToDo, basics::CheckVerdict::WorkToDo,
                  basics::CheckVerdict::WouldFail});
}

void ExpectTheCheckForetellsEveryRunOnAFullDisk(CheckedProgram program) {
    constexpr std::uint64_t kBlock = 4096;
    const TempFolder mount;
    // 256 blocks of 4096 bytes, 1 MiB in all.
    const platform::testing::SmallFileSystem disk(mount.Path().string(), 256 * kBlock);
    if (!disk.Made()) {
        GTEST_SKIP() << "no small file system can be mounted here";
    }
    Sweep sweep;
    for (std::uint32_t seed = 1; seed <= kProjectsOnAFullDisk; ++seed) {
        sweep.Hold(program, mount.Path(), seed, [&](const fs::path& folder) {
            // Filled up but for a few blocks, fewer than most runs write.
            const std::uint64_t left = seed % 4 * kBlock;
            const std::uint64_t available = fs::space(folder).available;
            // When no more than `left` is available, the filler is empty.
            WriteBytes(folder / "filler", std::string(available > left ? available - left : 0, 0));
        });
    }
    sweep.Expect({basics::CheckVerdict::WorkToDo, basics::CheckVerdict::WouldFail});
}
