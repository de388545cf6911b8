// The system's CRC-16 (CCITT-FALSE: polynomial 0x1021, start 0xFFFF, MSB first, no
// final XOR) and the CRC-framed file: a payload, its CRC-16 (little-endian) and the
// 13-byte marker "?End*Of*File?".
//
// Failure: as the file interface (File.h); VerifyCRCFile tells an unreadable file apart.
#pragma once

#include <cstdint>

#include "storage/File.h"

namespace storage {

std::uint16_t UpdateCRC16(const void* data, std::uint64_t count, std::uint16_t crc);
inline std::uint16_t ComputeCRC16(const void* data, std::uint64_t count) {
    return UpdateCRC16(data, count, 0xFFFF);
}

inline constexpr char kCRCFileMarker[] = "?End*Of*File?";
inline constexpr std::uint64_t kCRCMarkerSize = 13;
inline constexpr std::uint64_t kCRCTrailerSize = 15;

// A file that folds every byte of one contiguous region into a running CRC-16 as it
// passes through Read, Write or a forward Seek.
class CrcFile : public File {
  public:
    static constexpr std::int64_t kNoLimit = 0x7FFFFFFFFFFFFFFF;

    using File::File;

    std::uint64_t Seek(std::int64_t offset, platform::SeekOrigin origin) override;
    std::uint64_t Read(void* buffer, std::uint64_t count) override;
    bool Write(const void* buffer, std::uint64_t count) override;

    // Opens a region at the current position that takes in at most `limit` bytes.
    void BeginCRC(std::int64_t limit);
    // Closes the region and returns its CRC.
    std::uint16_t EndCRC();

    bool IsRegionOpen() const { return active_ != 0; }

  protected:
    bool WatchesReads() const override { return IsRegionOpen(); }

  private:
    void Fold(const void* buffer, std::uint64_t transferred);

    std::int32_t active_ = 0;
    std::uint16_t crc_ = 0;
    std::int64_t remaining_ = 0;
    std::int64_t regionEnd_ = 0;
};

enum CRCFileVerdict : int {
    CRCFileIntact = 0,
    CRCFileNotFramed = 1,
    CRCFileDamaged = 2,
    CRCFileUnreadable = 3,  // a seek or read failed: nothing can be said of the file
};

// Judges an open framed file without an open region by its trailer.
int VerifyCRCFile(CrcFile& file);

}  // namespace storage
