// The record of a conversion under way: which tables and indexes it renames and backs
// up, kept in the owner folder from before its first change until after its last, so
// that the next run can finish or undo a run that was interrupted. Its name says how
// far the run got: Vermuta.patching while record tables are backed up and patched,
// Vermuta.renaming once every table is patched and the renames have begun. It is a
// CRC-framed file of the tables' and indexes' paths relative to P.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "conversion/StoreFiles.h"

namespace conversion {

enum class ConversionStage { Patching, Renaming };

// P/.own/Vermuta.patching or P/.own/Vermuta.renaming.
std::u16string ConversionRecordPath(const std::u16string& project, ConversionStage stage);

struct ConversionRecord {
    ConversionStage stage = ConversionStage::Patching;
    StoreFiles files;  // full paths
};

// Why a record that is there cannot be used: the message and the record's path.
struct RecordProblem {
    unsigned message = 0;
    std::u16string path;
};

// Writes the record of `files` at the patching stage and makes it survive a power loss
// (file and owner folder flushed). False when it cannot; a record that was begun may
// then be there, and the caller removes it with its undo.
bool WriteConversionRecord(storage::FileSystem& fileSystem, const std::u16string& project,
                           const StoreFiles& files);

// The record an interrupted run left, if any. A patching record that is not whole was cut
// short while it was written, before the run changed anything: it comes back with no
// files. A renaming record that is not whole, or any that cannot be read, is a problem.
std::variant<std::monostate, ConversionRecord, RecordProblem> ReadConversionRecord(
    storage::FileSystem& fileSystem, const std::u16string& project);

}  // namespace conversion
