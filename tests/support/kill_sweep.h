// The kill sweep: a run is ended, as a kill would end it, before its Nth operating-system
// call, for every N of an uninterrupted run, and the next run must make good what it left.
// The run is made by a child program of its own (kill_sweep_child), so that the same sweep
// works where processes cannot be forked.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

enum class SweptRun { Conversion, Recovery };

struct KillSweep {
    // Makes the input afresh (a project folder in a temporary folder, say).
    std::function<void()> make;
    // The run that is killed: a conversion or a recovery of `project`.
    SweptRun run;
    std::u16string project;
    // Looks at what the killed run left, `ended` telling whether the kill came before the
    // run's end, typically by running again and comparing the result.
    std::function<void(std::int64_t nth, bool ended)> check;
};

// Counts the calls of one uninterrupted run on a fresh input, then for each N: makes the
// input, runs the run in a child process that ends before call N, and checks. Returns the
// number of calls swept.
std::int64_t SweepKills(const KillSweep& sweep);
