#include "conversion/RecordTable.h"

#include <cstdint>
#include <vector>

#include "conversion/ConverterError.h"
#include "conversion/ErrorLines.h"
#include "storage/ByteOrder.h"
#include "storage/CRCFileTmpl.h"
#include "storage/MessageNumbers.h"
#include "storage/XeException.h"

namespace conversion {

using storage::LoadLittleEndian;
using storage::StoreLittleEndian;

namespace msg = storage::msg;

using storage::ComputeCRC16;
using storage::ReadExactly;
using storage::SeekTo;
using storage::XeFile32;

namespace {

constexpr std::int64_t kIndexHeaderSize = 8;
constexpr std::int64_t kIndexEntrySize = 20;
constexpr std::int64_t kVersionOffset = 37;   // a zero byte, then the version byte
constexpr std::int64_t kEmptyRecordSize = 2;  // the CRC alone
constexpr std::int64_t kMinRecordSize = 39;   // up to and including the version byte

std::int64_t ReadStartOffset(XeFile32& index, const std::u16string& indexPath) {
    std::uint8_t header[kIndexHeaderSize];
    if (!SeekTo(index, 0) || !ReadExactly(index, header, sizeof header)) {
        RaiseErrorAt(line::kIndexHeader, msg::kCannotAccess, &indexPath);
    }
    const std::int64_t start = LoadLittleEndian<std::int64_t>(header);
    if (start < 0) {
        RaiseErrorAt(line::kIndexHeader, msg::kCannotAccess, &indexPath);
    }
    return start;
}

// The end offset of the next index entry.
std::int64_t ReadEndOffset(XeFile32& index, const std::u16string& indexPath) {
    std::uint8_t entry[kIndexEntrySize];
    if (!ReadExactly(index, entry, 8) || !ReadExactly(index, entry + 8, 4) ||
        !ReadExactly(index, entry + 12, 8)) {
        RaiseErrorAt(line::kIndexEntry, msg::kCannotAccess, &indexPath);
    }
    return LoadLittleEndian<std::int64_t>(entry + 12);
}

void PatchRecord(XeFile32& table, std::int64_t begin, std::vector<std::uint8_t>& record,
                 const std::u16string& tablePath, const std::u16string& indexPath) {
    const std::int64_t versionAt = begin + kVersionOffset;
    std::uint8_t version[2] = {};
    if (!SeekTo(table, versionAt)) {
        RaiseErrorAt(line::kVersionSeek, msg::kDamaged, &tablePath, &indexPath);
    }
    if (!ReadExactly(table, version, 2)) {
        RaiseErrorAt(line::kVersionRead, msg::kTableReadWrite, &tablePath, &indexPath);
    }
    if (version[0] != 0 || (version[1] != 4 && version[1] != 5)) {
        RaiseErrorAt(line::kVersionValue, msg::kDamaged, &tablePath);
    }
    if (!SeekTo(table, versionAt)) {
        RaiseErrorAt(line::kVersionSeekAgain, msg::kTableReadWrite, &tablePath, &indexPath);
    }
    const std::uint8_t version5[2] = {0, 5};
    if (!table.Write(version5, 2)) {
        RaiseErrorAt(line::kVersionWrite, msg::kTableReadWrite, &tablePath);
    }
    // Read back after the version byte is set, so the CRC covers it.
    if (!SeekTo(table, begin)) {
        RaiseErrorAt(line::kRecordSeek, msg::kTableReadWrite, &tablePath, &indexPath);
    }
    if (!ReadExactly(table, record.data(), record.size())) {
        RaiseErrorAt(line::kRecordRead, msg::kDamaged, &tablePath, &indexPath);
    }
    const std::uint16_t crc = ComputeCRC16(record.data() + 2, record.size() - 2);
    std::uint8_t stored[2] = {};
    StoreLittleEndian(stored, crc);
    if (!SeekTo(table, begin)) {
        RaiseErrorAt(line::kCrcSeek, msg::kTableReadWrite, &tablePath, &indexPath);
    }
    if (!table.Write(stored, 2)) {
        RaiseErrorAt(line::kCrcWrite, msg::kTableReadWrite, &tablePath);
    }
}

}  // namespace

void PatchRecordTable(const std::u16string& tablePath, XeFile32& table,
                      const std::u16string& indexPath) {
    XeFile32 index(indexPath);
    const std::int64_t entries =
        (static_cast<std::int64_t>(index.GetSize()) - kIndexHeaderSize) / kIndexEntrySize;
    std::int64_t begin = ReadStartOffset(index, indexPath);
    const auto tableSize = static_cast<std::int64_t>(table.GetSize());
    std::vector<std::uint8_t> record;  // grows to the largest record, reused for all

    if (!SeekTo(index, kIndexHeaderSize)) {
        RaiseErrorAt(line::kIndexSeek, msg::kCannotAccess, &indexPath);
    }
    while ((static_cast<std::int64_t>(index.GetPosition()) - kIndexHeaderSize) / kIndexEntrySize !=
           entries) {
        const std::int64_t end = ReadEndOffset(index, indexPath);
        // An index whose offsets leave the table, or go backwards, would have the
        // patch write outside the record it names.
        if (end < begin || end > tableSize) {
            RaiseErrorAt(line::kRecordRead, msg::kDamaged, &tablePath, &indexPath);
        }
        const std::int64_t length = end - begin;
        if (length != kEmptyRecordSize) {
            if (length < kMinRecordSize) {
                RaiseErrorAt(line::kVersionValue, msg::kDamaged, &tablePath);
            }
            record.resize(static_cast<std::size_t>(length));
            PatchRecord(table, begin, record, tablePath, indexPath);
        }
        begin = end;
    }
}

}  // namespace conversion
