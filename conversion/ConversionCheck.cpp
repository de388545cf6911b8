// The check walks the run's steps in the run's order, so that the first failure it
// reports is the one a run would meet first.
#include "conversion/ConversionCheck.h"

#include <variant>

#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "conversion/ConverterError.h"
#include "conversion/ErrorLines.h"
#include "conversion/ProjectConversion.h"
#include "conversion/RecordTable.h"

namespace conversion {

namespace msg = basics::msg;

using basics::CheckVerdict;
using basics::FormatMessageText;
using storage::GetPathKind;
using storage::JoinPath;
using storage::kConversionBackupSuffix;
using storage::kIndex5Suffix;
using storage::kIndexSuffix;
using storage::kTable5Suffix;
using storage::kTableSuffix;
using storage::kVersion4Marker;
using storage::kVersion5Marker;
using storage::NameList;
using storage::PathFile;
using storage::PathMissing;
using storage::XeFile32;

// The verdict comes from the run's own checks, made in the run's order and without writing. A
// version-5 store with no record is NothingToDo. Any Failure is logged with the run's error text
// and gives WouldFail. Reaching the end gives WorkToDo. Exceptions other than Failure pass on to
// the caller.
CheckVerdict CheckConversion(basics::RunObserver& log, const std::u16string& path) {
    ProjectConversion conversion(log, path);
    try {
        const ProjectConversion::Store store = conversion.CheckProjectFolder();
        const bool interrupted = conversion.WasInterrupted();
        // A version-5 store that still has a record is not done: that record has to be completed
        // or undone first.
        if (store == ProjectConversion::Store::Version5 && !interrupted) {
            basics::LogText(log, FormatMessageText(msg::kAlreadyConverted, path));
            return CheckVerdict::NothingToDo;
        }
        basics::LogMessage(log, msg::kCheckBegins);
        basics::LogText(log, path);
        // Only access is tested here, so nothing is created in the tree to probe it.
        conversion.CheckTreeIsWritable(storage::FolderTest::AccessOnly);
        conversion.TakeOwnerLock();
        // This works out, before any table is read, what undoing an interrupted run would restore.
        // The checks that follow consult that result instead of the files as they stand.
        conversion.CheckInterruptedRun();
        // A version-5 store reaches this point only with a record. Finishing that record is all
        // the work there is, so no tables are read.
        if (store == ProjectConversion::Store::Version4) {
            conversion.CollectFilesAfterUndo();
            const std::uint64_t records = conversion.CheckRecordTables();
            conversion.CheckRenameTargets();
            const StoreFiles& files = conversion.Files();
            // The plan line reports the records found, the record tables, all tables and all
            // indexes.
            std::uint64_t recordTables = 0;
            for (const std::u16string& table : files.tables) {
                recordTables += IsRecordTable(table) ? 1 : 0;
            }
            basics::LogText(log, FormatMessageText(msg::kCheckConversionPlan, records, recordTables,
                                                   files.tables.size(), files.indexes.size()));
        }
        conversion.ReleaseOwnerLock();
    } catch (const basics::Failure& error) {
        // The lock is let go on both paths, so a check never leaves it held.
        conversion.ReleaseOwnerLock();
        basics::LogText(log, LoggedErrorText(error));
        basics::LogMessage(log, msg::kCheckWouldFail);
        return CheckVerdict::WouldFail;
    }
    basics::LogMessage(log, msg::kCheckFoundNothing);
    return CheckVerdict::WorkToDo;
}

// This mirrors FinishInterruptedRun without moving anything. A committed run frees only its
// record's path. An undone run also frees each renamed file's version-5 name and points its
// version-4 name at the content that the undo would bring back.
void ProjectConversion::CheckInterruptedRun() {
    const std::optional<InterruptedRun> interrupted = FindInterruptedRun();
    if (!interrupted) {
        return;
    }
    const ConversionRecord& record = interrupted->record;
    basics::LogMessage(log_,
                       interrupted->committed ? msg::kCheckCompletesRun : msg::kCheckUndoesRun);
    afterUndo_.freed.insert(ConversionRecordPath(project_, record.stage));
    if (interrupted->committed) {
        return;
    }
    // The undo moves every rename back and puts each backup in its table's place.
    const Renames renames = RenamesFound(record.stage, record.files);
    for (std::size_t i = 0; i < record.files.indexes.size(); ++i) {
        if (renames.indexes[i]) {
            const std::u16string& index = record.files.indexes[i];
            afterUndo_.freed.insert(WithSuffix(index, kIndex5Suffix));
            afterUndo_.contentAt[index] = WithSuffix(index, kIndex5Suffix);
        }
    }
    for (std::size_t i = 0; i < record.files.tables.size(); ++i) {
        const std::u16string& table = record.files.tables[i];
        const std::u16string backup = WithSuffix(table, kConversionBackupSuffix);
        if (renames.tables[i]) {
            afterUndo_.freed.insert(WithSuffix(table, kTable5Suffix));
            afterUndo_.contentAt[table] = WithSuffix(table, kTable5Suffix);
        }
        // This is assigned after the rename entry so that the backup wins, just as RollBack
        // replaces the table from its backup after moving the renames back. For example, if T was
        // renamed and T's backup exists, contentAt[T] ends up as the backup.
        if (IsRecordTable(table) && GetPathKind(backup) == PathFile) {
            afterUndo_.freed.insert(backup);
            afterUndo_.contentAt[table] = backup;
        }
    }
}

// The check uses the listing a run would make after the undo. A name that the undo restores but
// that is missing now is added: to the tables if it has the table suffix, otherwise to the
// indexes.
void ProjectConversion::CollectFilesAfterUndo() {
    CollectFiles();
    // Files an interrupted run renamed have left the version-4 names the listing finds;
    // its undo brings them back.
    for (const auto& [name, content] : afterUndo_.contentAt) {
        if (GetPathKind(name) != PathMissing) {
            continue;
        }
        (storage::EndsWithNoCase(name, kTableSuffix) ? files_.tables : files_.indexes)
            .push_back(name);
    }
}

// A path counts as free when the undo would clear it or when nothing is there now.
bool ProjectConversion::IsFreeAfterUndo(const std::u16string& path) const {
    return afterUndo_.freed.contains(path) || GetPathKind(path) == PathMissing;
}

std::u16string ProjectConversion::ContentAfterUndo(const std::u16string& path) const {
    const auto found = afterUndo_.contentAt.find(path);
    // A path that no undo moves anything to stands for itself.
    return found == afterUndo_.contentAt.end() ? path : found->second;
}

// The result is the sum of the records in every record table, and the first problem raises. For
// each table the backup name must be free, because a run moves the table there. The content is
// then opened exclusively, as a run opens it, and counted.
std::uint64_t ProjectConversion::CheckRecordTables() {
    std::uint64_t records = 0;
    for (const std::u16string& table : files_.tables) {
        if (!IsRecordTable(table)) {
            continue;
        }
        const std::u16string backup = WithSuffix(table, kConversionBackupSuffix);
        if (!IsFreeAfterUndo(backup)) {
            RaiseErrorAt(line::kBackupRename, msg::kRenameFailed, &table, &backup);
        }
        // Where a file stands until an undo puts it back is where it is read, and named.
        const std::u16string content = ContentAfterUndo(table);
        XeFile32 file;
        if (!file.Open(content, platform::kReadExclusive)) {
            RaiseErrorAt(line::kBackupCopy, msg::kCannotAccess, &content, &table);
        }
        const std::uint64_t found =
            CheckRecordTable(content, file, ContentAfterUndo(WithSuffix(table, kIndexSuffix)));
        basics::LogText(log_, FormatMessageText(msg::kCheckRecordTable, table, found));
        records += found;
    }
    return records;
}

// Every table and index needs its new name free after the undo, as RenameAll needs it. The marker
// is the exception: the commit moves it to the version-5 marker, which is checked on its own
// below. Each failure carries the error line the run would raise.
void ProjectConversion::CheckRenameTargets() {
    auto check = [this](const NameList& paths, std::u16string_view suffix, int line) {
        for (const std::u16string& path : paths) {
            const std::u16string target = WithSuffix(path, suffix);
            if (path != marker_ && !IsFreeAfterUndo(target)) {
                RaiseErrorAt(line, msg::kRenameFailed, &path, &target);
            }
        }
    };
    check(files_.tables, kTable5Suffix, line::kTableRename);
    check(files_.indexes, kIndex5Suffix, line::kIndexRename);
    const std::u16string converted = JoinPath(project_, kVersion5Marker);
    if (!IsFreeAfterUndo(converted)) {
        RaiseErrorAt(line::kTableRename, msg::kRenameFailed, &marker_, &converted);
    }
}

}  // namespace conversion
