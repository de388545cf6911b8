// Record tables: tables whose records carry a version byte and a CRC-16, walked
// through the end offsets of their index.
#pragma once

#include <string>

#include "storage/File32.h"

namespace conversion {

// Moves every record of the open table to version 5 and recomputes its CRC-16 over
// bytes 2 to L-1. Raises the converter's error (with its line) at the first problem;
// a record that does not fit the table is refused before any of its bytes is written.
void PatchRecordTable(const std::u16string& tablePath, storage::XeFile32& table,
                      const std::u16string& indexPath);

}  // namespace conversion
