// The replay of one journal, made on a view of the project instead of the project.
#include <optional>
#include <variant>

#include "platform/files.h"
#include "recovery/JournalCheck.h"
#include "recovery/ProjectEntry.h"
#include "recovery/RecoveryCheck.h"
#include "recovery/ReplaySteps.h"
#include "storage/MessageNumbers.h"
#include "storage/ProjectLayout.h"

namespace recovery {

namespace msg = storage::msg;

using storage::JoinStoredName;
using storage::kBackupSuffix;
using storage::PathFile;
using storage::PathFolder;
using storage::PathKind;
using storage::PathUnknown;
using storage::XeCRCFileTmpl32;

namespace {

// What the record's undo needs of the entries, and what it changes in the view.
void UndoInView(SalvaneRun& log, XeCRCFileTmpl32& journal, RecordType type, const std::u16string& x,
                ProjectView& view) {
    const std::u16string backup = x + kBackupSuffix;
    switch (type) {
        case RecordType::FolderReplaced:
        case RecordType::FileReplaced: {
            const PathKind needed = type == RecordType::FolderReplaced ? PathFolder : PathFile;
            if (view.Kind(backup) != needed) {
                FailReplay(log, msg::kNotProject, backup, x);
            }
            view.Move(backup, x);
            return;
        }
        case RecordType::FolderCreated:
        case RecordType::FileCreated: {
            const PathKind kind = view.Kind(x);
            if (kind == PathUnknown) {
                FailReplay(log, msg::kCannotAccess, x, x);
            }
            if (kind == (type == RecordType::FolderCreated ? PathFolder : PathFile)) {
                view.Remove(x);
            }
            return;
        }
        case RecordType::BytesChanged: {
            if (view.Kind(x) != PathFile) {
                FailReplay(log, msg::kNotProject, x, x);
            }
            // The replay opens the file for writing, never through a link, and puts the
            // saved bytes back at an offset that must lie within the file's reach.
            const std::u16string onDisk = view.Resolve(x).value_or(x);
            const std::optional<platform::EntryInfo> entry = platform::GetEntryInfo(onDisk);
            const std::optional<std::uint64_t> earlierLength = ReadJournalInt64(journal);
            const std::optional<std::uint64_t> offset = ReadJournalInt64(journal);
            if (!entry || entry->isLink || !platform::CanReadAndWrite(onDisk) || !earlierLength ||
                !offset || static_cast<std::int32_t>(static_cast<std::uint32_t>(*offset)) < 0) {
                FailReplay(log, msg::kCannotAccess, x, x);
            }
            return;
        }
    }
}

}  // namespace

ReplayPlan CheckReplay(SalvaneRun& log, XeCRCFileTmpl32& journal, const std::u16string& project,
                       ProjectView& view) {
    if (const std::optional<JournalDamage> damage = CheckJournal(journal)) {
        FailJournal(log, MessageFor(damage->fault), journal);
    }
    JournalReader reader(journal);
    const auto payloadEnd = reader.PayloadEnd();
    if (const JournalFault* fault = std::get_if<JournalFault>(&payloadEnd)) {
        FailJournal(log, MessageFor(*fault), journal);
    }
    ReplayPlan plan;
    if (std::get<std::uint64_t>(payloadEnd) == 0) {
        return plan;
    }
    const ReplayStart start =
        FindReplayStart(log, journal, reader, project, std::get<std::uint64_t>(payloadEnd));
    plan.resumed = start.mark.has_value();
    bool mayBeUndone = start.mayBeUndone;
    const auto kindInView = [&view](const std::u16string& path) { return view.Kind(path); };
    for (std::uint64_t end = start.end; end != 0;) {
        const auto read = reader.RecordEndingAt(end);
        if (const JournalFault* fault = std::get_if<JournalFault>(&read)) {
            FailJournal(log, MessageFor(*fault), journal);
        }
        const JournalRecord& record = std::get<JournalRecord>(read);
        if (!IsKnownRecordType(record.type)) {
            FailReplay(log, msg::kDamaged, project, project);
        }
        const std::u16string x = JoinStoredName(project, record.name);
        const auto type = static_cast<RecordType>(record.type);
        const PathKind way = GetWayKind(project, record.name, kindInView);
        if (way != PathFolder) {
            UndoOutOfReach(log, type, x, way);
        } else if (!(mayBeUndone && WasUndone(type, x, kindInView))) {
            UndoInView(log, journal, type, x, view);
        }
        mayBeUndone = false;
        ++plan.records;
        end = record.start;
    }
    return plan;
}

}  // namespace recovery
