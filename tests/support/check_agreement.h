// A check held against the run it foretells, on one project: the check is made first and
// must change nothing, then the run is made, and the two must agree: the verdict (the run
// fails exactly when the check says it would, and changes nothing when the check found
// nothing to do), the changes listed (the same, in the same order), and the log (the
// check's, read as the run's, is the run's, failure lines and all). Made without GoogleTest,
// for the fuzz target as much as for the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "basics/Run.h"
#include "tools/fixtures/RandomProject.h"

// What the check said, and what told it from its run apart, in words for a report (empty
// when they agreed). The entries `made` names are held open, as another program would
// hold them, while the check and the run work; the folder that holds the project must be
// that of nothing else.
struct Agreement {
    basics::CheckVerdict verdict = basics::CheckVerdict::WouldFail;
    std::string disagreement;
};

enum class CheckedProgram { Recovery, Conversion };

// Makes a project for the program in `folder` (made), as its maker makes them from
// `choices` (RandomProject.h): a recovery's now and then with the mark of a replay of its
// first journal that stopped part-way, a conversion's now and then as a conversion killed
// part-way leaves it. Then holds the check against the run.
Agreement CheckAgainstRun(CheckedProgram program, const std::filesystem::path& folder,
                          fixtures::Choices& choices);

// Does that for `count` projects made with the seeds 1 to `count`, each in a folder of its
// own on a memory file system where there is one (the runs flush what they write); how
// often each verdict came, and every disagreement, with its seed.
struct Tally {
    std::map<basics::CheckVerdict, int> verdicts;
    std::vector<std::string> disagreements;
};
Tally CheckAgainstRuns(CheckedProgram program, std::uint32_t count);
