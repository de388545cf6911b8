// The journal replay: the records of an intact journal are undone from the newest to
// the oldest. The whole journal is checked first, so a journal whose records do not
// hold together changes nothing.
#include <optional>
#include <string>
#include <variant>

#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "platform/files.h"
#include "recovery/JournalCheck.h"
#include "recovery/JournalReader.h"
#include "recovery/JournalReplay.h"
#include "recovery/ProjectEntry.h"
#include "recovery/ReplayProgress.h"
#include "recovery/ReplaySteps.h"
#include "storage/ProjectLayout.h"
#include "storage/UtilFile.h"

namespace recovery {

namespace msg = basics::msg;

using storage::CopyFileData;
using storage::DeleteFolderTree;
using storage::GetPathFileName;
using storage::GetPathFolder;
using storage::GetPathKind;
using storage::JoinStoredName;
using storage::kBackupSuffix;
using storage::PathFile;
using storage::PathFolder;
using storage::PathKind;
using storage::PathMissing;
using storage::PathUnknown;
using storage::XeCRCFileTmpl32;
using storage::XeFile32;
using storage::XeFileBase;

namespace {

// Saved bytes go back in blocks this large: few calls, little memory.
constexpr std::uint64_t kPutBackBlock = std::uint64_t{256} << 10;

// Puts a type-5 record's earlier length and saved bytes back into the file. Every step
// is examined: saved bytes written at another place than their own would corrupt the
// file, so the work stops at the first step that does not do all of it.
bool PutBackBytes(XeFile32& file, XeFileBase& journal, std::uint64_t footer) {
    const std::optional<std::uint64_t> earlierLength = ReadJournalInt64(journal);
    const std::uint64_t size = file.GetSize();
    if (!earlierLength || size == XeFile32::kFailed) {
        return false;
    }
    // A file that grew is cut back; one that shrank is not extended here.
    if (*earlierLength < size && !file.SetLength(*earlierLength)) {
        return false;
    }
    const std::optional<std::uint64_t> offset = ReadJournalInt64(journal);
    const std::uint64_t dataEnd = journal.GetPosition();
    if (!offset || dataEnd == XeFile32::kFailed || dataEnd > footer) {
        return false;
    }
    const std::uint64_t saved = footer - dataEnd;
    if (saved == 0) {
        return true;
    }
    // The offset's low 32 bits are a distance from the start; a negative one lies
    // before the file and cannot be reached.
    const auto distance = static_cast<std::int32_t>(static_cast<std::uint32_t>(*offset));
    if (distance < 0 || !storage::SeekTo(file, static_cast<std::uint64_t>(distance))) {
        return false;
    }
    // The file's position shows what reached it, however the copy counts.
    return CopyFileData(file, journal, saved, kPutBackBlock) == saved &&
           file.GetPosition() == static_cast<std::uint64_t>(distance) + saved;
}

// Type 1: folder x was replaced; x.old holds its earlier state.
void RestoreOldFolder(const std::u16string& x) {
    const std::u16string backup = x + kBackupSuffix;
    if (GetPathKind(backup) != PathFolder) {
        FailReplay(msg::kNotProject, backup, x);
    }
    const bool cleared = GetPathKind(x) != PathFolder || DeleteFolderTree(x);
    if (!cleared || !platform::MoveFile(backup, x)) {
        FailReplay(msg::kCannotAccess, x, x);
    }
}

// Type 2: folder x was created. An entry whose kind cannot be told may be the folder:
// leaving it would report a removal that did not happen.
void RemoveFolder(const std::u16string& x) {
    const PathKind kind = GetPathKind(x);
    if (kind == PathUnknown || (kind == PathFolder && !DeleteFolderTree(x))) {
        FailReplay(msg::kCannotAccess, x, x);
    }
}

// Type 3: file x was replaced; x.old holds its earlier state.
void RestoreOldFile(const std::u16string& x) {
    const std::u16string backup = x + kBackupSuffix;
    if (GetPathKind(backup) != PathFile) {
        FailReplay(msg::kNotProject, backup, x);
    }
    const bool cleared = GetPathKind(x) != PathFile || platform::DeleteFile(x);
    if (!cleared || !platform::MoveFile(backup, x)) {
        FailReplay(msg::kCannotAccess, x, x);
    }
}

// Type 4: file x was created. As for a folder, an entry whose kind cannot be told is not
// taken for absent.
void RemoveFile(const std::u16string& x) {
    const PathKind kind = GetPathKind(x);
    if (kind == PathUnknown || (kind == PathFile && !platform::DeleteFile(x))) {
        FailReplay(msg::kCannotAccess, x, x);
    }
}

// Type 5: bytes of file x were changed; the journal stands at the record's data.
void RestoreFileBytes(XeCRCFileTmpl32& journal, std::uint64_t footer, const std::u16string& x) {
    if (GetPathKind(x) != PathFile) {
        FailReplay(msg::kNotProject, x, x);
    }
    // A link is of kind 1 but is never opened: the open does not follow it.
    XeFile32 file;
    if (!file.Open(x, platform::kUpdateExclusive)) {
        FailReplay(msg::kCannotAccess, x, x);
    }
    // The bytes must be on the disk before the replay's mark moves past their record.
    if (!PutBackBytes(file, journal, footer) || !file.Flush()) {
        FailReplay(msg::kCannotAccess, x, x);  // the file closes on the way out
    }
    file.Close();
}

// Undoes one record through the operation for its type; returns the folder whose
// entries it changed (a type-5 record flushes its file itself).
std::optional<std::u16string> UndoRecord(XeCRCFileTmpl32& journal, const JournalRecord& record,
                                         const std::u16string& project, bool mayBeUndone) {
    const std::u16string x = JoinStoredName(project, record.name);
    const auto type = static_cast<RecordType>(record.type);
    const PathKind way = GetWayKind(project, record.name);
    if (way != PathFolder) {
        UndoOutOfReach(type, x, way);
        return std::nullopt;
    }
    if (!(mayBeUndone && WasUndone(type, x, GetPathKind))) {
        switch (type) {
            case RecordType::FolderReplaced:
                RestoreOldFolder(x);
                break;
            case RecordType::FolderCreated:
                RemoveFolder(x);
                break;
            case RecordType::FileReplaced:
                RestoreOldFile(x);
                break;
            case RecordType::FileCreated:
                RemoveFile(x);
                break;
            case RecordType::BytesChanged:
                // The reader left the journal at the record's data.
                RestoreFileBytes(journal, record.footer, x);
                break;
        }
    }
    if (type == RecordType::BytesChanged) {
        return std::nullopt;
    }
    return GetPathFolder(x, true);
}

// Whether `end` is where a record of the checked chain ends, or 0 where the chain stops;
// the fault of a record that cannot be read on the way.
std::variant<bool, JournalFault> EndsARecord(JournalReader& reader, std::uint64_t payloadEnd,
                                             std::uint64_t end) {
    std::uint64_t at = payloadEnd;
    while (at > end) {
        const auto read = reader.RecordEndingAt(at);
        if (const JournalFault* fault = std::get_if<JournalFault>(&read)) {
            return *fault;
        }
        at = std::get<JournalRecord>(read).start;
    }
    return at == end;
}

// Where the replay of this journal starts, with a new mark when it starts at the end.
ReplayStart StartReplay(XeCRCFileTmpl32& journal, JournalReader& reader,
                        const std::u16string& project, std::uint64_t payloadEnd,
                        ReplayProgress& progress) {
    ReplayStart start = FindReplayStart(journal, reader, project, payloadEnd);
    if (!progress.Begin(project, start.identity, start.end, start.mark)) {
        const std::u16string path = ReplayMarkPath(project);
        FailReplay(msg::kCannotAccess, path, path);
    }
    return start;
}

}  // namespace

void FailReplay(unsigned message, const std::u16string& logged, const std::u16string& fileName) {
    throw basics::Failure(message, {logged}).NamingFile(fileName);
}

void FailJournal(unsigned message, XeFileBase& journal) {
    const std::u16string path = journal.GetPath();
    FailReplay(message, path, path);
}

unsigned MessageFor(JournalFault fault) {
    return fault == JournalFault::Unreadable ? msg::kCannotAccess : msg::kDamaged;
}

void UndoOutOfReach(RecordType type, const std::u16string& x, PathKind way) {
    if (type == RecordType::FolderReplaced || type == RecordType::FileReplaced) {
        FailReplay(msg::kNotProject, x + kBackupSuffix, x);
    }
    if (type == RecordType::BytesChanged) {
        FailReplay(msg::kNotProject, x, x);
    }
    if (way == PathUnknown) {
        FailReplay(msg::kCannotAccess, x, x);
    }
}

// Only the first record of a replay that goes on after an interruption may be undone
// already, when the interruption came after its undo and before the mark moved past it.
bool WasUndone(RecordType type, const std::u16string& x,
               const std::function<PathKind(const std::u16string&)>& kindOf) {
    const PathKind kind = type == RecordType::FolderReplaced ? PathFolder : PathFile;
    return (type == RecordType::FolderReplaced || type == RecordType::FileReplaced) &&
           kindOf(x + kBackupSuffix) == PathMissing && kindOf(x) == kind;
}

// A mark of this journal whose end is not where one of its records ends is damaged: going
// on from there would read records that the journal's check never saw, and undo what
// their names say, inside the project or not.
ReplayStart FindReplayStart(XeFileBase& journal, JournalReader& reader,
                            const std::u16string& project, std::uint64_t payloadEnd) {
    const std::optional<std::uint16_t> storedCRC = reader.StoredCRC(payloadEnd);
    if (!storedCRC) {
        FailJournal(msg::kCannotAccess, journal);
    }
    ReplayStart start;
    start.identity = JournalIdentity{GetPathFileName(journal.GetPath()),
                                     payloadEnd + storage::kCRCTrailerSize, *storedCRC};
    const auto found = ReadReplayMark(project);
    if (const ReplayMarkProblem* problem = std::get_if<ReplayMarkProblem>(&found)) {
        const std::u16string mark = ReplayMarkPath(project);
        FailReplay(problem->message, mark, mark);
    }
    const ReplayMark* mark = std::get_if<ReplayMark>(&found);
    const bool resumed =
        mark != nullptr && mark->journal == start.identity && mark->end <= payloadEnd;
    start.end = resumed ? mark->end : payloadEnd;
    if (resumed) {
        const auto ends = EndsARecord(reader, payloadEnd, mark->end);
        if (const JournalFault* fault = std::get_if<JournalFault>(&ends)) {
            FailJournal(MessageFor(*fault), journal);
        }
        if (!std::get<bool>(ends)) {
            const std::u16string path = ReplayMarkPath(project);
            FailReplay(msg::kDamaged, path, path);
        }
        start.mark = *mark;
        start.mayBeUndone = mark->lastMayBeUndone;
    }
    return start;
}

void ReplayJournal(XeCRCFileTmpl32& journal, const std::u16string& project) {
    if (const std::optional<JournalDamage> damage = CheckJournal(journal)) {
        FailJournal(MessageFor(damage->fault), journal);
    }
    JournalReader reader(journal);
    const auto payloadEnd = reader.PayloadEnd();
    if (const JournalFault* fault = std::get_if<JournalFault>(&payloadEnd)) {
        FailJournal(MessageFor(*fault), journal);
    }
    const std::uint64_t start = std::get<std::uint64_t>(payloadEnd);
    if (start == 0) {
        return;  // no records: nothing to undo, nothing to mark
    }
    ReplayProgress progress;
    const ReplayStart replayStart = StartReplay(journal, reader, project, start, progress);
    const bool resumed = replayStart.mark.has_value();
    bool mayBeUndone = replayStart.mayBeUndone;
    std::uint64_t end = replayStart.end;
    // Whether the record at the mark has been undone, though perhaps not yet flushed.
    bool undone = false;
    try {
        // The check has walked these very records, so a record that cannot be read now is
        // a fault of the device.
        while (end != 0) {
            const auto read = reader.RecordEndingAt(end);
            if (const JournalFault* fault = std::get_if<JournalFault>(&read)) {
                FailJournal(MessageFor(*fault), journal);
            }
            const JournalRecord& record = std::get<JournalRecord>(read);
            if (!IsKnownRecordType(record.type)) {
                FailReplay(msg::kDamaged, project, project);
            }
            undone = false;
            const std::optional<std::u16string> changed =
                UndoRecord(journal, record, project, mayBeUndone);
            undone = true;
            mayBeUndone = false;
            // What the record changed must be on the disk before the mark moves past it.
            if (changed && !platform::SyncFolder(*changed)) {
                FailReplay(msg::kCannotAccess, *changed, *changed);
            }
            if (!progress.Advance(record.start)) {
                const std::u16string mark = ReplayMarkPath(project);
                FailReplay(msg::kCannotAccess, mark, mark);
            }
            undone = false;
            end = record.start;
        }
    } catch (...) {
        progress.Stop(!resumed && end == start && !undone, undone);
        throw;
    }
}

}  // namespace recovery
