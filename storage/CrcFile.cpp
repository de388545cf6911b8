// The system's CRC-16 and the CRC-framed file.
#include <algorithm>
#include <array>
#include <cstring>

#include "storage/ByteOrder.h"
#include "storage/CrcFile.h"

namespace storage {

namespace {

using CRCTable = std::array<std::uint16_t, 256>;

// Entry i: i in the high byte of a zero register, shifted 8 times MSB first.
constexpr CRCTable MakeByteTable() {
    CRCTable table{};
    for (unsigned i = 0; i < 256; ++i) {
        auto crc = static_cast<std::uint16_t>(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
        }
        table[i] = crc;
    }
    return table;
}

// Slice k holds the register after byte i followed by k zero bytes, so that sixteen
// bytes can be folded with sixteen independent lookups.
constexpr std::array<CRCTable, 16> MakeSliceTables() {
    std::array<CRCTable, 16> slices{};
    slices[0] = MakeByteTable();
    for (std::size_t k = 1; k < slices.size(); ++k) {
        for (unsigned i = 0; i < 256; ++i) {
            const std::uint16_t previous = slices[k - 1][i];
            slices[k][i] = static_cast<std::uint16_t>((previous << 8) ^ slices[0][previous >> 8]);
        }
    }
    return slices;
}

constexpr std::array<CRCTable, 16> kSlices = MakeSliceTables();
constexpr const CRCTable& kTable = kSlices[0];

static_assert(kTable[1] == 0x1021 && kTable[2] == 0x2042 && kTable[255] == 0x1EF0);

std::uint16_t FoldByte(std::uint16_t crc, unsigned char byte) {
    return static_cast<std::uint16_t>((crc << 8) ^ kTable[(crc >> 8) ^ byte]);
}

constexpr std::int64_t kSeekBlock = 1000;
constexpr std::uint64_t kVerifyBlock = 4096;

}  // namespace

std::uint16_t UpdateCRC16(const void* data, std::uint64_t count, std::uint16_t crc) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (count >= 16) {
        // The register meets the first two bytes; the other fourteen only shift through.
        crc = static_cast<std::uint16_t>(
            kSlices[15][bytes[0] ^ (crc >> 8)] ^ kSlices[14][bytes[1] ^ (crc & 0xFF)] ^
            kSlices[13][bytes[2]] ^ kSlices[12][bytes[3]] ^ kSlices[11][bytes[4]] ^
            kSlices[10][bytes[5]] ^ kSlices[9][bytes[6]] ^ kSlices[8][bytes[7]] ^
            kSlices[7][bytes[8]] ^ kSlices[6][bytes[9]] ^ kSlices[5][bytes[10]] ^
            kSlices[4][bytes[11]] ^ kSlices[3][bytes[12]] ^ kSlices[2][bytes[13]] ^
            kSlices[1][bytes[14]] ^ kSlices[0][bytes[15]]);
        bytes += 16;
        count -= 16;
    }
    while (count-- > 0) {
        crc = FoldByte(crc, *bytes++);
    }
    return crc;
}

void CrcFile::BeginCRC(std::int64_t limit) {
    crc_ = 0xFFFF;
    active_ = 1;
    remaining_ = limit;
    regionEnd_ = static_cast<std::int64_t>(this->GetPosition());
}

std::uint16_t CrcFile::EndCRC() {
    active_ = 0;
    return crc_;
}

// The region is one contiguous run of file positions, folded in order. A transfer that
// starts beyond regionEnd (only after a failed transfer moved the position without
// folding) cannot extend it: the region closes there, and its CRC keeps the bytes
// folded up to regionEnd. Nothing outside the transferred bytes is ever read.
void CrcFile::Fold(const void* buffer, std::uint64_t transferred) {
    if (active_ == 0) {
        return;
    }
    const std::uint64_t position = this->GetPosition();
    if (position == File::kFailed || position < transferred) {
        EndCRC();
        return;
    }
    const auto end = static_cast<std::int64_t>(position);
    if (end <= regionEnd_) {
        return;  // only bytes already folded, or bytes before the region
    }
    const std::int64_t start = end - static_cast<std::int64_t>(transferred);
    if (start > regionEnd_) {
        EndCRC();
        return;
    }
    // end - regionEnd never exceeds the bytes of the buffer from that index on.
    const std::int64_t index = regionEnd_ - start;
    const std::int64_t count = std::max<std::int64_t>(0, std::min(end - regionEnd_, remaining_));
    crc_ = UpdateCRC16(static_cast<const unsigned char*>(buffer) + index,
                       static_cast<std::uint64_t>(count), crc_);
    remaining_ -= count;
    regionEnd_ += count;
    if (remaining_ <= 0) {
        EndCRC();  // bytes beyond the limit in the same transfer stay outside
    }
}

