// A check held against the run it foretells, on one project: the check is made first and
// must change nothing, then the run is made, and the two must agree: the verdict (the run
// fails exactly when the check says it would, and changes nothing when the check found
// nothing to do), the changes listed (the same, in the same order), and the log (the
// check's, read as the run's, is the run's, failure lines and all). Made without GoogleTest,
// for the fuzz target as much as for the tests.
#pragma once

#include <filesystem>
#include <string>

#include "basics/Run.h"
#include "tools/fixtures/RandomProject.h"

// What the check said, and what told it from its run apart, in words for a report (empty
// when they agreed). The entries `made` names are held open, as another program would
// hold them, while the check and the run work; the folder that holds the project must be
// that of nothing else.
struct Agreement {
    basics::CheckVerdict verdict = basics::CheckVerdict::WouldFail;
    std::string disagreement;
    unsigned failure = 0;  // the message of the run's failure, if it failed
};
Agreement CheckRecoveryAgainstRun(const std::filesystem::path& project,
                                  const fixtures::MadeProject& made);
Agreement CheckConversionAgainstRun(const std::filesystem::path& project,
                                    const fixtures::MadeProject& made);

// At times, the mark of a replay of the project's first journal that stopped part-way,
// at one of its records or, rarely, anywhere.
void LeaveRandomMark(const std::filesystem::path& project, fixtures::Choices& choices);
// At times, what a conversion killed part-way leaves: its record, tables backed up and
// partly written, renames made, the marker renamed.
void InterruptConversionRandomly(const std::filesystem::path& project, fixtures::Choices& choices);
