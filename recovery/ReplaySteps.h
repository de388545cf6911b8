// The steps of a journal's replay that its check (RecoveryCheck.h) takes too, so that
// both fail alike: with the same message, the same path, and the same file named.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "recovery/JournalReader.h"
#include "recovery/JournalRecord.h"
#include "recovery/ReplayProgress.h"
#include "storage/UtilFile.h"

namespace recovery {

// Ends the replay with the failure of `message`, which logs `logged` and names `fileName`.
[[noreturn]] void FailReplay(unsigned message, const std::u16string& logged,
                             const std::u16string& fileName);
// A failure of the journal itself names the journal.
[[noreturn]] void FailJournal(unsigned message, storage::XeFileBase& journal);
// The message for a journal that cannot be replayed: one that cannot be read may be
// whole; one whose records do not hold together is damaged.
unsigned MessageFor(JournalFault fault);

// A record whose entry lies behind a link, a file or a missing folder names nothing of
// the project: a restore fails, a removal has nothing to do unless the way could not be
// examined.
void UndoOutOfReach(RecordType type, const std::u16string& x, storage::PathKind way);

// Whether a type-1 or type-3 record was undone already: its backup is back in its place.
bool WasUndone(RecordType type, const std::u16string& x,
               const std::function<storage::PathKind(const std::u16string&)>& kindOf);

// Where a replay of the journal starts: at the end of its payload, or at the mark of an
// interrupted replay of the same journal. Fails as the replay does on an unusable mark:
// one that cannot be read or decoded, or one whose end is not where a record ends.
struct ReplayStart {
    JournalIdentity identity;
    std::uint64_t end = 0;
    std::optional<ReplayMark> mark;  // the mark the replay goes on from
    bool mayBeUndone = false;        // the record at the mark may be undone already
};
ReplayStart FindReplayStart(storage::XeFileBase& journal, JournalReader& reader,
                            const std::u16string& project, std::uint64_t payloadEnd);

}  // namespace recovery
