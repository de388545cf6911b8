// A run without a window, for both programs: each log line goes to the standard output
// (with the program's prefix), the text of an error box to the standard error, and the
// end of the run becomes the process's exit status.
#pragma once

#include <string>
#include <string_view>

#include "basics/Run.h"
#include "session/RunOutcome.h"

namespace programs {

class ConsoleRun final : public basics::RunObserver {
  public:
    // `prefix` begins every log line: "> " for the converter, nothing for the recovery.
    explicit ConsoleRun(std::u16string_view prefix) : prefix_(prefix) {}

    void Log(const basics::LogLine& line) override;

    // The exit status of a run (0 or 1) or of a check (0, 3 or 1), after writing its
    // error text, if it has one, to the standard error.
    int Finish(const session::RunOutcome& outcome) const;
    int Finish(const session::CheckOutcome& outcome) const;

  private:
    std::u16string prefix_;
};

}  // namespace programs
