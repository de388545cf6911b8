// The converter's run, free of any window: the dialog and the console mode derive from
// it and decide where the log lines go. Its steps are ProjectConversion's.
//
// Failure: each failed step raises the converter's error (ConverterError.h), which the
// run catches at its top: it logs the error's text, undoes every change and returns 0.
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

namespace conversion {

class VermutaRun {
  public:
    virtual ~VermutaRun() = default;

    // Adds one line to the log.
    virtual void AppendLogLine(const std::u16string& text) = 0;
    // Adds the text of a message as one line; a text the library lacks gives an empty line.
    virtual void AppendLogMessage(unsigned number);
    // Converts the version-4 project at path to version 5 in place, as one transaction.
    // Returns 1 on success (also when it was converted already), 0 after a failure that
    // was logged and undone.
    virtual int ConvertProject(const std::u16string& path);
};

}  // namespace conversion
