// Record tables: tables whose records carry a version byte and a CRC-16, walked
// through the end offsets of their index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "basics/ProgressMeter.h"
#include "storage/File.h"

namespace conversion {

// How much of a table is held at a time: the memory a patch needs, whatever the size
// of a record or a table.
inline constexpr std::size_t kPatchBlockSize = std::size_t{1} << 20;

// Writes the new record table `table` (open for writing, empty) from the bytes of its
// backup (open for reading) in one pass of large blocks: bytes outside records as they
// stand, every record moved to version 5 with its CRC-16 recomputed over bytes 2 to L-1.
// The index is read on the backup's file system. Raises the converter's error (with its
// line) at the first problem; a record that does not fit the table is refused before any
// of its bytes is written. `blockSize` (at least 64) is there for tests. Moves `progress`
// with the bytes of the table passed, and stops (basics::StopRequest) when asked to
// between two records. Returns how many records it moved to version 5.
std::uint64_t PatchRecordTable(const std::u16string& tablePath, storage::File& backup,
                               storage::File& table, const std::u16string& indexPath,
                               std::size_t blockSize = kPatchBlockSize,
                               const basics::ProgressShare& progress = {});

}  // namespace conversion
