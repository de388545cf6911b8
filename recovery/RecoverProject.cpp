// The recovery run: checks, journal replay under the owner lock, backup purge and
// key-file repair, stopping at the first failure.
#include <optional>

#include "basics/Cause.h"
#include "basics/MessageNumbers.h"
#include "recovery/BackupPurge.h"
#include "recovery/JournalFiles.h"
#include "recovery/JournalReplay.h"
#include "recovery/KeyFileRepair.h"
#include "recovery/Recovery.h"
#include "recovery/ReplayProgress.h"
#include "storage/CheckRun.h"
#include "storage/CrcFile.h"
#include "storage/OwnerLock.h"
#include "storage/ProjectLayout.h"
#include "storage/TreeCheck.h"
#include "storage/UtilFile.h"

namespace recovery {

namespace msg = basics::msg;

using basics::NoteChange;
using storage::CrcFile;
using storage::FileSystem;
using storage::JoinPath;

namespace {

// Stops the recovery with `message` about `path`, caused by the last call of `files` that
// failed.
[[noreturn]] void Fail(const FileSystem& files, unsigned message, const std::u16string& path) {
    throw basics::Failure(message, {path}).CausedBy(files.LastError());
}

class ProjectRecovery {
  public:
    ProjectRecovery(const std::u16string& project, FileSystem& files, basics::RunObserver& observer)
        : project_(project), files_(files), observer_(observer), ownerLock_(files) {}

    void CheckProjectFolder() {
        if (files_.Kind(project_) != storage::PathFolder ||
            files_.Kind(JoinPath(project_, storage::kVersion5Marker)) != storage::PathFile) {
            Fail(files_, msg::kNotProject, project_);
        }
    }

    void LogStart() {
        basics::LogMessage(observer_, msg::kRunBegins);
        basics::LogText(observer_, project_);
    }

    void CheckTreeIsWritable() {
        if (const auto failure = storage::CheckTreeWritable(files_, project_)) {
            Fail(files_, msg::kCannotAccess, failure->path);
        }
    }

    void TakeOwnerLock() {
        if (!ownerLock_.Take(project_)) {
            Fail(files_, msg::kOwnerLocked, storage::OwnerFolderOf(project_));
        }
    }

    // Each journal is replayed (or, without its trailer, emptied unread), then deleted.
    void ReplayJournals() {
        const std::optional<storage::NameList> journals = ListJournalFiles(files_, project_);
        if (!journals) {
            Fail(files_, msg::kCannotAccess, JoinPath(project_, storage::kJournalFolder));
        }
        for (const std::u16string& journal : *journals) {
            ReplayJournal(journal);
        }
        // A mark whose journal is gone is all that is left of an interrupted run.
        bool removed = false;
        if (!RemoveReplayMark(files_, project_, &removed)) {
            Fail(files_, msg::kCannotAccess, project_);  // the mark is the run's own file
        }
        if (removed) {
            NoteChange(observer_, msg::kCheckStaleMark, ReplayMarkPath(project_));
        }
    }

    void PurgeOldBackups() { recovery::PurgeOldBackups(files_, project_, observer_); }

    void ReleaseOwnerLock() { ownerLock_.Release(); }

    void RepairKeyFiles() { recovery::RepairKeyFiles(files_, project_, observer_); }

  private:
    void ReplayJournal(const std::u16string& path) {
        CrcFile journal(files_);
        if (!journal.Open(path, platform::kUpdateExclusive)) {
            Fail(files_, msg::kCannotAccess, path);
        }
        switch (storage::VerifyCRCFile(journal)) {
            case storage::CRCFileIntact: {
                const ReplayCount count = recovery::ReplayJournal(files_, journal, project_);
                journal.SetLength(0);
                if (count.resumed) {
                    NoteChange(observer_, msg::kCheckResumedJournal, path);
                }
                NoteChange(observer_, msg::kCheckJournal, path, count.records);
                break;
            }
            case storage::CRCFileNotFramed:
                journal.SetLength(0);
                NoteChange(observer_, msg::kCheckUnframedJournal, path);
                break;
            case storage::CRCFileDamaged:
                Fail(files_, msg::kDamaged, path);
            default:  // unreadable: kept whole for a later run
                Fail(files_, msg::kCannotAccess, path);
        }
        journal.Close();
        RemoveJournal(path);
    }

    // Deletes a journal that has been undone or emptied, and then its replay's mark, each
    // change flushed before the next: a mark without its journal is harmless, a journal
    // without its mark would be undone a second time.
    void RemoveJournal(const std::u16string& journal) {
        const std::u16string folder = JoinPath(project_, storage::kJournalFolder);
        if (!files_.DeleteFile(journal)) {
            Fail(files_, msg::kCannotAccess, journal);
        }
        if (!files_.SyncFolder(folder)) {
            Fail(files_, msg::kCannotAccess, folder);
        }
        if (!RemoveReplayMark(files_, project_)) {
            Fail(files_, msg::kCannotAccess, project_);  // the mark is the run's own file
        }
    }

    const std::u16string& project_;
    FileSystem& files_;
    basics::RunObserver& observer_;
    storage::OwnerLock ownerLock_;
};

}  // namespace

basics::RunResult RecoverProject(const std::u16string& path, basics::RunObserver& observer,
                                 FileSystem& files) {
    ProjectRecovery recovery(path, files, observer);
    try {
        recovery.CheckProjectFolder();
        recovery.LogStart();
        recovery.CheckTreeIsWritable();
        recovery.TakeOwnerLock();
        recovery.ReplayJournals();
        recovery.PurgeOldBackups();
        recovery.ReleaseOwnerLock();
        recovery.RepairKeyFiles();
    } catch (const basics::Failure& failure) {
        LogFailure(observer, failure);
        return {failure};
    }
    basics::LogMessage(observer, msg::kRunSucceeded);
    return {};
}

basics::CheckVerdict CheckRecovery(const std::u16string& path, basics::RunObserver& observer) {
    return storage::CheckRun(
        observer,
        [&path](FileSystem& view, basics::RunObserver& watcher) {
            return RecoverProject(path, watcher, view);
        },
        msg::kCheckNothingToRecover);
}

void LogFailure(basics::RunObserver& observer, const basics::Failure& failure) {
    if (failure.IsInternal()) {
        basics::LogText(observer, failure.Report());
        return;
    }
    basics::LogMessage(observer, failure.Message());
    for (const std::u16string& path : failure.Paths()) {
        basics::LogText(observer, path);
    }
    if (failure.Cause() != 0) {
        basics::LogText(observer, basics::CauseText(failure.Cause()));
    }
}

}  // namespace recovery
