// The recovery tool without a window: what its automatic (and desktop) start does,
// with the log lines on the standard output.
#pragma once

#include <string>

#include "session/RecoverySession.h"

namespace programs {

class SalvaneConsole : public session::RecoverySession {
  public:
    void AppendLogLine(const std::u16string& text) override;

    // Recovers path, or in desktop mode a new copy of it on the desktop; returns the
    // process's exit status.
    int Run(const std::u16string& path, bool desktop);
    // Checks what recovering path would do, changing nothing; returns the exit status.
    int CheckProject(const std::u16string& path);
};

}  // namespace programs
