// A run without a window, for both programs: each log line goes to the standard output
// (with the program's prefix), the text of an error box to the standard error, and the
// end of the run becomes the process's exit status. Where asked to, one line on the
// standard error stream shows how far the run is, written over in place and cleared at
// the end, so that the standard output stays exactly the log.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "basics/Run.h"
#include "session/RunOutcome.h"

namespace programs {

class ConsoleRun final : public basics::RunObserver {
  public:
    // `prefix` begins every log line: "> " for the converter, nothing for the recovery.
    ConsoleRun(std::u16string_view prefix, bool showProgress)
        : prefix_(prefix), showProgress_(showProgress) {}

    void Log(const basics::LogLine& line) override;
    void Progressed(const basics::Progress& progress) override;
    // A stop signal the process got (platform::CatchStopSignals) asks the run to stop.
    bool StopRequested() override;

    // The exit status of a run (0 or 1) or of a check (0, 3 or 1), after writing its
    // error text, if it has one, to the standard error.
    int Finish(const session::RunOutcome& outcome);
    int Finish(const session::CheckOutcome& outcome);

  private:
    // Takes the progress line away, so that the terminal shows what comes next alone.
    void ClearProgress();

    std::u16string prefix_;
    bool showProgress_;
    std::u16string shown_;  // the progress line on the terminal, or empty
    std::chrono::steady_clock::time_point shownAt_;
};

// The progress line of `progress`: the step's text and the share done ("Table 3 of 200
// 42%"), or empty when there is nothing to show.
std::u16string ProgressLine(const basics::Progress& progress);

}  // namespace programs
