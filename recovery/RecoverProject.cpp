// The recovery run: checks, journal replay under the owner lock, backup purge and
// key-file repair, stopping at the first failure.
#include "recovery/Recovery.h"

#include <algorithm>
#include <optional>
#include <variant>

#include "basics/MessageNumbers.h"
#include "platform/files.h"
#include "recovery/JournalFiles.h"
#include "recovery/JournalReplay.h"
#include "recovery/KeyFileRepair.h"
#include "recovery/ReplayProgress.h"
#include "storage/OwnerLock.h"
#include "storage/ProjectLayout.h"
#include "storage/TreeCheck.h"
#include "storage/UtilFile.h"

namespace recovery {

namespace msg = basics::msg;

using storage::CheckTreeWritable;
using storage::CRCFileDamaged;
using storage::CRCFileIntact;
using storage::CRCFileNotFramed;
using storage::DeleteFolderTree;
using storage::EndsWithNoCase;
using storage::GetPathKind;
using storage::JoinPath;
using storage::kBackupSuffix;
using storage::kJournalFolder;
using storage::kJournalMask;
using storage::kVersion5Marker;
using storage::ListFolder;
using storage::NameList;
using storage::OwnerFolderOf;
using storage::OwnerLock;
using storage::PathFile;
using storage::PathFolder;
using storage::VerifyCRCFile;
using storage::XeCRCFileTmpl32;

namespace {

// Deletes a journal that has been undone or emptied, and then its replay's mark, each
// change flushed before the next: a mark without its journal is harmless, a journal
// without its mark would be undone a second time. Returns the path that failed.
std::optional<std::u16string> RemoveJournal(const std::u16string& project,
                                            const std::u16string& journal) {
    const std::u16string folder = JoinPath(project, kJournalFolder);
    if (!platform::DeleteFile(journal)) {
        return journal;
    }
    if (!platform::SyncFolder(folder)) {
        return folder;
    }
    if (!RemoveReplayMark(project)) {
        return ReplayMarkPath(project);
    }
    return std::nullopt;
}

// Removes every file and folder whose name ends in ".old" from the tree; `changed` gets
// each folder it removed entries from.
bool RemoveOldBackups(const std::u16string& folder, NameList& changed,
                      std::u16string& failingPath) {
    NameList folders;
    NameList files;
    if (!ListFolder(folders, files, JoinPath(folder, u"*"))) {
        failingPath = folder;
        return false;
    }
    bool removed = false;
    auto fail = [&](const std::u16string& path) {
        if (removed) {
            changed.push_back(folder);
        }
        failingPath = path;
        return false;
    };
    for (const std::u16string& name : files) {
        const std::u16string path = JoinPath(folder, name);
        if (!EndsWithNoCase(name, kBackupSuffix)) {
            continue;
        }
        if (!platform::DeleteFile(path)) {
            return fail(path);
        }
        removed = true;
    }
    for (const std::u16string& name : folders) {
        const std::u16string path = JoinPath(folder, name);
        if (!EndsWithNoCase(name, kBackupSuffix)) {
            if (!RemoveOldBackups(path, changed, failingPath)) {
                return fail(failingPath);
            }
            continue;
        }
        if (!DeleteFolderTree(path)) {
            return fail(path);
        }
        removed = true;
    }
    if (removed) {
        changed.push_back(folder);
    }
    return true;
}

// Removes the backups of the tree, then flushes every folder it removed entries from,
// also when a removal failed, for what went before it. The flushes come last, so that
// one commit of the file system's journal carries all the removals.
bool PurgeOldBackups(const std::u16string& project, std::u16string& failingPath) {
    NameList changed;
    const bool removed = RemoveOldBackups(project, changed, failingPath);
    for (const std::u16string& folder : changed) {
        if (!platform::SyncFolder(folder)) {
            if (removed) {
                failingPath = folder;
            }
            return false;
        }
    }
    return removed;
}

}  // namespace

namespace {

[[noreturn]] void Fail(unsigned message, const std::u16string& path) {
    throw basics::Failure(message, {path});
}

// The steps of the run, each throwing the failure that stops it.
void RecoverSteps(const std::u16string& path, basics::RunObserver& observer) {
    if (GetPathKind(path) != PathFolder ||
        GetPathKind(JoinPath(path, kVersion5Marker)) != PathFile) {
        Fail(msg::kNotProject, path);
    }
    basics::LogMessage(observer, msg::kRunBegins);
    basics::LogText(observer, path);

    if (const auto failure = CheckTreeWritable(path)) {
        Fail(msg::kCannotAccess, failure->path);
    }
    OwnerLock ownerLock;
    if (!ownerLock.Take(path)) {
        Fail(msg::kOwnerLocked, OwnerFolderOf(path));
    }

    const std::optional<NameList> journals = ListJournalFiles(path);
    if (!journals) {
        Fail(msg::kCannotAccess, JoinPath(path, kJournalFolder));
    }
    for (const std::u16string& journalPath : *journals) {
        XeCRCFileTmpl32 journal;
        if (!journal.Open(journalPath, platform::kUpdateExclusive)) {
            Fail(msg::kCannotAccess, journalPath);
        }
        switch (VerifyCRCFile(journal)) {
            case CRCFileIntact:
                ReplayJournal(journal, path);
                journal.SetLength(0);
                break;
            case CRCFileNotFramed:
                journal.SetLength(0);
                break;
            case CRCFileDamaged:
                Fail(msg::kDamaged, journalPath);
            default:  // unreadable: kept whole for a later run
                Fail(msg::kCannotAccess, journalPath);
        }
        journal.Close();
        if (const std::optional<std::u16string> failing = RemoveJournal(path, journalPath)) {
            Fail(msg::kCannotAccess, *failing);
        }
    }
    // A mark whose journal is gone is all that is left of an interrupted run.
    if (!RemoveReplayMark(path)) {
        Fail(msg::kCannotAccess, ReplayMarkPath(path));
    }

    std::u16string failingPath;
    if (!PurgeOldBackups(path, failingPath)) {
        Fail(msg::kCannotAccess, failingPath);
    }
    ownerLock.Release();

    if (const auto failure = RepairKeyFiles(path)) {
        Fail(failure->message, failure->path);
    }
}

}  // namespace

void LogFailure(basics::RunObserver& observer, const basics::Failure& failure) {
    if (failure.IsInternal()) {
        basics::LogText(observer, failure.Report());
        return;
    }
    basics::LogMessage(observer, failure.Message());
    for (const std::u16string& path : failure.Paths()) {
        basics::LogText(observer, path);
    }
}

basics::RunResult RecoverProject(const std::u16string& path, basics::RunObserver& observer) {
    try {
        RecoverSteps(path, observer);
    } catch (const basics::Failure& failure) {
        LogFailure(observer, failure);
        return {failure};
    }
    basics::LogMessage(observer, msg::kRunSucceeded);
    return {};
}

}  // namespace recovery
