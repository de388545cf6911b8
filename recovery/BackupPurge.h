// The backup purge: once every journal is undone, the earlier states that interrupted work
// left behind ("<name>.old", files and folders, anywhere in the tree) go.
#pragma once

#include <string>

#include "basics/ProgressMeter.h"
#include "basics/Run.h"
#include "storage/FileSystem.h"

namespace recovery {

// Removes every file and folder of the tree whose name ends in ".old" (case ignored),
// telling the observer of each, then flushes every folder it removed entries from; moves
// `progress` by its place in the walk. Throws the failure that stops it (251 and the path
// that could not be removed or flushed).
void PurgeOldBackups(storage::FileSystem& files, const std::u16string& project,
                     basics::RunObserver& observer, const basics::ProgressShare& progress = {});

}  // namespace recovery
