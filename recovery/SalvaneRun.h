// The recovery tool's run, free of any window: the dialog and the console mode derive
// from it and decide where the log lines go. The run, the journal replay and its five
// record operations are virtual, as the dialog's own operations are. The run is in
// SalvaneRun.cpp, the replay and its record operations in JournalReplay.cpp.
//
// Failure: the run logs what stopped it (a message, then the path concerned) and returns
// 0. A replay failure is logged too and then leaves as CFileException, which names the
// file; a missing language text leaves as XeMissingTextError.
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

#include <cstdint>
#include <string>

#include "storage/CRCFileTmpl.h"

namespace recovery {

class SalvaneRun {
  public:
    virtual ~SalvaneRun() = default;

    // Adds one line to the log.
    virtual void AppendLogLine(const std::u16string& text) = 0;
    // Adds the text of a message as one line; a text the library lacks gives an empty line.
    virtual void AppendLogMessage(unsigned number);

    // Undoes the records of an intact journal, newest first. A journal whose records do
    // not hold together is refused before anything of it is applied. Every failure is
    // logged and then raised as CFileException (end of file, OS error -1, the file).
    virtual void ReplayJournal(storage::XeCRCFileTmpl32& journal, const std::u16string& project);
    // Type 1: folder x was replaced; x.old holds its earlier state.
    virtual void RestoreOldFolder(storage::XeCRCFileTmpl32& journal, const std::u16string& x);
    // Type 2: folder x was created.
    virtual void RemoveFolder(storage::XeCRCFileTmpl32& journal, const std::u16string& x);
    // Type 3: file x was replaced; x.old holds its earlier state.
    virtual void RestoreOldFile(storage::XeCRCFileTmpl32& journal, const std::u16string& x);
    // Type 4: file x was created.
    virtual void RemoveFile(storage::XeCRCFileTmpl32& journal, const std::u16string& x);
    // Type 5: bytes of file x were changed; the journal stands at the record's data.
    virtual void RestoreFileBytes(storage::XeCRCFileTmpl32& journal, std::uint64_t footer,
                                  const std::u16string& x);

    // Recovers the project: checks, journal replay under the owner lock, backup purge,
    // key-file repair. Returns 1 on success, 0 after a failure it logged; a replay
    // failure leaves as CFileException.
    virtual int RecoverProject(const std::u16string& path);
};

}  // namespace recovery
