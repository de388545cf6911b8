// The check held against its run (check_agreement.h) on many projects made at random, one
// after another.
#pragma once

#include "support/check_agreement.h"

// Holds the check against the run of `program` on projects made with the seeds 1, 2, …
// (fewer under Wine, which is slow to make files), each in a folder of its own on a memory
// file system where there is one (the runs flush what they write). Expects every one to
// agree, and the projects to be of every kind: some the run has nothing to do for, most it
// works on, some it cannot.
void ExpectTheCheckForetellsEveryRun(CheckedProgram program);

// The same on a small file system of its own (skipped where none can be mounted), filled
// once each project is made but for a few blocks, so that many runs find no room part-way.
// Expects every project to agree, and some runs to work and some to fail.
void ExpectTheCheckForetellsEveryRunOnAFullDisk(CheckedProgram program);
