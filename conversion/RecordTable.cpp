#include "conversion/RecordTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "conversion/ConverterError.h"
#include "conversion/ErrorLines.h"
#include "storage/ByteOrder.h"
#include "storage/CrcFile.h"

namespace conversion {

using storage::LoadLittleEndian;
using storage::StoreLittleEndian;

namespace msg = basics::msg;

using storage::File;
using storage::ReadExactly;
using storage::SeekTo;
using storage::UpdateCRC16;

namespace {

constexpr std::int64_t kIndexHeaderSize = 8;
constexpr std::int64_t kIndexEntrySize = 20;
constexpr std::int64_t kEndOffsetAt = 12;     // within an entry
constexpr std::int64_t kVersionOffset = 37;   // a zero byte, then the version byte
constexpr std::int64_t kEmptyRecordSize = 2;  // the CRC alone
constexpr std::int64_t kMinRecordSize = 39;   // up to and including the version byte
constexpr std::size_t kMinBlockSize = 64;
constexpr std::size_t kIndexBlockEntries = 4096;

// The end offsets of an index, read in blocks of entries. A block that comes short
// fails only when the walk reaches the first entry it lacks, so that a table's faults
// are met in the order of its records.
class IndexEntries {
  public:
    IndexEntries(storage::FileSystem& files, const std::u16string& path)
        : path_(path),
          index_(files, path),
          entries_((static_cast<std::int64_t>(index_.GetSize()) - kIndexHeaderSize) /
                   kIndexEntrySize),
          block_(static_cast<std::size_t>(kIndexEntrySize) * kIndexBlockEntries) {}

    // The start offset of the first record; leaves the index at its first entry.
    std::int64_t ReadStart() {
        std::uint8_t header[kIndexHeaderSize];
        if (!SeekTo(index_, 0) || !ReadExactly(index_, header, sizeof header)) {
            RaiseErrorAt(line::kIndexHeader, msg::kCannotAccess, index_.Files().LastError(),
                         &path_);
        }
        const std::int64_t start = LoadLittleEndian<std::int64_t>(header);
        if (start < 0) {
            RaiseErrorAt(line::kIndexHeader, msg::kCannotAccess, index_.Files().LastError(),
                         &path_);
        }
        if (!SeekTo(index_, kIndexHeaderSize)) {
            RaiseErrorAt(line::kIndexSeek, msg::kCannotAccess, index_.Files().LastError(), &path_);
        }
        return start;
    }

    // The end offset of the next entry; false once every entry has been walked.
    bool Next(std::int64_t& end) {
        if (walked_ >= entries_) {
            return false;
        }
        if (at_ == held_) {
            Refill();
        }
        if (at_ == held_) {
            RaiseErrorAt(line::kIndexEntry, msg::kCannotAccess, index_.Files().LastError(), &path_);
        }
        end = LoadLittleEndian<std::int64_t>(block_.data() + at_ * kIndexEntrySize + kEndOffsetAt);
        ++at_;
        ++walked_;
        return true;
    }

  private:
    void Refill() {
        at_ = 0;
        held_ = 0;
        if (ended_) {
            return;
        }
        const std::int64_t wanted = std::min<std::int64_t>(
            entries_ - walked_, static_cast<std::int64_t>(kIndexBlockEntries));
        const std::uint64_t got =
            index_.Read(block_.data(), static_cast<std::uint64_t>(wanted * kIndexEntrySize));
        held_ = static_cast<std::int64_t>(got) / kIndexEntrySize;
        ended_ = held_ < wanted;
    }

    const std::u16string& path_;
    File index_;
    const std::int64_t entries_;
    std::vector<std::uint8_t> block_;
    std::int64_t walked_ = 0;
    std::int64_t at_ = 0;    // next entry in the block
    std::int64_t held_ = 0;  // entries in the block
    bool ended_ = false;     // the index gave fewer bytes than its size promised
};

// The backup's bytes on their way into the new table, through one buffer that holds a
// window of them: every byte before the window has been written to the table already.
class TableStream {
  public:
    TableStream(File& backup, File& table, std::int64_t size, std::size_t blockSize,
                const std::u16string& tablePath, const std::u16string& indexPath)
        : backup_(backup),
          table_(table),
          size_(size),
          buffer_(std::max(blockSize, kMinBlockSize)),
          tablePath_(tablePath),
          indexPath_(indexPath) {}

    std::int64_t Capacity() const { return static_cast<std::int64_t>(buffer_.size()); }

    // Bytes [begin, end) of the table in the buffer; end - begin must fit in it, and
    // begin must not lie before the window.
    std::uint8_t* Hold(std::int64_t begin, std::int64_t end) {
        if (end > WindowEnd()) {
            Slide(begin);
            Fill();
        }
        return buffer_.data() + (begin - windowStart_);
    }

    // Stores the CRC at the start of a record, in the buffer while the record's start is
    // there, else in the table where it was written already.
    void StoreCRC(std::int64_t begin, std::uint16_t crc) {
        std::uint8_t stored[2] = {};
        StoreLittleEndian(stored, crc);
        if (begin >= windowStart_) {
            std::memcpy(buffer_.data() + (begin - windowStart_), stored, sizeof stored);
            return;
        }
        // The table's position is the window's start: everything before it is written.
        if (!SeekTo(table_, static_cast<std::uint64_t>(begin))) {
            RaiseErrorAt(line::kCrcSeek, msg::kTableReadWrite, table_.Files().LastError(),
                         &tablePath_, &indexPath_);
        }
        if (!table_.Write(stored, sizeof stored)) {
            RaiseErrorAt(line::kCrcWrite, msg::kTableReadWrite, table_.Files().LastError(),
                         &tablePath_);
        }
        if (!SeekTo(table_, static_cast<std::uint64_t>(windowStart_))) {
            RaiseErrorAt(line::kCrcSeek, msg::kTableReadWrite, table_.Files().LastError(),
                         &tablePath_, &indexPath_);
        }
    }

