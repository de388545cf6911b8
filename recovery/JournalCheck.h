// The check of a journal before any of its records is applied. Only a faulty writer
// makes a journal whose CRC is intact but whose records do not hold together; such a
// journal must not make the replay read outside its payload, loop, or touch anything
// outside the project.
#pragma once

#include <cstdint>
#include <optional>

#include "recovery/JournalRecord.h"
#include "storage/File.h"

namespace recovery {

struct JournalDamage {
    JournalFault fault;
    // Where the record length field of the record concerned stands (the payload's end
    // for faults found before any record).
    std::uint64_t footer;
};

// Walks the records of a framed journal from the newest to the oldest, as the replay
// does, reading only their lengths, types, names and type-5 earlier lengths. Records of
// a type other than 1 to 5 are checked for their lengths only: the replay reports them
// itself. Leaves the journal's position anywhere.
std::optional<JournalDamage> CheckJournal(storage::File& journal);

}  // namespace recovery
