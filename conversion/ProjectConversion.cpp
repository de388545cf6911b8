#include "conversion/ProjectConversion.h"

#include <set>
#include <variant>

#include "basics/Cause.h"
#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "conversion/Conversion.h"
#include "conversion/ConverterError.h"
#include "conversion/ErrorLines.h"
#include "conversion/RecordTable.h"
#include "platform/files.h"
#include "storage/TreeCheck.h"

namespace conversion {

namespace msg = basics::msg;

using storage::CheckTreeWritable;
using storage::File;
using storage::GetPathFolder;
using storage::GetPathKind;
using storage::JoinPath;
using storage::kConversionBackupSuffix;
using storage::kIndex5Suffix;
using storage::kIndexSuffix;
using storage::kTable5Suffix;
using storage::kVersion4Marker;
using storage::kVersion5Marker;
using storage::NameList;
using storage::OwnerFolderOf;
using storage::PathFile;
using storage::PathFolder;
using storage::PathMissing;

namespace {

// How many patched tables are held open to be flushed at once: enough for the disk to take
// their flushes as one, few enough to stay far from the limit on open files.
constexpr std::size_t kTablesFlushedTogether = 64;

std::u16string BackupOf(const std::u16string& table) {
    return WithSuffix(table, kConversionBackupSuffix);
}

// The folders that hold the paths, each once.
std::set<std::u16string> FoldersOf(const NameList& paths, bool recordTablesOnly) {
    std::set<std::u16string> folders;
    for (const std::u16string& path : paths) {
        if (!recordTablesOnly || IsRecordTable(path)) {
            folders.insert(GetPathFolder(path, true));
        }
    }
    return folders;
}

}  // namespace

ProjectConversion::ProjectConversion(storage::FileSystem& files, basics::RunObserver& log,
                                     std::u16string project)
    : files_(files),
      log_(log),
      project_(std::move(project)),
      ownerFolder_(OwnerFolderOf(project_)),
      marker_(JoinPath(project_, kVersion4Marker)),
      ownerLock_(files),
      progress_(log) {}

bool ProjectConversion::IsFile(const std::u16string& path) const {
    return files_.Kind(path) == PathFile;
}

ProjectConversion::Store ProjectConversion::CheckProjectFolder() {
    if (files_.Kind(project_) != PathFolder) {
        RaiseErrorAt(line::kNotAFolder, msg::kNotProject, 0, &project_);
    }
    if (IsFile(JoinPath(project_, kVersion5Marker))) {
        return Store::Version5;
    }
    if (!IsFile(marker_)) {
        RaiseErrorAt(line::kNoVersion4Marker, msg::kNotProject, 0, &marker_);
    }
    return Store::Version4;
}

bool ProjectConversion::WasInterrupted() const {
    return files_.Kind(ConversionRecordPath(project_, ConversionStage::Patching)) != PathMissing ||
           files_.Kind(ConversionRecordPath(project_, ConversionStage::Renaming)) != PathMissing;
}

void ProjectConversion::LogStart() {
    basics::LogMessage(log_, msg::kRunBegins);
    basics::LogText(log_, project_);
}

void ProjectConversion::LogConverted() {
    basics::LogText(log_, basics::FormatMessageText(msg::kAlreadyConverted, project_),
                    msg::kAlreadyConverted);
}

void ProjectConversion::CheckTreeIsWritable() {
    progress_.Step(msg::kStepChecking);
    if (const auto failure = CheckTreeWritable(files_, project_)) {
        RaiseErrorAt(failure->folderProbe ? line::kFolderProbe : line::kFileAccess,
                     msg::kCannotAccess, files_.LastError(), &failure->path);
    }
}

void ProjectConversion::TakeOwnerLock() {
    if (files_.Kind(ownerFolder_) != PathFolder) {
        RaiseErrorAt(line::kNoOwnerFolder, msg::kOwnerLocked, files_.LastError(), &ownerFolder_);
    }
    if (!ownerLock_.Take(project_)) {
        RaiseErrorAt(line::kOwnerLocked, msg::kOwnerLocked, files_.LastError(), &ownerFolder_);
    }
}

std::optional<ProjectConversion::InterruptedRun> ProjectConversion::FindInterruptedRun() const {
    auto found = ReadConversionRecord(files_, project_);
    if (std::holds_alternative<std::monostate>(found)) {
        return std::nullopt;
    }
    if (const RecordProblem* problem = std::get_if<RecordProblem>(&found)) {
        RaiseErrorAt(line::kUnusableRecord, problem->message, files_.LastError(), &problem->path);
    }
    InterruptedRun run{std::move(std::get<ConversionRecord>(found)), false};
    // The marker's rename is the commit: after it, the run is completed, before it, undone.
    run.committed = run.record.stage == ConversionStage::Renaming &&
                    IsFile(JoinPath(project_, kVersion5Marker)) &&
                    files_.Kind(marker_) == PathMissing;
    return run;
}

void ProjectConversion::FinishInterruptedRun() {
    const std::optional<InterruptedRun> interrupted = FindInterruptedRun();
    if (!interrupted) {
        return;
    }
    const ConversionRecord& record = interrupted->record;
    const bool committed = interrupted->committed;
    const bool ended = committed ? Complete(record.files)
                                 : RollBack(record.files, RenamesFound(record.stage, record.files));
    if (!ended || !RemoveRecord(record.stage)) {
        // The record stays, so that the next run tries again. What failed is logged
        // already; the user is told of the project, not of the run's own record.
        RaiseErrorAt(line::kInterruptedRun, msg::kCannotAccess, files_.LastError(), &project_);
    }
    basics::LogMessage(log_, committed ? msg::kInterruptedCompleted : msg::kInterruptedUndone);
}

void ProjectConversion::CollectFiles() {
    const std::u16string broken = CollectStoreFiles(files_, project_, store_);
    if (!broken.empty()) {
        // A short listing would leave files of version 4 behind a success. Nothing has
        // been changed yet, so the undo is given nothing to do.
        store_ = {};
        RaiseErrorAt(line::kListing, msg::kCannotAccess, files_.LastError(), &broken);
    }
    renamed_.tables.assign(store_.tables.size(), false);
    renamed_.indexes.assign(store_.indexes.size(), false);
}

void ProjectConversion::PlanWork() {
    std::uint64_t total = 0;
    tableSizes_.assign(store_.tables.size(), 0);
    for (std::size_t i = 0; i < store_.tables.size(); ++i) {
        File table(files_);
        // A table that cannot be opened now fails at its own step; here it weighs nothing.
        if (IsRecordTable(store_.tables[i]) &&
            table.Open(store_.tables[i], platform::kReadShared)) {
            const std::uint64_t size = table.GetSize();
            tableSizes_[i] = size == File::kFailed ? 0 : size;
        }
        total += tableSizes_[i];
        recordTables_ += IsRecordTable(store_.tables[i]) ? 1 : 0;
    }
    progress_.Plan(total + basics::kEntryWeight * (store_.tables.size() + store_.indexes.size()));
    EnsureRoom();
}

void ProjectConversion::EnsureRoom() {
    const std::optional<platform::FreeSpace> room = files_.FreeRoom(project_);
    if (!room || room->blockSize == 0) {
        return;  // a file system that cannot tell is left to tell at the write
    }
    // Each patched table stands beside its backup until the commit, and the run's record
    // takes a block of its own.
    std::uint64_t blocks = 1;
    for (const std::uint64_t size : tableSizes_) {
        blocks += (size + room->blockSize - 1) / room->blockSize;
    }
    const std::uint64_t needed = blocks * room->blockSize;
    if (needed > room->bytes) {
        const std::u16string amounts = basics::RoomNeededText(needed, room->bytes);
        RaiseErrorAt(line::kNoRoom, msg::kNoRoom, 0, &project_, &amounts);
    }
}

void ProjectConversion::BeginTransaction() {
    stage_ = ConversionStage::Patching;
    if (!WriteConversionRecord(files_, project_, store_)) {
        // The record is the run's own file: the user is told of the project.
        RaiseErrorAt(line::kRecordWrite, msg::kCannotAccess, files_.LastError(), &project_);
    }
}

void ProjectConversion::PatchRecordTables() {
    std::uint64_t number = 0;
    for (std::size_t i = 0; i < store_.tables.size(); ++i) {
        if (IsRecordTable(store_.tables[i])) {
            progress_.StopIfAsked();
            progress_.Step(msg::kStepTable, ++number, recordTables_);
            const std::uint64_t from = progress_.Done();
            PatchRecordTable(store_.tables[i], {&progress_, {from, from + tableSizes_[i]}});
        }
    }
}

void ProjectConversion::PatchRecordTable(const std::u16string& table,
                                         const basics::ProgressShare& progress) {
    const std::u16string backup = BackupOf(table);
    if (!files_.MoveFile(table, backup)) {
        RaiseErrorAt(line::kBackupRename, msg::kRenameFailed, files_.LastError(), &table, &backup);
    }
    File source(files_);
    if (!source.Open(backup, platform::kReadExclusive)) {
        RaiseErrorAt(line::kBackupCopy, msg::kCannotAccess, files_.LastError(), &backup, &table);
    }
    // The table is written anew from its backup, with the backup's permissions.
    openTable_ = std::make_unique<File>(files_);
    if (!openTable_->Open(table, platform::kCreateExclusive) ||
        !files_.CopyFileMode(backup, table)) {
        RaiseErrorAt(line::kOpenTable, msg::kCannotAccess, files_.LastError(), &table);
    }
    const std::uint64_t records = conversion::PatchRecordTable(
        table, source, *openTable_, WithSuffix(table, kIndexSuffix), kPatchBlockSize, progress);
    // The disk takes the table while the next ones are patched; the flush that waits for
    // it comes with those of other tables.
    if (!openTable_->StartFlush()) {
        RaiseErrorAt(line::kTableFlush, msg::kCannotAccess, files_.LastError(), &table);
    }
    unflushed_.push_back({table, std::move(openTable_)});
    if (unflushed_.size() == kTablesFlushedTogether) {
        FlushRecordTables();
    }
    recordsPatched_ += records;
    basics::NoteChange(log_, msg::kCheckRecordTable, table, records);
}

void ProjectConversion::FlushRecordTables() {
    // Each was opened to be written, as Windows flushes a file only through such a handle.
    std::vector<File*> tables;
    for (const UnflushedTable& table : unflushed_) {
        tables.push_back(table.file.get());
    }
    const std::size_t failed = storage::FlushTogether(tables);
    if (failed != tables.size()) {
        RaiseErrorAt(line::kTableFlush, msg::kCannotAccess, files_.LastError(),
                     &unflushed_[failed].path);
    }
    unflushed_.clear();
}

void ProjectConversion::BeginRenaming() {
    // A record at the renaming stage promises that every record table is patched and
    // every backup in place; that must hold on the disk before the record says so.
    FlushRecordTables();
    SyncFoldersOf(store_.tables, true);
    const std::u16string patching = ConversionRecordPath(project_, ConversionStage::Patching);
    const std::u16string renaming = ConversionRecordPath(project_, ConversionStage::Renaming);
    if (!files_.MoveFile(patching, renaming)) {
        RaiseErrorAt(line::kStageChange, msg::kRenameFailed, files_.LastError(), &project_);
    }
    stage_ = ConversionStage::Renaming;
    if (!files_.SyncFolder(ownerFolder_)) {
        RaiseErrorAt(line::kSyncFolder, msg::kCannotAccess, files_.LastError(), &ownerFolder_);
    }
}

void ProjectConversion::RenameTables() {
    progress_.Step(msg::kStepRenaming);
    RenameAll(store_.tables, kTable5Suffix, line::kTableRename, renamed_.tables);
}

void ProjectConversion::RenameIndexes() {
    RenameAll(store_.indexes, kIndex5Suffix, line::kIndexRename, renamed_.indexes);
}

void ProjectConversion::RenameAll(const NameList& paths, std::u16string_view suffix, int line,
                                  std::vector<bool>& renamed) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (paths[i] == marker_) {
            continue;  // renamed last, by the commit
        }
        progress_.StopIfAsked();
        const std::u16string target = WithSuffix(paths[i], suffix);
        if (!files_.MoveFile(paths[i], target)) {
            RaiseErrorAt(line, msg::kRenameFailed, files_.LastError(), &paths[i], &target);
        }
        renamed[i] = true;
        progress_.Advance(basics::kEntryWeight);
    }
}

