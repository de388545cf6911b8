#include "recovery/JournalCheck.h"

#include <variant>

#include "recovery/JournalReader.h"
#include "recovery/ProjectEntry.h"

namespace recovery {

namespace {

// What the replay needs of a record beyond its bounds: a name inside the project and,
// for type 5, an earlier length and an offset, the length not below 0.
std::optional<JournalFault> CheckRecord(storage::File& journal, const JournalRecord& record) {
    if (!IsKnownRecordType(record.type)) {
        return std::nullopt;
    }
    if (!IsNameInsideProject(record.name)) {
        return JournalFault::NameOutsideProject;
    }
    if (record.type != static_cast<std::uint8_t>(RecordType::BytesChanged)) {
        return std::nullopt;
    }
    if (record.footer - record.dataStart < kBytesChangedDataHeader) {
        return JournalFault::ShortBytesData;
    }
    // The reader leaves the journal at the record's data.
    const std::optional<std::uint64_t> earlierLength = ReadJournalInt64(journal);
    if (!earlierLength) {
        return JournalFault::Unreadable;
    }
    if (static_cast<std::int64_t>(*earlierLength) < 0) {
        return JournalFault::NegativeEarlierLength;
    }
    return std::nullopt;
}

}  // namespace

std::optional<JournalDamage> CheckJournal(storage::File& journal) {
    JournalReader reader(journal);
    const auto payloadEnd = reader.PayloadEnd();
    if (const JournalFault* fault = std::get_if<JournalFault>(&payloadEnd)) {
        return JournalDamage{*fault, 0};
    }
    // Each record ends where the next newer one starts.
    std::uint64_t end = std::get<std::uint64_t>(payloadEnd);
    while (end != 0) {
        const auto read = reader.RecordEndingAt(end);
        if (const JournalFault* fault = std::get_if<JournalFault>(&read)) {
            // A record cut off before its length field stands where the chain broke.
            const std::uint64_t footer =
                end < kRecordLengthFieldSize ? end : end - kRecordLengthFieldSize;
            return JournalDamage{*fault, footer};
        }
        const JournalRecord& record = std::get<JournalRecord>(read);
        if (const std::optional<JournalFault> fault = CheckRecord(journal, record)) {
            return JournalDamage{*fault, record.footer};
        }
        end = record.start;
    }
    return std::nullopt;
}

}  // namespace recovery
