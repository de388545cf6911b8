// The recovery run: checks, journal replay under the owner lock, backup purge and
// key-file repair, stopping at the first failure.
#include <optional>
#include <vector>

#include "basics/Cause.h"
#include "basics/MessageNumbers.h"
#include "basics/ProgressMeter.h"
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
        : project_(project),
          files_(files),
          observer_(observer),
          ownerLock_(files),
          progress_(observer) {}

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
        progress_.Step(msg::kStepChecking);
        if (const auto failure = storage::CheckTreeWritable(files_, project_)) {
            Fail(files_, msg::kCannotAccess, failure->path);
        }
    }

    void TakeOwnerLock() {
        if (!ownerLock_.Take(project_)) {
            Fail(files_, msg::kOwnerLocked, storage::OwnerFolderOf(project_));
        }
    }

    // Plans the run's progress: the bytes of the journals, and for each walk of the tree
    // (the purge, the key files) an entry's weight for each entry of the project's folder,
    // since the tree's size is known only once it has been walked.
    void PlanWork() {
        std::optional<storage::NameList> journals = ListJournalFiles(files_, project_);
        if (!journals) {
            Fail(files_, msg::kCannotAccess, JoinPath(project_, storage::kJournalFolder));
        }
        journals_ = std::move(*journals);
        std::uint64_t total = 0;
        for (const std::u16string& journal : journals_) {
            storage::File file(files_);
            // A journal that cannot be opened now fails at its own step; here it weighs nothing.
            const std::uint64_t size =
                file.Open(journal, platform::kReadShared) ? file.GetSize() : 0;
            journalSizes_.push_back(size == storage::File::kFailed ? 0 : size);
            total += journalSizes_.back();
        }
        storage::NameList folders;
        storage::NameList names;
        files_.List(project_, folders, names);
        walkWeight_ = basics::kEntryWeight * (1 + folders.size() + names.size());
        progress_.Plan(total + 2 * walkWeight_);
        EnsureRoom();
    }

    // A journal's replay writes its mark first, which takes a block: without it the run
    // would stop at once. Fails (261) before anything is changed. (What a key file needs is
    // known only after the walk; a disk that fills up there is told by the cause's line.)
    void EnsureRoom() {
        if (journals_.empty()) {
            return;
        }
        const std::optional<platform::FreeSpace> room = files_.FreeRoom(project_);
        if (!room || room->blockSize == 0) {
            return;  // a file system that cannot tell is left to tell at the write
        }
        const std::uint64_t needed = room->blockSize;
        if (needed > room->bytes) {
            throw basics::Failure(msg::kNoRoom,
                                  {project_, basics::RoomNeededText(needed, room->bytes)});
        }
    }

    // Each journal is replayed (or, without its trailer, emptied unread), then deleted.
    void ReplayJournals() {
        for (std::size_t i = 0; i < journals_.size(); ++i) {
            progress_.StopIfAsked();
            progress_.Step(msg::kStepJournal, i + 1, journals_.size());
            const std::uint64_t from = progress_.Done();
            ReplayJournal(journals_[i], {&progress_, {from, from + journalSizes_[i]}});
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

    void PurgeOldBackups() {
        progress_.StopIfAsked();
        progress_.Step(msg::kStepBackups);
        recovery::PurgeOldBackups(files_, project_, observer_, WalkShare());
    }

    void ReleaseOwnerLock() { ownerLock_.Release(); }

    void RepairKeyFiles() {
        progress_.StopIfAsked();
        progress_.Step(msg::kStepKeyFiles);
        recovery::RepairKeyFiles(files_, project_, observer_, WalkShare());
        progress_.Finish();
    }

  private:
    // The share of the next walk of the tree: its weight, from where the run stands.
    basics::ProgressShare WalkShare() {
        return {&progress_, {progress_.Done(), progress_.Done() + walkWeight_}};
    }

    void ReplayJournal(const std::u16string& path, const basics::ProgressShare& share) {
        CrcFile journal(files_);
        if (!journal.Open(path, platform::kUpdateExclusive)) {
            Fail(files_, msg::kCannotAccess, path);
        }
        switch (storage::VerifyCRCFile(journal)) {
            case storage::CRCFileIntact: {
                const ReplayCount count = recovery::ReplayJournal(files_, journal, project_, share);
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
        share.Complete();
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
    basics::ProgressMeter progress_;
    storage::NameList journals_;
    std::vector<std::uint64_t> journalSizes_;
    std::uint64_t walkWeight_ = 0;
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
        recovery.PlanWork();
        recovery.ReplayJournals();
        recovery.PurgeOldBackups();
        recovery.ReleaseOwnerLock();
        recovery.RepairKeyFiles();
    } catch (const basics::Failure& failure) {
        LogFailure(observer, failure);
        return {failure};
    } catch (const basics::StopRequest&) {
        // Stopped where the replay's mark, or the end of a step, says how far it got: the
        // next run goes on from there.
        basics::LogMessage(observer, msg::kRunStopped);
        return {std::nullopt, true};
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
