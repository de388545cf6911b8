#include "conversion/ProjectConversion.h"

#include "conversion/ConverterError.h"
#include "conversion/ErrorLines.h"
#include "conversion/RecordTable.h"
#include "conversion/VermutaRun.h"
#include "platform/files.h"
#include "storage/MessageNumbers.h"
#include "storage/TreeCheck.h"
#include "storage/XeException.h"

namespace conversion {

namespace msg = storage::msg;

using storage::CheckTreeWritable;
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
using storage::XeFile32;

namespace {

bool IsFile(const std::u16string& path) {
    return GetPathKind(path) == PathFile;
}

}  // namespace

ProjectConversion::ProjectConversion(VermutaRun& log, std::u16string project)
    : log_(log), project_(std::move(project)), ownerFolder_(OwnerFolderOf(project_)) {}

ProjectConversion::Store ProjectConversion::CheckProjectFolder() {
    if (GetPathKind(project_) != PathFolder) {
        RaiseErrorAt(line::kNotAFolder, msg::kNotProject, &project_);
    }
    if (IsFile(JoinPath(project_, kVersion5Marker))) {
        return Store::Version5;
    }
    const std::u16string marker = JoinPath(project_, kVersion4Marker);
    if (!IsFile(marker)) {
        RaiseErrorAt(line::kNoVersion4Marker, msg::kNotProject, &marker);
    }
    return Store::Version4;
}

void ProjectConversion::LogStart() {
    log_.AppendLogMessage(msg::kRunBegins);
    log_.AppendLogLine(project_);
}

void ProjectConversion::CheckTreeIsWritable() {
    if (const auto failure = CheckTreeWritable(project_)) {
        RaiseErrorAt(failure->folderProbe ? line::kFolderProbe : line::kFileAccess,
                     msg::kCannotAccess, &failure->path);
    }
}

void ProjectConversion::TakeOwnerLock() {
    if (GetPathKind(ownerFolder_) != PathFolder) {
        RaiseErrorAt(line::kNoOwnerFolder, msg::kOwnerLocked, &ownerFolder_);
    }
    if (!ownerLock_.Take(project_)) {
        RaiseErrorAt(line::kOwnerLocked, msg::kOwnerLocked, &ownerFolder_);
    }
}

void ProjectConversion::CollectFiles() {
    const std::u16string broken = CollectStoreFiles(project_, files_);
    if (!broken.empty()) {
        // A short listing would leave files of version 4 behind a success. Nothing has
        // been changed yet, so the undo is given nothing to do.
        files_ = {};
        RaiseErrorAt(line::kListing, msg::kCannotAccess, &broken);
    }
    tableRenamed_.assign(files_.tables.size(), false);
    indexRenamed_.assign(files_.indexes.size(), false);
}

void ProjectConversion::PatchRecordTables() {
    for (const std::u16string& table : files_.tables) {
        if (IsRecordTable(table)) {
            PatchRecordTable(table);
        }
    }
}

void ProjectConversion::PatchRecordTable(const std::u16string& table) {
    const std::u16string backup = WithSuffix(table, kConversionBackupSuffix);
    if (!platform::MoveFile(table, backup)) {
        RaiseErrorAt(line::kBackupRename, msg::kRenameFailed, &table, &backup);
    }
    if (!platform::CopyFile(backup, table, false)) {
        RaiseErrorAt(line::kBackupCopy, msg::kCannotAccess, &backup, &table);
    }
    openTable_ = std::make_unique<XeFile32>();
    if (!openTable_->Open(table, platform::kUpdateExclusive)) {
        RaiseErrorAt(line::kOpenTable, msg::kCannotAccess, &table);
    }
    conversion::PatchRecordTable(table, *openTable_, WithSuffix(table, kIndexSuffix));
    openTable_.reset();
}

void ProjectConversion::RenameTables() {
    RenameAll(files_.tables, kTable5Suffix, line::kTableRename, tableRenamed_);
}

void ProjectConversion::RenameIndexes() {
    RenameAll(files_.indexes, kIndex5Suffix, line::kIndexRename, indexRenamed_);
}

void ProjectConversion::RenameAll(const NameList& paths, std::u16string_view suffix, int line,
                                  std::vector<bool>& renamed) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const std::u16string target = WithSuffix(paths[i], suffix);
        if (!platform::MoveFile(paths[i], target)) {
            RaiseErrorAt(line, msg::kRenameFailed, &paths[i], &target);
        }
        renamed[i] = true;
    }
}

void ProjectConversion::Commit() {
    for (const std::u16string& table : files_.tables) {
        const std::u16string backup = WithSuffix(table, kConversionBackupSuffix);
        // Any entry that may be there is tried: a backup left behind would stay for good.
        if (IsRecordTable(table) && GetPathKind(backup) != PathMissing &&
            !platform::DeleteFile(backup)) {
            // The conversion stands; the user learns which leftover to remove.
            log_.AppendLogMessage(msg::kCannotAccess);
            log_.AppendLogLine(backup);
        }
    }
    ReleaseOwnerLock();
}

void ProjectConversion::Undo() {
    openTable_.reset();
    RenameAllBack(files_.indexes, kIndex5Suffix, indexRenamed_);
    RenameAllBack(files_.tables, kTable5Suffix, tableRenamed_);
    RestoreFromBackups();
    ReleaseOwnerLock();
}

void ProjectConversion::RenameAllBack(const NameList& paths, std::u16string_view suffix,
                                      const std::vector<bool>& renamed) {
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (renamed[i]) {
            MoveBack(WithSuffix(paths[i], suffix), paths[i]);
        }
    }
}

void ProjectConversion::RestoreFromBackups() {
    for (const std::u16string& table : files_.tables) {
        const std::u16string backup = WithSuffix(table, kConversionBackupSuffix);
        if (IsRecordTable(table) && IsFile(backup)) {
            // The table is the patched copy, or missing when the copy failed.
            platform::DeleteFile(table);
            MoveBack(backup, table);
        }
    }
}

void ProjectConversion::MoveBack(const std::u16string& from, const std::u16string& to) {
    if (!platform::MoveFile(from, to)) {
        // The undo goes on; the user learns which file kept its new state.
        log_.AppendLogMessage(msg::kCannotAccess);
        log_.AppendLogLine(from);
    }
}

void ProjectConversion::ReleaseOwnerLock() {
    ownerLock_.Release();
}

}  // namespace conversion
