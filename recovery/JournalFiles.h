// The undo journals of a project, in the order a recovery replays them.
#pragma once

#include <optional>
#include <string>

#include "storage/FileSystem.h"

namespace recovery {

// The journals of P in the order of their names, except that a journal whose replay was
// under way when a run was interrupted comes first, as it did in that run; nothing when
// P/.rcv could not be listed whole.
std::optional<storage::NameList> ListJournalFiles(storage::FileSystem& files,
                                                  const std::u16string& project);

}  // namespace recovery
