/*
 * Reads a framed journal backwards, from its end. PayloadEnd gives where the newest record's
 * length field ends, and each RecordEndingAt call returns a record whose start is the end to pass
 * next, down to 0. Reads go through the journal's own file position. ReadAt seeks first,
 * ReadExactly reads from wherever the file stands. So after RecordEndingAt returns a record of a
 * known type, the journal stands at that record's data.
 */
#include "recovery/JournalReader.h"

#include <vector>

#include "storage/ByteOrder.h"
#include "storage/CrcFile.h"

namespace recovery {

using storage::LoadLittleEndian;
using storage::ReadExactly;
using storage::SeekTo;

namespace {

// Reads `count` bytes at `position`; false when they cannot be read whole.
bool ReadAt(storage::File& journal, std::uint64_t position, void* buffer, std::uint64_t count) {
    // Both the seek and the whole read must succeed.
    return SeekTo(journal, position) && ReadExactly(journal, buffer, count);
}

std::optional<std::u16string> ReadName(storage::File& journal, std::uint64_t units) {
    // Two bytes per code unit. The caller has rejected negative lengths, so this is at most 65534
    // bytes.
    std::vector<std::uint8_t> bytes(2 * units);
    if (!ReadExactly(journal, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    std::u16string name(units, u'\0');
    for (std::uint64_t i = 0; i < units; ++i) {
        // Each code unit is taken little-endian as it stands; surrogate pairs are not checked
        // here.
        name[i] = static_cast<char16_t>(LoadLittleEndian<std::uint16_t>(&bytes[2 * i]));
    }
    return name;
}

}  // namespace

std::optional<std::uint64_t> ReadJournalInt64(storage::File& journal) {
    std::uint8_t bytes[8] = {};
    // This reads from the current position, so the caller decides where by an earlier read or
    // seek.
    if (!ReadExactly(journal, bytes, sizeof bytes)) {
        return std::nullopt;
    }
    return LoadLittleEndian<std::uint64_t>(bytes);
}

std::variant<std::uint64_t, JournalFault> JournalReader::PayloadEnd() {
    const std::uint64_t size = journal_.GetSize();
    if (size == storage::File::kFailed) {
        return JournalFault::Unreadable;
    }
    if (size < storage::kCRCTrailerSize) {
        return JournalFault::NoTrailer;
    }
    // A journal exactly as long as its trailer gives 0, which means no records.
    return size - storage::kCRCTrailerSize;
}

std::optional<std::uint16_t> JournalReader::StoredCRC(std::uint64_t payloadEnd) {
    std::uint8_t stored[2] = {};
    // The CRC is the first 2 bytes after the payload, little-endian.
    if (!ReadAt(journal_, payloadEnd, stored, sizeof stored)) {
        return std::nullopt;
    }
    return LoadLittleEndian<std::uint16_t>(stored);
}

std::variant<JournalRecord, JournalFault> JournalReader::RecordEndingAt(std::uint64_t end) {
    // An end below 8 cannot hold a length field.
    if (end < kRecordLengthFieldSize) {
        return JournalFault::BrokenChain;
    }
    JournalRecord record;
    // Example: end 40 gives footer 32. A length of 29 gives start 3, and a name length of 2 gives
    // dataStart 3 + 3 + 4 = 10, which lies within 32.
    record.footer = end - kRecordLengthFieldSize;
    if (!SeekTo(journal_, record.footer)) {
        return JournalFault::Unreadable;
    }
    const std::optional<std::uint64_t> length = ReadJournalInt64(journal_);
    if (!length) {
        return JournalFault::Unreadable;
    }
    // Every record is at least its header long, so a walk from record to record moves
    // back each time and ends.
    if (*length < kRecordHeaderSize || *length > record.footer) {
        // A length greater than the footer would put the start before offset 0.
        return JournalFault::BrokenChain;
    }
    record.start = record.footer - *length;
    std::uint8_t header[kRecordHeaderSize] = {};
    if (!ReadAt(journal_, record.start, header, sizeof header)) {
        return JournalFault::Unreadable;
    }
    record.type = header[0];
    // The name length is signed; a negative one has no meaning and is refused.
    const auto units = LoadLittleEndian<std::int16_t>(&header[1]);
    if (units < 0) {
        return JournalFault::NameOutsideRecord;
    }
    record.dataStart = record.start + kRecordHeaderSize + 2 * static_cast<std::uint64_t>(units);
    if (record.dataStart > record.footer) {
        return JournalFault::NameOutsideRecord;
    }
    // For an unknown type the name is not read, so the journal does not stand at the record's data
    // afterwards.
    if (IsKnownRecordType(record.type)) {
        std::optional<std::u16string> name = ReadName(journal_, static_cast<std::uint64_t>(units));
        if (!name) {
            return JournalFault::Unreadable;
        }
        record.name = std::move(*name);
    }
    return record;
}

}  // namespace recovery
