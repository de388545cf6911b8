// The check follows the recovery's steps in the recovery's order, so that the first
// failure it reports is the one a recovery would meet first.
#include "recovery/RecoveryCheck.h"

#include "recovery/Recovery.h"

#include <optional>

#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "basics/MessageText.h"
#include "platform/files.h"
#include "recovery/JournalFiles.h"
#include "recovery/KeyFileRepair.h"
#include "recovery/ReplayProgress.h"
#include "storage/OwnerLock.h"
#include "storage/ProjectLayout.h"
#include "storage/TreeCheck.h"

namespace recovery {

namespace msg = basics::msg;

using basics::CheckVerdict;
using basics::FormatMessageText;
using storage::CRCFileDamaged;
using storage::CRCFileIntact;
using storage::CRCFileNotFramed;
using storage::EndsWithNoCase;
using storage::GetPathKind;
using storage::JoinPath;
using storage::kBackupSuffix;
using storage::kJournalFolder;
using storage::kVersion5Marker;
using storage::NameList;
using storage::OwnerFolderOf;
using storage::OwnerLock;
using storage::PathFile;
using storage::PathFolder;
using storage::PathMissing;
using storage::XeCRCFileTmpl32;

namespace {

// A step that would stop the recovery: what it logged, and the path concerned.
struct Stop {
    // The message number the recovery would log for this stop, which WouldFail logs before the
    // path.
    unsigned message;
    std::u16string path;
};

// Checks every journal as the recovery would replay and delete it, changing the view as
// it would; tells whether any would be; raises the replay's file error.
std::optional<Stop> CheckJournals(basics::RunObserver& log, const std::u16string& project,
                                  ProjectView& view, bool& work) {
    // An absent list means the journal folder could not be listed, so the stop names that folder
    // rather than any journal.
    const std::optional<NameList> journals = ListJournalFiles(project);
    if (!journals) {
        return Stop{msg::kCannotAccess, JoinPath(project, kJournalFolder)};
    }
    for (const std::u16string& journalPath : *journals) {
        // The recovery opens it for reading and writing, and no other program may hold it.
        XeCRCFileTmpl32 journal;
        // Both tests must pass: write access for the replay, and an open that no other holder
        // shares. Either failing stops the check at this journal.
        if (!platform::CanReadAndWrite(journalPath) ||
            !journal.Open(journalPath, platform::kReadExclusive)) {
            return Stop{msg::kCannotAccess, journalPath};
        }
        // Only an intact journal has its records walked. An unframed one counts as work without
        // them, a damaged one stops the check, and any other verdict is an access stop.
        switch (storage::VerifyCRCFile(journal)) {
            case CRCFileIntact: {
                // CheckReplay lays each record's undo over the view, and may raise a
                // basics::Failure, which CheckRecovery catches and logs.
                const ReplayPlan plan = CheckReplay(journal, project, view);
                if (plan.resumed) {
                    basics::LogText(log, FormatMessageText(msg::kCheckResumedJournal, journalPath));
                }
                basics::LogText(log,
                                FormatMessageText(msg::kCheckJournal, journalPath, plan.records));
                break;
            }
            case CRCFileNotFramed:
                basics::LogText(log, FormatMessageText(msg::kCheckUnframedJournal, journalPath));
                break;
            case CRCFileDamaged:
                return Stop{msg::kDamaged, journalPath};
            default:
                return Stop{msg::kCannotAccess, journalPath};
        }
        // The recovery deletes each journal it goes through, so the journal is dropped from the
        // view before the next journal and the backup purge look at the tree.
        view.Remove(journalPath);
        work = true;
    }
    const std::u16string mark = ReplayMarkPath(project);
    // A mark left with no journal is something the recovery would clear, so it counts as work.
    if (journals->empty() && GetPathKind(mark) != PathMissing) {
        basics::LogText(log, FormatMessageText(msg::kCheckStaleMark, mark));
        work = true;
    }
    return std::nullopt;
}

// Lists the entries the purge would remove, as the view shows the tree after the replay,
// and removes them from the view.
std::optional<Stop> CheckBackups(basics::RunObserver& log, const std::u16string& folder,
                                 ProjectView& view, bool& work) {
    NameList folders;
    NameList files;
    if (view.List(folder, folders, files) != Listing::Whole) {
        return Stop{msg::kCannotAccess, folder};
    }
    auto purge = [&](const std::u16string& path) {
        basics::LogText(log, FormatMessageText(msg::kCheckBackup, path));
        view.Remove(path);
        work = true;
    };
    for (const std::u16string& name : files) {
        if (EndsWithNoCase(name, kBackupSuffix)) {
            purge(JoinPath(folder, name));
        }
    }
    // Files are purged before folders are walked. A folder with the backup suffix goes whole and
    // is not descended into; any other is searched depth first, and its first stop ends the walk.
    for (const std::u16string& name : folders) {
        const std::u16string path = JoinPath(folder, name);
        if (EndsWithNoCase(name, kBackupSuffix)) {
            purge(path);
        } else if (std::optional<Stop> stop = CheckBackups(log, path, view, work)) {
            return stop;
        }
    }
    return std::nullopt;
}

std::optional<Stop> CheckKeys(basics::RunObserver& log, const std::u16string& project,
                              const ProjectView& view, bool& work) {
    KeyFilePlan plan;
    // CheckKeyFiles judges the key files on the view left by the replay and the purge, and fills
    // the plan with what the repair would delete, create or rewrite.
    if (const std::optional<RepairFailure> failure = CheckKeyFiles(project, view, plan)) {
        return Stop{failure->message, failure->path};
    }
    // Logged in a fixed order, deleted, created, then rewritten, and each path counts as work.
    for (const auto& [paths, message] : {std::pair{&plan.deleted, msg::kCheckKeyDeleted},
                                         std::pair{&plan.created, msg::kCheckKeyCreated},
                                         std::pair{&plan.rewritten, msg::kCheckKeyRewritten}}) {
        for (const std::u16string& path : *paths) {
            basics::LogText(log, FormatMessageText(message, path));
            work = true;
        }
    }
    return std::nullopt;
}

// An absent stop means the reason was already logged, as after a caught failure; either way the
// closing would-fail message follows.
CheckVerdict WouldFail(basics::RunObserver& log, const std::optional<Stop>& stop) {
    if (stop) {
        basics::LogMessage(log, stop->message);
        basics::LogText(log, stop->path);
    }
    basics::LogMessage(log, msg::kCheckWouldFail);
    return CheckVerdict::WouldFail;
}

}  // namespace

CheckVerdict CheckRecovery(basics::RunObserver& log, const std::u16string& path) {
    // A project is a folder holding the version 5 marker as a file. Anything else fails before the
    // check logs its start.
    if (GetPathKind(path) != PathFolder ||
        GetPathKind(JoinPath(path, kVersion5Marker)) != PathFile) {
        return WouldFail(log, Stop{msg::kNotProject, path});
    }
    basics::LogMessage(log, msg::kCheckBegins);
    basics::LogText(log, path);
    if (const auto failure = CheckTreeWritable(path, storage::FolderTest::AccessOnly)) {
        return WouldFail(log, Stop{msg::kCannotAccess, failure->path});
    }
    OwnerLock ownerLock;
    if (!ownerLock.Take(path)) {
        return WouldFail(log, Stop{msg::kOwnerLocked, OwnerFolderOf(path)});
    }
    ProjectView view;
    bool work = false;
    std::optional<Stop> stop;
    // Only the journal step is guarded. A caught failure's report is logged in full, and WouldFail
    // then adds no stop of its own.
    try {
        stop = CheckJournals(log, path, view, work);
    } catch (const basics::Failure& failure) {
        LogFailure(log, failure);
        return WouldFail(log, std::nullopt);
    }
    if (!stop) {
        stop = CheckBackups(log, path, view, work);
    }
    // The lock is let go once the journals and backups are judged, whether or not they stopped,
    // and before the key files are looked at.
    ownerLock.Release();
    if (!stop) {
        stop = CheckKeys(log, path, view, work);
    }
    if (stop) {
        return WouldFail(log, stop);
    }
    // Work found anywhere, whether a journal, a stale mark, a backup or a key-file change, leads
    // to WorkToDo instead.
    if (!work) {
        basics::LogMessage(log, msg::kCheckNothingToRecover);
        return CheckVerdict::NothingToDo;
    }
    basics::LogMessage(log, msg::kCheckFoundNothing);
    return CheckVerdict::WorkToDo;
}

}  // namespace recovery
