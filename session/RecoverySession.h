// The recovery tool's work on a project, the same with and without a window: the
// automatic start (with its desktop copy) and the start button. The window and the
// console derive from it and decide where the log lines go.
//
// Failure: nothing leaves these operations; what the run logged is in the log, and an
// error it raised comes back as the outcome's errorText.
#pragma once

#include <optional>
#include <string>

#include "recovery/SalvaneRun.h"
#include "session/RunOutcome.h"

namespace session {

class RecoverySession : public recovery::SalvaneRun {
  public:
    // Recovers path, or in desktop mode a new copy of it on the desktop, and logs the
    // failure message when it does not succeed. A path that is no folder is logged (253 and
    // the path) and not worked on.
    RunOutcome AutoStart(const std::u16string& path, bool desktop);
    // Recovers path as the start button does: the run logs its own verdict.
    RunOutcome Start(const std::u16string& path);
    // Checks what recovering path would do, changing nothing (RecoveryCheck.h).
    CheckOutcome Check(const std::u16string& path);

  protected:
    // The folder the automatic start recovers, once it is known (the desktop copy in
    // desktop mode). The window puts it into its path field.
    virtual void ShowTarget(const std::u16string& target);

  private:
    // The copy of path on the desktop, logged; nothing when it could not be made.
    std::optional<std::u16string> CopyToDesktop(const std::u16string& path);
};

}  // namespace session
