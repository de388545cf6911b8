// The state and the steps of one conversion; VermutaRun::ConvertProject runs them in
// order and undoes them on failure.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "conversion/StoreFiles.h"
#include "storage/File32.h"
#include "storage/OwnerLock.h"

namespace conversion {

class VermutaRun;

class ProjectConversion {
  public:
    ProjectConversion(VermutaRun& log, std::u16string project);

    enum class Store { Version4, Version5 };

    // Each step raises CXeMiscException when it fails.
    // Which store the project folder holds; a folder that holds neither fails.
    Store CheckProjectFolder();
    void LogStart();
    void CheckTreeIsWritable();
    void TakeOwnerLock();
    void CollectFiles();
    void PatchRecordTables();  // phase A
    void RenameTables();       // phase B
    void RenameIndexes();      // phase C

    // After success: deletes the backups and releases the lock.
    void Commit();
    // After a failure: brings every file the run touched back to its state before the run.
    void Undo();

  private:
    void PatchRecordTable(const std::u16string& table);
    // Gives each path its version-5 suffix, noting which renames this run made.
    void RenameAll(const storage::NameList& paths, std::u16string_view suffix, int line,
                   std::vector<bool>& renamed);
    // Takes back the renames this run made.
    void RenameAllBack(const storage::NameList& paths, std::u16string_view suffix,
                       const std::vector<bool>& renamed);
    void RestoreFromBackups();
    void MoveBack(const std::u16string& from, const std::u16string& to);
    void ReleaseOwnerLock();

    VermutaRun& log_;
    const std::u16string project_;
    const std::u16string ownerFolder_;
    storage::OwnerLock ownerLock_;
    StoreFiles files_;
    // Which renames of phases B and C this run made: only those are taken back.
    std::vector<bool> tableRenamed_;
    std::vector<bool> indexRenamed_;
    std::unique_ptr<storage::XeFile32> openTable_;
};

}  // namespace conversion