void ProjectConversion::Commit() {
    progress_.StopIfAsked();  // the last point before the project is converted
    SyncFoldersOf(store_.tables, false);
    SyncFoldersOf(store_.indexes, false);
    const std::u16string converted = JoinPath(project_, kVersion5Marker);
    if (!files_.MoveFile(marker_, converted)) {
        RaiseErrorAt(line::kTableRename, msg::kRenameFailed, files_.LastError(), &marker_,
                     &converted);
    }
    for (std::size_t i = 0; i < store_.tables.size(); ++i) {
        renamed_.tables[i] = renamed_.tables[i] || store_.tables[i] == marker_;
    }
    if (!files_.SyncFolder(project_)) {
        RaiseErrorAt(line::kSyncFolder, msg::kCannotAccess, files_.LastError(), &project_);
    }
    basics::NoteChange(log_, msg::kCheckConversionPlan, recordsPatched_, recordTables_,
                       store_.tables.size(), store_.indexes.size());
    progress_.Finish();  // the marker's rename was the last
}

void ProjectConversion::SyncFoldersOf(const NameList& paths, bool recordTablesOnly) {
    for (const std::u16string& folder : FoldersOf(paths, recordTablesOnly)) {
        if (!files_.SyncFolder(folder)) {
            RaiseErrorAt(line::kSyncFolder, msg::kCannotAccess, files_.LastError(), &folder);
        }
    }
}

