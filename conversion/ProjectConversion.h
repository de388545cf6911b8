// The state and the steps of one conversion; ConvertProject runs them in order and
// undoes them on failure. How a run that was killed, or cut by a power loss, is finished
// or undone by the next one is told in Conversion.h.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basics/ProgressMeter.h"
#include "basics/Run.h"
#include "conversion/ConversionRecord.h"
#include "conversion/StoreFiles.h"
#include "storage/File.h"
#include "storage/OwnerLock.h"
#include "storage/TreeCheck.h"

namespace conversion {

class ProjectConversion {
  public:
    ProjectConversion(storage::FileSystem& files, basics::RunObserver& log, std::u16string project);

    enum class Store { Version4, Version5 };

    // Each step throws basics::Failure when it fails.
    // Which store the project folder holds; a folder that holds neither fails.
    Store CheckProjectFolder();
    // Whether an earlier run left its record, so that it was interrupted.
    bool WasInterrupted() const;
    void LogStart();
    // Logs that the project is in the current format already.
    void LogConverted();
    void CheckTreeIsWritable();
    void TakeOwnerLock();
    // Completes the interrupted run when it had committed, undoes it otherwise, and
    // logs which. Nothing to do when no run was interrupted.
    void FinishInterruptedRun();
    void CollectFiles();
    // Plans the run's progress: the bytes of the record tables it copies, and an entry's
    // weight for each rename. Fails, before anything is changed, when the file system has
    // not the room the run needs until its commit.
    void PlanWork();
    // Writes the record of what the run will change, before it changes anything.
    void BeginTransaction();
    // Phases A to C stop, when the run is asked to, between records, before each rename,
    // and the commit before the marker's rename.
    void PatchRecordTables();  // phase A
    // Makes phase A survive a power loss, then moves the record to the renaming stage.
    void BeginRenaming();
    void RenameTables();   // phase B, every table but the version-4 marker
    void RenameIndexes();  // phase C
    // Makes the renames survive a power loss, then renames the marker: from this rename
    // on the project is converted. Tells the observer what the conversion changed.
    void Commit();

    // After the commit: deletes the backups and the record, releases the lock. What
    // cannot be deleted is logged and left for the next run.
    void Finish();
    // After a failure: brings every file the run touched back to its state before the
    // run, removes its record when that succeeded, and releases the lock.
    void Undo();
    // Releases the lock of a run that had nothing to do.
    void ReleaseOwnerLock();

  private:
    // The record an interrupted run left, and whether that run had committed; raises when
    // the record cannot be used.
    struct InterruptedRun {
        ConversionRecord record;
        bool committed = false;
    };
    std::optional<InterruptedRun> FindInterruptedRun() const;

    // Which renames of phases B and C a run made, path by path: only those are taken back.
    struct Renames {
        std::vector<bool> tables;
        std::vector<bool> indexes;
    };

    bool IsFile(const std::u16string& path) const;
    // Fails (261) unless the file system has room for a second copy of every record table
    // and the run's record: a run that filled the disk would have to undo everything.
    void EnsureRoom();
    void PatchRecordTable(const std::u16string& table, const basics::ProgressShare& progress);
    // Makes the patched tables still open survive a power loss, all flushed at once, and
    // closes them; raises when one cannot be flushed.
    void FlushRecordTables();
    // Gives each path but the marker its version-5 suffix, noting each rename.
    void RenameAll(const storage::NameList& paths, std::u16string_view suffix, int line,
                   std::vector<bool>& renamed);
    // Flushes the entries of the folders that hold `paths`; raises when it cannot.
    void SyncFoldersOf(const storage::NameList& paths, bool recordTablesOnly);

    // The two ways to end a transaction, from its record and the files as they are; both
    // log every step that fails, go on with the next, and tell whether all succeeded.
    bool RollBack(const StoreFiles& files, const Renames& renames);
    bool Complete(const StoreFiles& files);
    // The renames an interrupted run made, read off the files: a version-5 name whose
    // version-4 name is free was given by the run, since a file that stood under a
    // version-5 name before blocked the run's rename and kept its own name.
    Renames RenamesFound(ConversionStage stage, const StoreFiles& files) const;
    bool MoveBack(const std::u16string& from, const std::u16string& to);
    bool SyncFolders(const StoreFiles& files, bool recordTablesOnly);
    // Deletes the record and flushes the owner folder; logs a failure.
    bool RemoveRecord(ConversionStage stage);
    void LogFailure(const std::u16string& path);

    storage::FileSystem& files_;
    basics::RunObserver& log_;
    const std::u16string project_;
    const std::u16string ownerFolder_;
    const std::u16string marker_;
    storage::OwnerLock ownerLock_;
    StoreFiles store_;
    Renames renamed_;
    // The stage of this run's record, once the run has begun to write it.
    std::optional<ConversionStage> stage_;
    std::unique_ptr<storage::File> openTable_;
    // Patched tables whose writing to the disk has begun, held open until they are flushed.
    struct UnflushedTable {
        std::u16string path;
        std::unique_ptr<storage::File> file;
    };
    std::vector<UnflushedTable> unflushed_;
    std::uint64_t recordsPatched_ = 0;
    basics::ProgressMeter progress_;
    // The size of each record table in store_.tables (0 for the others), and their count.
    std::vector<std::uint64_t> tableSizes_;
    std::uint64_t recordTables_ = 0;
};

}  // namespace conversion
