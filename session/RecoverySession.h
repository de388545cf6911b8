// The recovery tool's work on a project, the same with and without a window: the
// automatic start (with its desktop copy) and the start button. Its lines go to the
// observer it is given: the console's, or a window's worker.
//
// Failure: nothing leaves these operations; what the run logged is in the log, and what
// an error box shows (the file a replay stopped at, a fault of the program) comes back as
// the outcome's errorText.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "basics/Run.h"
#include "session/RunOutcome.h"

namespace session {

class RecoverySession {
  public:
    explicit RecoverySession(basics::RunObserver& observer) : observer_(observer) {}

    // Recovers path, or in desktop mode a new copy of it on the desktop, and logs the
    // failure message when it does not succeed. A path that is no folder is logged (253 and
    // the path) and not worked on. `showTarget` learns the folder it recovers once that is
    // known (the copy, in desktop mode).
    RunOutcome AutoStart(const std::u16string& path, bool desktop,
                         const std::function<void(const std::u16string&)>& showTarget = {});
    // Recovers path as the start button does: the run logs its own verdict.
    RunOutcome Start(const std::u16string& path);
    // Checks what recovering path would do, changing nothing.
    CheckOutcome Check(const std::u16string& path);

  private:
    // The copy of path on the desktop, logged; nothing when it could not be made.
    std::optional<std::u16string> CopyToDesktop(const std::u16string& path);
    RunOutcome Recover(const std::u16string& path);

    basics::RunObserver& observer_;
};

// The text of the error box of a replay that stopped at `fileName`.
std::u16string ReplayStoppedText(const std::u16string& fileName);

}  // namespace session
