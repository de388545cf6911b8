// The recovery of a project: checks, journal replay under the owner lock, backup purge and
// key-file repair, stopping at the first failure. It is told its observer (basics/Run.h),
// where it logs its lines, its failure (the message, then the path concerned) and each
// change it makes; a failure of the journal replay also names the file that the error box
// shows. It works on the file system it is given: the disk, or for a check a view of it.
//
// A run killed at any instant, or cut by a power loss, is gone on with by the next one:
// - A journal's replay keeps its progress in P/.rcv/Salvane.replay (ReplayProgress.h),
//   made before its first record is undone and moved past each record once what the
//   record changed is flushed. The next replay of that journal starts where the mark
//   points, so no record is undone twice; the record at the mark may have been undone
//   just before the interruption, and a type-1 or type-3 record whose backup is back in
//   its place then counts as undone. A mark of the journal that points where none of its
//   records ends is damaged (message 250 and the mark's path), and nothing is undone.
// - A journal is deleted only when all its records are undone; its folder is flushed
//   before its mark goes, and the journal under way comes first in the next run.
// - The backup purge and the key-file repair can simply run again. A key file is
//   rewritten as a new file beside it (<key>.k.new), flushed, and renamed over it, so no
//   key file is ever half written; the owner folder is flushed at the end. Leftover new
//   key files are removed by the next repair.
// - Success is reported only after the last flush.
#pragma once

#include <string>

#include "basics/Run.h"
#include "storage/FileSystem.h"

namespace recovery {

basics::RunResult RecoverProject(const std::u16string& path, basics::RunObserver& observer,
                                 storage::FileSystem& files = storage::TheDisk());

// What a recovery of the project would do, and whether it would work: the recovery made on
// a view of the project, which changes nothing (storage/CheckRun.h).
basics::CheckVerdict CheckRecovery(const std::u16string& path, basics::RunObserver& observer);

// Logs a failure as the recovery does: the message's text, then each path on a line of its
// own; an internal failure as its report.
void LogFailure(basics::RunObserver& observer, const basics::Failure& failure);

}  // namespace recovery
