// The recovery tool without a window: what its automatic (and desktop) start does,
// with the log lines on the standard output.
#pragma once

#include <optional>
#include <string>

#include "recovery/SalvaneRun.h"

namespace programs {

class SalvaneConsole : public recovery::SalvaneRun {
  public:
    void AppendLogLine(const std::u16string& text) override;

    // Recovers path, or in desktop mode a new copy of it on the desktop; returns the
    // process's exit status.
    int Run(const std::u16string& path, bool desktop);

  private:
    // The copy of path on the desktop, logged; nothing when it could not be made.
    std::optional<std::u16string> CopyToDesktop(const std::u16string& path);
};

}  // namespace programs
