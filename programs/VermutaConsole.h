// The converter without a window: its log lines go to the standard output.
#pragma once

#include "session/ConversionSession.h"

namespace programs {

class VermutaConsole : public session::ConversionSession {
  public:
    // Each line carries the "> " prefix that the dialog's log shows.
    void AppendLogLine(const std::u16string& text) override;

    // Converts path and logs the verdict; returns the process's exit status.
    int Run(const std::u16string& path);
    // Checks what converting path would do, changing nothing; returns the exit status.
    int CheckProject(const std::u16string& path);
};

}  // namespace programs
