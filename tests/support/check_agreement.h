// A check held against the run it foretells, on one project: the check is made first and
// must change nothing, then the run is made, and the two must agree: the verdict (the run
// fails exactly when the check says it would, and changes nothing when the check found
// nothing to do), the changes listed (the same, in the same order), and the log (the
// check's, read as the run's, is the run's, failure lines and all). Made without GoogleTest,
// for the fuzz target as much as for the tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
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
// part-way leaves it. Then calls `whenMade`, if given, and holds the check against the run.
Agreement CheckAgainstRun(CheckedProgram program, const std::filesystem::path& folder,
                          fixtures::Choices& choices, const std::function<void()>& whenMade = {});
