#include "recovery/JournalCheck.h"

#include <string>
#include <vector>

#include "recovery/ProjectEntry.h"
#include "storage/CRCFileTmpl.h"

namespace recovery {

using storage::kCRCTrailerSize;
using storage::XeFile32;
using storage::XeFileBase;

using namespace journal_layout;

namespace {

// Reads `count` bytes at `position`; false when they cannot be read whole.
bool ReadAt(XeFileBase& journal, std::uint64_t position, void* buffer, std::uint64_t count) {
    return journal.Seek(static_cast<std::int64_t>(position), 0) == position &&
           journal.Read(buffer, count) == count;
}

std::optional<std::uint64_t> ReadInt64(XeFileBase& journal, std::uint64_t position) {
    unsigned char bytes[8] = {};
    if (!ReadAt(journal, position, bytes, sizeof bytes)) {
        return std::nullopt;
    }
    return LittleEndian(bytes, 8);
}

std::optional<std::u16string> ReadName(XeFileBase& journal, std::uint64_t position,
                                       std::uint64_t units) {
    std::vector<unsigned char> bytes(2 * units);
    if (!ReadAt(journal, position, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    std::u16string name(units, u'\0');
    for (std::uint64_t i = 0; i < units; ++i) {
        name[i] = static_cast<char16_t>(LittleEndian(&bytes[2 * i], 2));
    }
    return name;
}

// The checks of one record that starts at `start` and whose length field stands at
// `footer`; the record length itself has been checked already.
std::optional<JournalFault> CheckRecord(XeFileBase& journal, std::uint64_t start,
                                        std::uint64_t footer) {
    unsigned char header[kHeaderSize] = {};
    if (!ReadAt(journal, start, header, kHeaderSize)) {
        return JournalFault::Unreadable;
    }
    const std::uint8_t type = header[0];
    const auto units = static_cast<std::int16_t>(LittleEndian(&header[1], 2));
    if (units < 0) {
        return JournalFault::NameOutsideRecord;
    }
    const std::uint64_t dataStart = start + kHeaderSize + 2 * static_cast<std::uint64_t>(units);
    if (dataStart > footer) {
        return JournalFault::NameOutsideRecord;
    }
    if (type < kFirstType || type > kBytesChanged) {
        return std::nullopt;
    }
    const std::optional<std::u16string> name =
        ReadName(journal, start + kHeaderSize, static_cast<std::uint64_t>(units));
    if (!name) {
        return JournalFault::Unreadable;
    }
    if (!IsNameInsideProject(*name)) {
        return JournalFault::NameOutsideProject;
    }
    if (type != kBytesChanged) {
        return std::nullopt;
    }
    if (footer - dataStart < kBytesDataHeader) {
        return JournalFault::ShortBytesData;
    }
    const std::optional<std::uint64_t> earlierLength = ReadInt64(journal, dataStart);
    if (!earlierLength) {
        return JournalFault::Unreadable;
    }
    if (static_cast<std::int64_t>(*earlierLength) < 0) {
        return JournalFault::NegativeEarlierLength;
    }
    return std::nullopt;
}

}  // namespace

std::optional<JournalDamage> CheckJournal(XeFileBase& journal) {
    const std::uint64_t size = journal.GetSize();
    if (size == XeFile32::kFailed) {
        return JournalDamage{JournalFault::Unreadable, 0};
    }
    if (size < kCRCTrailerSize) {
        return JournalDamage{JournalFault::NoTrailer, 0};
    }
    // Each record ends where the next newer one starts; every record length is at least
    // the header, so the walk moves back by at least that much each time and ends.
    std::uint64_t end = size - kCRCTrailerSize;
    while (end != 0) {
        if (end < kLengthFieldSize) {
            return JournalDamage{JournalFault::BrokenChain, end};
        }
        const std::uint64_t footer = end - kLengthFieldSize;
        const std::optional<std::uint64_t> length = ReadInt64(journal, footer);
        if (!length) {
            return JournalDamage{JournalFault::Unreadable, footer};
        }
        if (*length < kHeaderSize || *length > footer) {
            return JournalDamage{JournalFault::BrokenChain, footer};
        }
        const std::uint64_t start = footer - *length;
        if (const std::optional<JournalFault> fault = CheckRecord(journal, start, footer)) {
            return JournalDamage{*fault, footer};
        }
        end = start;
    }
    return std::nullopt;
}

}  // namespace recovery
