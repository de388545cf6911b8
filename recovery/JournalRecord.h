// The records of an undo journal: type (1 byte), name length n (signed 16-bit), the name
// as n UTF-16 code units, type-specific data, and the record length (unsigned 64-bit),
// counted from the record's start to that field. All integers are little-endian. The
// newest record stands last; each record's length leads back to the one before it.
#pragma once

#include <cstdint>
#include <string>

namespace recovery {

inline constexpr std::uint64_t kRecordHeaderSize = 3;         // type and name length
inline constexpr std::uint64_t kRecordLengthFieldSize = 8;    // the record length at the end
inline constexpr std::uint64_t kBytesChangedDataHeader = 16;  // earlier length, offset

// What a record undoes.
enum class RecordType : std::uint8_t {
    FolderReplaced = 1,  // folder x.old goes back to x
    FolderCreated = 2,   // folder x is removed
    FileReplaced = 3,    // file x.old goes back to x
    FileCreated = 4,     // file x is removed
    BytesChanged = 5,    // saved bytes and the earlier length go back into file x
};

constexpr bool IsKnownRecordType(std::uint8_t type) {
    return type >= static_cast<std::uint8_t>(RecordType::FolderReplaced) &&
           type <= static_cast<std::uint8_t>(RecordType::BytesChanged);
}

// Why a journal whose CRC is intact cannot be replayed.
enum class JournalFault {
    Unreadable,             // a read or a positioning of the journal failed
    NoTrailer,              // shorter than its trailer
    BrokenChain,            // a record length does not lead back exactly to offset 0
    NameOutsideRecord,      // a negative name length, or a name longer than its record
    ShortBytesData,         // a type-5 record without its earlier length and offset
    NegativeEarlierLength,  // a type-5 record with an earlier length below 0
    NameOutsideProject,     // a name that would reach outside the project
};

// One record, as far as it has been read.
struct JournalRecord {
    std::uint64_t start = 0;   // its first byte
    std::uint64_t footer = 0;  // where its length field stands
    std::uint8_t type = 0;
    std::u16string name;          // read for the known types only
    std::uint64_t dataStart = 0;  // the type-specific data, which ends at footer
};

}  // namespace recovery
