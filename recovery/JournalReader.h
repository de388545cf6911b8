// Reading the records of a framed journal, newest first: the one reader of the journal's
// check and of its replay, so that both walk the very same bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>

#include "recovery/JournalRecord.h"
#include "storage/File.h"

namespace recovery {

class JournalReader {
  public:
    explicit JournalReader(storage::File& journal) : journal_(journal) {}

    // Where the payload ends, before the CRC and the marker (Unreadable, NoTrailer).
    std::variant<std::uint64_t, JournalFault> PayloadEnd();
    // The CRC stored after a payload that ends at `payloadEnd`; nothing when unreadable.
    std::optional<std::uint16_t> StoredCRC(std::uint64_t payloadEnd);

    // The record whose length field ends at `end`: its bounds, type and, for a known
    // type, its name, after which the journal stands at the record's data. Faults:
    // Unreadable, BrokenChain, NameOutsideRecord.
    std::variant<JournalRecord, JournalFault> RecordEndingAt(std::uint64_t end);

  private:
    storage::File& journal_;
};

// The next 8 bytes of the journal, from where it stands, as an unsigned integer.
std::optional<std::uint64_t> ReadJournalInt64(storage::File& journal);

}  // namespace recovery
