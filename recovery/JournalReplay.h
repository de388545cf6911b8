// The journal replay: the records of an intact journal are undone from the newest to the
// oldest, each by the operation of its type. The whole journal is checked first, so a
// journal whose records do not hold together changes nothing.
#pragma once

#include <string>

#include "storage/CRCFileTmpl.h"

namespace recovery {

// Undoes the records of the open journal. A failure names the path it logs and, for the
// error box, the file it was at (basics::Failure::FileName).
void ReplayJournal(storage::XeCRCFileTmpl32& journal, const std::u16string& project);

}  // namespace recovery