void ProjectConversion::Finish() {
    // The conversion stands whatever fails here; the user learns which leftover stays,
    // and the record stays with it, so that the next run removes it.
    if (Complete(store_)) {
        RemoveRecord(ConversionStage::Renaming);
    }
    ReleaseOwnerLock();
}

void ProjectConversion::Undo() {
    // The tables are put back from their backups, which their open handles would prevent.
    openTable_.reset();
    unflushed_.clear();
    // Without a record of its own the run changed nothing.
    if (stage_ && RollBack(store_, renamed_)) {
        RemoveRecord(*stage_);
    }
    ReleaseOwnerLock();
}

void ProjectConversion::ReleaseOwnerLock() {
    ownerLock_.Release();
}

ProjectConversion::Renames ProjectConversion::RenamesFound(ConversionStage stage,
                                                           const StoreFiles& files) const {
    Renames renames;
    auto find = [this, stage](const NameList& paths, std::u16string_view suffix) {
        std::vector<bool> renamed;
        for (const std::u16string& path : paths) {
            renamed.push_back(stage == ConversionStage::Renaming &&
                              IsFile(WithSuffix(path, suffix)) && files_.Kind(path) == PathMissing);
        }
        return renamed;
    };
    renames.tables = find(files.tables, kTable5Suffix);
    renames.indexes = find(files.indexes, kIndex5Suffix);
    return renames;
}

