// The conversion of a project from store version 4 to 5 in place, as one transaction. It
// is told its observer (basics/Run.h), where it logs its lines, and works on the file
// system it is given: the disk, or for a check a view of it. Its steps are
// ProjectConversion's.
//
// Failure: each failed step throws its failure (ConverterError.h), which the run catches
// at its top: it logs the failure's report, undoes every change and ends with the failure.
// Any other exception (a missing language text, no memory) is undone too and leaves the
// run as it is.
//
// A run killed at any instant, or cut by a power loss, is one transaction too:
// - Before its first change the run writes the list of the tables and indexes it will
//   change to P/.own/Vermuta.patching and flushes it (ConversionRecord.h). A kill before
//   that leaves nothing, or a record cut short, which the next run removes.
// - Phase A: each record table T moves to its backup X.vhod, and a patched copy is
//   written under T's name; the disk takes it while the next tables are patched. The
//   original stays whole in X.vhod throughout.
// - With phase A flushed (each table, then their folders), the record is renamed to
//   Vermuta.renaming and the owner folder flushed; then phases B and C rename every table
//   but the marker 0.vhtb, and every index.
// - With all of that flushed, the marker is renamed to 0.vhpt and P flushed: that rename
//   is the commit. After it the backups and the record are deleted, their folders
//   flushed, and only then is success reported.
// The next run of Vermuta finds the record before it does anything else (after the checks
// and the lock): when the marker has been renamed it completes the run (deletes what is
// left of the backups and the record, logs message 306); otherwise it undoes it (every
// rename the record's stage and the files show the run made is taken back, each backup
// takes its table's place in one step, logs 307), and then converts as usual. Until the
// commit the project is a version-4 project to every program; Salvane leaves it alone.
#pragma once

#include <string>

#include "basics/Run.h"
#include "storage/FileSystem.h"

namespace conversion {

// Converts the version-4 project at path to version 5 in place, on `files`. Succeeds also
// when it was converted already. Tells the observer of each record table it patched and,
// at its end, of all it converted.
basics::RunResult ConvertProject(const std::u16string& path, basics::RunObserver& observer,
                                 storage::FileSystem& files = storage::TheDisk());

// What a conversion of the project would do, and whether it would work: the conversion
// made on a view of the project, which changes nothing (storage/CheckRun.h).
basics::CheckVerdict CheckConversion(const std::u16string& path, basics::RunObserver& observer);

}  // namespace conversion
