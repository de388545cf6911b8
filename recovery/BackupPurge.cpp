#include "recovery/BackupPurge.h"

#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "storage/ProjectLayout.h"
#include "storage/UtilFile.h"

namespace recovery {

namespace msg = basics::msg;

using storage::EndsWithNoCase;
using storage::FileSystem;
using storage::JoinPath;
using storage::kBackupSuffix;
using storage::NameList;

namespace {

// Removes the backups below `folder`; `changed` gets each folder it removed entries from,
// also when a removal failed, for what went before it. Returns the path that failed.
std::optional<std::u16string> RemoveOldBackups(FileSystem& files, const std::u16string& folder,
                                               NameList& changed, basics::RunObserver& observer) {
    NameList folders;
    NameList names;
    if (!files.ListFolder(folders, names, JoinPath(folder, u"*"))) {
        return folder;
    }
    bool removed = false;
    auto fail = [&](const std::u16string& path) {
        if (removed) {
            changed.push_back(folder);
        }
        return std::optional<std::u16string>(path);
    };
    for (const std::u16string& name : names) {
        const std::u16string path = JoinPath(folder, name);
        if (!EndsWithNoCase(name, kBackupSuffix)) {
            continue;
        }
        if (!files.DeleteFile(path)) {
            return fail(path);
        }
        basics::NoteChange(observer, msg::kCheckBackup, path);
        removed = true;
    }
    for (const std::u16string& name : folders) {
        const std::u16string path = JoinPath(folder, name);
        if (!EndsWithNoCase(name, kBackupSuffix)) {
            if (std::optional<std::u16string> failing =
                    RemoveOldBackups(files, path, changed, observer)) {
                return fail(*failing);
            }
            continue;
        }
        if (!files.DeleteFolderTree(path)) {
            return fail(path);
        }
        basics::NoteChange(observer, msg::kCheckBackup, path);
        removed = true;
    }
    if (removed) {
        changed.push_back(folder);
    }
    return std::nullopt;
}

}  // namespace

void PurgeOldBackups(FileSystem& files, const std::u16string& project,
                     basics::RunObserver& observer) {
    NameList changed;
    const std::optional<std::u16string> failing =
        RemoveOldBackups(files, project, changed, observer);
    // The flushes come last, so that one commit of the file system's journal carries all
    // the removals; after a failed removal they still make what went before it last.
    for (const std::u16string& folder : changed) {
        if (!files.SyncFolder(folder)) {
            throw basics::Failure(msg::kCannotAccess, {failing.value_or(folder)});
        }
    }
    if (failing) {
        throw basics::Failure(msg::kCannotAccess, {*failing});
    }
}

}  // namespace recovery
