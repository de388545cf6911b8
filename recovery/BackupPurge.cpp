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

// The failure of a removal or listing at `path`, with its cause taken at once: the flushes
// that follow it would hide it.
basics::Failure CannotRemove(const FileSystem& files, const std::u16string& path) {
    return basics::Failure(msg::kCannotAccess, {path}).CausedBy(files.LastError());
}

// Removes the backups below `folder`; `changed` gets each folder it removed entries from,
// also when a removal failed, for what went before it. Returns the failure that stopped it.
std::optional<basics::Failure> RemoveOldBackups(FileSystem& files, const std::u16string& folder,
                                                NameList& changed, basics::RunObserver& observer,
                                                const basics::ProgressShare& progress) {
    NameList folders;
    NameList names;
    if (!files.ListFolder(folders, names, JoinPath(folder, u"*"))) {
        return CannotRemove(files, folder);
    }
    bool removed = false;
    auto fail = [&](basics::Failure failure) {
        if (removed) {
            changed.push_back(folder);
        }
        return std::optional<basics::Failure>(std::move(failure));
    };
    // Files and folders each count as one entry of the folder's share.
    const std::size_t entries = names.size() + folders.size();
    std::size_t entry = 0;
    for (const std::u16string& name : names) {
        progress.Reach(entry++, entries);
        const std::u16string path = JoinPath(folder, name);
        if (!EndsWithNoCase(name, kBackupSuffix)) {
            continue;
        }
        if (!files.DeleteFile(path)) {
            return fail(CannotRemove(files, path));
        }
        basics::NoteChange(observer, msg::kCheckBackup, path);
        removed = true;
    }
    for (const std::u16string& name : folders) {
        const basics::ProgressShare share = progress.Part(entry, entries);
        progress.Reach(entry++, entries);
        const std::u16string path = JoinPath(folder, name);
        if (!EndsWithNoCase(name, kBackupSuffix)) {
            if (std::optional<basics::Failure> failing =
                    RemoveOldBackups(files, path, changed, observer, share)) {
                return fail(std::move(*failing));
            }
            continue;
        }
        if (!files.DeleteFolderTree(path)) {
            return fail(CannotRemove(files, path));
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
                     basics::RunObserver& observer, const basics::ProgressShare& progress) {
    NameList changed;
    const std::optional<basics::Failure> failing =
        RemoveOldBackups(files, project, changed, observer, progress);
    // The flushes come last, so that one commit of the file system's journal carries all
    // the removals; after a failed removal they still make what went before it last.
    for (const std::u16string& folder : changed) {
        if (!files.SyncFolder(folder)) {
            throw failing.value_or(CannotRemove(files, folder));
        }
    }
    if (failing) {
        throw *failing;
    }
    progress.Complete();
}

}  // namespace recovery