std::uint64_t CrcFile::Read(void* buffer, std::uint64_t count) {
    const std::uint64_t got = File::Read(buffer, count);
    Fold(buffer, got);
    return got;
}

bool CrcFile::Write(const void* buffer, std::uint64_t count) {
    if (!File::Write(buffer, count)) {
        return false;
    }
    Fold(buffer, count);
    return true;
}

std::uint64_t CrcFile::Seek(std::int64_t offset, platform::SeekOrigin origin) {
    if (active_ == 0) {
        return File::Seek(offset, origin);
    }
    std::int64_t target = 0;
    switch (origin) {
        case platform::SeekOrigin::Begin:
            target = offset;
            break;
        case platform::SeekOrigin::Current:
            target = static_cast<std::int64_t>(this->GetPosition()) + offset;
            break;
        case platform::SeekOrigin::End:
            target = static_cast<std::int64_t>(this->GetSize()) + offset;
            break;
    }
    if (target <= regionEnd_) {
        return File::Seek(offset, origin);
    }
    const auto position = static_cast<std::int64_t>(this->GetPosition());
    if (position > regionEnd_) {
        // The bytes between regionEnd and here never passed through: the region
        // cannot reach the target in order, so it closes and the seek is a plain one.
        EndCRC();
        return File::Seek(offset, origin);
    }
    // Read forward so that every byte up to the target is folded in order.
    unsigned char buffer[kSeekBlock];
    std::int64_t left = target - position;
    std::uint64_t got = 0;
    do {
        got = CrcFile::Read(buffer, static_cast<std::uint64_t>(std::min(left, kSeekBlock)));
        left -= static_cast<std::int64_t>(got);
    } while (left != 0 && got != 0);
    return this->GetPosition();
}

int VerifyCRCFile(CrcFile& file) {
    if (file.IsRegionOpen()) {
        file.EndCRC();  // a region left open would fold the marker test's reads
    }
    // A journal judged "not framed" is emptied unread, so a file that merely could not
    // be read must never be judged so: every failed seek or read is told apart.
    const std::uint64_t length = file.GetSize();
    if (length == File::kFailed) {
        return CRCFileUnreadable;
    }
    if (length < kCRCTrailerSize) {
        return CRCFileNotFramed;
    }
    unsigned char marker[kCRCMarkerSize] = {};
    if (file.Seek(-static_cast<std::int64_t>(kCRCMarkerSize), platform::SeekOrigin::End) !=
            length - kCRCMarkerSize ||
        !ReadExactly(file, marker, kCRCMarkerSize)) {
        return CRCFileUnreadable;
    }
    if (std::memcmp(marker, kCRCFileMarker, kCRCMarkerSize) != 0) {
        return CRCFileNotFramed;
    }
    std::uint64_t left = length - kCRCTrailerSize;
    bool complete = SeekTo(file, 0);
    file.BeginCRC(CrcFile::kNoLimit);
    unsigned char buffer[kVerifyBlock];
    while (left != 0) {
        const std::uint64_t chunk = std::min(left, kVerifyBlock);
        complete = ReadExactly(file, buffer, chunk) && complete;
        left -= chunk;  // the count asked for, so the loop always ends
    }
    const std::uint16_t computed = file.EndCRC();
    unsigned char stored[2] = {};
    complete = ReadExactly(file, stored, sizeof stored) && complete;
    if (!complete) {
        return CRCFileUnreadable;
    }
    const auto storedCRC = LoadLittleEndian<std::uint16_t>(stored);
    return computed == storedCRC ? CRCFileIntact : CRCFileDamaged;
}

}  // namespace storage
