// A check (`--check`): the run itself, made on a view of the disk that writes nothing
// (DiskView.h). Its log is the run's, told as a check tells it: the run's start line
// becomes the check's, the changes the run makes are listed as they come, a failure is
// logged as the run logs it; the verdict follows from how the run ended and whether it
// changed anything.
#pragma once

#include <functional>
#include <optional>

#include "basics/Run.h"
#include "storage/FileSystem.h"

namespace storage {

// A run of a project on the file system and with the observer it is given.
using CheckedRun = std::function<basics::RunResult(FileSystem&, basics::RunObserver&)>;

// Makes `run` on a view of the disk and logs to `log`: the run's lines (its start as the
// check's start, its success left to the verdict), each change, then the verdict's line:
// 326 when the run would fail, 325 when it would change the project, and otherwise
// `nothingToDo` when given.
basics::CheckVerdict CheckRun(basics::RunObserver& log, const CheckedRun& run,
                              std::optional<unsigned> nothingToDo);

}  // namespace storage