bool ProjectConversion::RollBack(const StoreFiles& files, const Renames& renames) {
    bool whole = true;
    for (std::size_t i = 0; i < files.indexes.size(); ++i) {
        if (renames.indexes[i]) {
            whole =
                MoveBack(WithSuffix(files.indexes[i], kIndex5Suffix), files.indexes[i]) && whole;
        }
    }
    for (std::size_t i = 0; i < files.tables.size(); ++i) {
        if (renames.tables[i]) {
            whole = MoveBack(WithSuffix(files.tables[i], kTable5Suffix), files.tables[i]) && whole;
        }
    }
    for (const std::u16string& table : files.tables) {
        const std::u16string backup = BackupOf(table);
        // The table is the patched copy, or a part of it, or missing when the copy failed;
        // the backup takes its place in one step, so the table is never lost between.
        if (IsRecordTable(table) && IsFile(backup) && !files_.ReplaceFile(backup, table)) {
            LogFailure(backup);
            whole = false;
        }
    }
    return SyncFolders(files, false) && whole;
}

bool ProjectConversion::Complete(const StoreFiles& files) {
    bool whole = true;
    for (const std::u16string& table : files.tables) {
        const std::u16string backup = BackupOf(table);
        // Any entry that may be there is tried: a backup left behind would stay for good.
        if (IsRecordTable(table) && files_.Kind(backup) != PathMissing &&
            !files_.DeleteFile(backup)) {
            LogFailure(backup);
            whole = false;
        }
    }
    return SyncFolders(files, true) && whole;
}

bool ProjectConversion::MoveBack(const std::u16string& from, const std::u16string& to) {
    if (!files_.MoveFile(from, to)) {
        // The undo goes on; the user learns which file kept its new state.
        LogFailure(from);
        return false;
    }
    return true;
}

bool ProjectConversion::SyncFolders(const StoreFiles& files, bool recordTablesOnly) {
    std::set<std::u16string> folders = FoldersOf(files.tables, recordTablesOnly);
    if (!recordTablesOnly) {
        folders.merge(FoldersOf(files.indexes, false));
    }
    bool synced = true;
    for (const std::u16string& folder : folders) {
        if (!files_.SyncFolder(folder)) {
            LogFailure(folder);
            synced = false;
        }
    }
    return synced;
}

bool ProjectConversion::RemoveRecord(ConversionStage stage) {
    const std::u16string record = ConversionRecordPath(project_, stage);
    // A record whose writing failed at its creation is not there.
    const bool deleted = files_.Kind(record) == PathMissing || files_.DeleteFile(record);
    if (!deleted || !files_.SyncFolder(ownerFolder_)) {
        LogFailure(project_);  // the record is the run's own file
        return false;
    }
    return true;
}

void ProjectConversion::LogFailure(const std::u16string& path) {
    const int cause = files_.LastError();
    basics::LogMessage(log_, msg::kCannotAccess);
    basics::LogText(log_, path);
    if (cause != 0) {
        basics::LogText(log_, basics::CauseText(cause));
    }
}

}  // namespace conversion
