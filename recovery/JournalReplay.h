// The journal replay: the records of an intact journal are undone from the newest to the
// oldest, each by the operation of its type. The whole journal is checked first, so a
// journal whose records do not hold together changes nothing.
#pragma once

#include <cstdint>
#include <string>

#include "basics/ProgressMeter.h"
#include "storage/CrcFile.h"
#include "storage/FileSystem.h"

namespace recovery {

// What a replay went through.
struct ReplayCount {
    std::uint64_t records = 0;  // the records walked, from where the replay started
    bool resumed = false;       // it went on from the mark of an interrupted replay
};

// Undoes the records of the open journal on `files`, moving `progress` by the bytes of
// the records undone. A failure names the path it logs and, for the error box, the file it
// was at (basics::Failure::FileName).
ReplayCount ReplayJournal(storage::FileSystem& files, storage::CrcFile& journal,
                          const std::u16string& project,
                          const basics::ProgressShare& progress = {});

}  // namespace recovery
