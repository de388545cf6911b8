// The recovery tool's check (`salvane --check`): the checks of a recovery with nothing
// written, created, renamed or left behind. The owner lock is taken and let go within
// the check. Each journal's records are walked as the replay walks them, and what their
// undo would change is laid over a view of the project, so that every record is judged
// by the state its replay would find; the backups and key files are judged on that view.
// It logs what a recovery would do, or the reason it would stop, with the message and
// path a real run logs.
#pragma once

#include <cstdint>
#include <string>

#include "basics/Run.h"
#include "recovery/ProjectView.h"
#include "storage/CRCFileTmpl.h"

namespace recovery {

basics::CheckVerdict CheckRecovery(basics::RunObserver& log, const std::u16string& path);

// Walks an intact journal's records as its replay would, changing `view` as their undo
// would change the project; logs and raises what the replay would. Returns how many
// records the replay would undo, and whether it would go on from an interrupted one.
struct ReplayPlan {
    std::uint64_t records = 0;
    bool resumed = false;
};
ReplayPlan CheckReplay(storage::XeCRCFileTmpl32& journal, const std::u16string& project,
                       ProjectView& view);

}  // namespace recovery
