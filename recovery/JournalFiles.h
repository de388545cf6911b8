// The undo journals of a project, in the order a recovery replays them.
#pragma once

#include <optional>
#include <string>

#include "storage/UtilFile.h"

namespace recovery {

// The journals of P in listing order, except that a journal whose replay was under way
// when a run was interrupted comes first, as it did in that run; nothing when P/.rcv could
// not be listed whole.
std::optional<storage::NameList> ListJournalFiles(const std::u16string& project);

}  // namespace recovery