    // Writes out the window and the rest of the backup.
    void Finish() { Slide(size_); }

  private:
    std::int64_t WindowEnd() const { return windowStart_ + static_cast<std::int64_t>(filled_); }

    // Writes out what lies before `begin`, passing bytes beyond the window straight
    // through, and keeps the rest of the window.
    void Slide(std::int64_t begin) {
        if (begin >= WindowEnd()) {
            Emit(filled_);
            windowStart_ = WindowEnd();
            filled_ = 0;
            while (windowStart_ < begin) {
                const auto count =
                    static_cast<std::size_t>(std::min(begin - windowStart_, Capacity()));
                Read(0, count);
                Emit(count);
                windowStart_ += static_cast<std::int64_t>(count);
            }
            return;
        }
        const auto written = static_cast<std::size_t>(begin - windowStart_);
        Emit(written);
        std::memmove(buffer_.data(), buffer_.data() + written, filled_ - written);
        filled_ -= written;
        windowStart_ = begin;
    }

    // Reads as much as the buffer takes. That reaches the end Hold asks for, which lies
    // within the table and within one buffer of the window's start.
    void Fill() {
        const auto count = static_cast<std::size_t>(
            std::min(Capacity() - static_cast<std::int64_t>(filled_), size_ - WindowEnd()));
        Read(filled_, count);
        filled_ += count;
    }

    void Read(std::size_t at, std::size_t count) {
        if (!ReadExactly(backup_, buffer_.data() + at, count)) {
            RaiseErrorAt(line::kVersionRead, msg::kTableReadWrite, table_.Files().LastError(),
                         &tablePath_, &indexPath_);
        }
    }

    void Emit(std::size_t count) {
        if (count != 0 && !table_.Write(buffer_.data(), count)) {
            RaiseErrorAt(line::kVersionWrite, msg::kTableReadWrite, table_.Files().LastError(),
                         &tablePath_);
        }
    }

    File& backup_;
    File& table_;
    const std::int64_t size_;
    std::vector<std::uint8_t> buffer_;
    std::int64_t windowStart_ = 0;
    std::size_t filled_ = 0;
    const std::u16string& tablePath_;
    const std::u16string& indexPath_;
};

// Moves the record [begin, end) to version 5 and gives it the CRC-16 of its bytes 2 to
// L-1, taken after the version byte is set so that the CRC covers it. A record larger
// than the buffer passes through in pieces.
void PatchRecord(TableStream& stream, std::int64_t begin, std::int64_t end,
                 const std::u16string& tablePath) {
    const std::int64_t first = std::min(end, begin + stream.Capacity());
    std::uint8_t* record = stream.Hold(begin, first);
    std::uint8_t* version = record + kVersionOffset;
    if (version[0] != 0 || (version[1] != 4 && version[1] != 5)) {
        RaiseErrorAt(line::kVersionValue, msg::kDamaged, 0, &tablePath);
    }
    version[1] = 5;
    std::uint16_t crc =
        UpdateCRC16(record + 2, static_cast<std::uint64_t>(first - begin - 2), 0xFFFF);
    for (std::int64_t at = first; at < end;) {
        const std::int64_t next = std::min(end, at + stream.Capacity());
        crc = UpdateCRC16(stream.Hold(at, next), static_cast<std::uint64_t>(next - at), crc);
        at = next;
    }
    stream.StoreCRC(begin, crc);
}

}  // namespace

std::uint64_t PatchRecordTable(const std::u16string& tablePath, File& backup, File& table,
                               const std::u16string& indexPath, std::size_t blockSize,
                               const basics::ProgressShare& progress) {
    // Asked every so many records: often enough to follow, seldom enough to cost nothing.
    constexpr std::uint64_t kRecordsBetweenLooks = 256;
    IndexEntries index(backup.Files(), indexPath);
    std::int64_t begin = index.ReadStart();
    const std::uint64_t size = backup.GetSize();
    if (size == File::kFailed || !SeekTo(backup, 0)) {
        RaiseErrorAt(line::kVersionRead, msg::kTableReadWrite, backup.Files().LastError(),
                     &tablePath, &indexPath);
    }
    const auto tableSize = static_cast<std::int64_t>(size);
    TableStream stream(backup, table, tableSize, blockSize, tablePath, indexPath);

    std::uint64_t records = 0;
    std::int64_t end = 0;
    while (index.Next(end)) {
        // An index whose offsets leave the table, or go backwards, would have the
        // patch write outside the record it names.
        if (end < begin || end > tableSize) {
            RaiseErrorAt(line::kRecordRead, msg::kDamaged, 0, &tablePath, &indexPath);
        }
        const std::int64_t length = end - begin;
        if (length != kEmptyRecordSize) {
            if (length < kMinRecordSize) {
                RaiseErrorAt(line::kVersionValue, msg::kDamaged, 0, &tablePath);
            }
            PatchRecord(stream, begin, end, tablePath);
            if (++records % kRecordsBetweenLooks == 0) {
                progress.Reach(static_cast<std::uint64_t>(end),
                               static_cast<std::uint64_t>(tableSize));
                progress.StopIfAsked();
            }
        }
        begin = end;
    }
    stream.Finish();
    progress.Complete();
    return records;
}

}  // namespace conversion
