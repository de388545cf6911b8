// The check of a journal before any of its records is applied. Only a faulty writer
// makes a journal whose CRC is intact but whose records do not hold together; such a
// journal must not make the replay read outside its payload, loop, or touch anything
// outside the project.
#pragma once

#include <cstdint>
#include <optional>

#include "storage/File32.h"

namespace recovery {

// Journal record layout: type, name length, name, type-specific data, record length.
namespace journal_layout {
inline constexpr std::uint64_t kHeaderSize = 3;        // type and name length
inline constexpr std::uint64_t kLengthFieldSize = 8;   // the record length at the end
inline constexpr std::uint64_t kBytesDataHeader = 16;  // type 5: earlier length, offset
inline constexpr std::uint8_t kFirstType = 1;
inline constexpr std::uint8_t kBytesChanged = 5;

// The unsigned little-endian integer of `size` bytes (at most 8).
inline std::uint64_t LittleEndian(const unsigned char* bytes, int size) {
    std::uint64_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
        value = (value << 8) | bytes[i];
    }
    return value;
}
}  // namespace journal_layout

enum class JournalFault {
    Unreadable,             // a read or a positioning of the journal failed
    NoTrailer,              // shorter than its trailer
    BrokenChain,            // a record length does not lead back exactly to offset 0
    NameOutsideRecord,      // a negative name length, or a name longer than its record
    ShortBytesData,         // a type-5 record without its earlier length and offset
    NegativeEarlierLength,  // a type-5 record with an earlier length below 0
    NameOutsideProject,     // a name that would reach outside the project
};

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
std::optional<JournalDamage> CheckJournal(storage::XeFileBase& journal);

}  // namespace recovery
