// The replay of one journal, made on a view of the project instead of the project.
#include <optional>
#include <variant>

#include "basics/MessageNumbers.h"
#include "platform/files.h"
#include "recovery/JournalCheck.h"
#include "recovery/ProjectEntry.h"
#include "recovery/RecoveryCheck.h"
#include "recovery/ReplayProgress.h"
#include "recovery/ReplaySteps.h"
#include "storage/ProjectLayout.h"

namespace recovery {

namespace msg = basics::msg;

using storage::JoinStoredName;
using storage::kBackupSuffix;
using storage::PathFile;
using storage::PathFolder;
using storage::PathKind;
using storage::PathUnknown;
using storage::XeCRCFileTmpl32;

namespace {

// The undo of records on the view. The replay holds two files open without sharing: the
// journal, and its mark in the same folder, which it makes before the first record; an
// undo that would delete, replace or rename either of them, or a folder holding them,
// fails there, as does a write into them.
class ViewReplay {
  public:
    ViewReplay(XeCRCFileTmpl32& journal, const std::u16string& project, ProjectView& view)
        : journal_(journal), view_(view), held_{journal.GetPath(), ReplayMarkPath(project)} {}

    // What the record's undo needs of the entries, and what it changes in the view.
    void Undo(RecordType type, const std::u16string& x, std::uint64_t footer) {
        switch (type) {
            case RecordType::FolderReplaced:
            case RecordType::FileReplaced:
                Restore(type == RecordType::FolderReplaced ? PathFolder : PathFile, x);
                return;
            case RecordType::FolderCreated:
            case RecordType::FileCreated: {
                const PathKind kind = Kind(x);
                if (kind == PathUnknown) {
                    Fail(x);
                }
                if (kind == (type == RecordType::FolderCreated ? PathFolder : PathFile)) {
                    RequireNotHeld(x, x);
                    view_.Remove(x);
                }
                return;
            }
            case RecordType::BytesChanged:
                PutBackBytes(x, footer);
                return;
        }
    }

  private:
    // The replay clears an entry of the backup's kind and renames the backup into its
    // place; an entry of another kind stays and keeps the backup out.
    void Restore(PathKind needed, const std::u16string& x) {
        const std::u16string backup = x + kBackupSuffix;
        if (view_.Kind(backup) != needed) {
            FailReplay(msg::kNotProject, backup, x);
        }
        const PathKind present = Kind(x);
        if (present != storage::PathMissing && present != needed) {
            Fail(x);
        }
        if (present == needed) {
            RequireNotHeld(x, x);
        }
        RequireNotHeld(backup, x);
        view_.Move(backup, x);
    }

    // The replay opens the file for writing, never through a link, and puts the saved
    // bytes, when there are any, back at an offset that must lie within the file's reach.
    void PutBackBytes(const std::u16string& x, std::uint64_t footer) {
        if (Kind(x) != PathFile) {
            FailReplay(msg::kNotProject, x, x);
        }
        RequireNotHeld(x, x);
        const std::u16string onDisk = view_.Resolve(x).value_or(x);
        const std::optional<platform::EntryInfo> entry = platform::GetEntryInfo(onDisk);
        const std::optional<std::uint64_t> earlierLength = ReadJournalInt64(journal_);
        const std::optional<std::uint64_t> offset = ReadJournalInt64(journal_);
        if (!entry || entry->isLink || !platform::CanReadAndWrite(onDisk) || !earlierLength ||
            !offset) {
            Fail(x);
        }
        const bool saved = journal_.GetPosition() < footer;
        if (saved && static_cast<std::int32_t>(static_cast<std::uint32_t>(*offset)) < 0) {
            Fail(x);
        }
    }

    // The kind the replay finds: its mark is a file from its start.
    PathKind Kind(const std::u16string& path) const {
        return path == held_[1] ? PathFile : view_.Kind(path);
    }

    void RequireNotHeld(const std::u16string& entry, const std::u16string& x) {
        for (const std::u16string& held : held_) {
            if (held == entry ||
                (held.starts_with(entry) && held[entry.size()] == storage::kNativeSeparator)) {
                Fail(x);
            }
        }
    }

    [[noreturn]] void Fail(const std::u16string& x) { FailReplay(msg::kCannotAccess, x, x); }

    XeCRCFileTmpl32& journal_;
    ProjectView& view_;
    const std::u16string held_[2];
};

}  // namespace

ReplayPlan CheckReplay(XeCRCFileTmpl32& journal, const std::u16string& project, ProjectView& view) {
    if (const std::optional<JournalDamage> damage = CheckJournal(journal)) {
        FailJournal(MessageFor(damage->fault), journal);
    }
    JournalReader reader(journal);
    const auto payloadEnd = reader.PayloadEnd();
    if (const JournalFault* fault = std::get_if<JournalFault>(&payloadEnd)) {
        FailJournal(MessageFor(*fault), journal);
    }
    ReplayPlan plan;
    if (std::get<std::uint64_t>(payloadEnd) == 0) {
        return plan;
    }
    const ReplayStart start =
        FindReplayStart(journal, reader, project, std::get<std::uint64_t>(payloadEnd));
    plan.resumed = start.mark.has_value();
    bool mayBeUndone = start.mayBeUndone;
    const auto kindInView = [&view](const std::u16string& path) { return view.Kind(path); };
    ViewReplay replay(journal, project, view);
    for (std::uint64_t end = start.end; end != 0;) {
        const auto read = reader.RecordEndingAt(end);
        if (const JournalFault* fault = std::get_if<JournalFault>(&read)) {
            FailJournal(MessageFor(*fault), journal);
        }
        const JournalRecord& record = std::get<JournalRecord>(read);
        if (!IsKnownRecordType(record.type)) {
            FailReplay(msg::kDamaged, project, project);
        }
        const std::u16string x = JoinStoredName(project, record.name);
        const auto type = static_cast<RecordType>(record.type);
        const PathKind way = GetWayKind(project, record.name, kindInView);
        if (way != PathFolder) {
            UndoOutOfReach(type, x, way);
        } else if (!(mayBeUndone && WasUndone(type, x, kindInView))) {
            replay.Undo(type, x, record.footer);
        }
        mayBeUndone = false;
        ++plan.records;
        end = record.start;
    }
    return plan;
}

}  // namespace recovery
