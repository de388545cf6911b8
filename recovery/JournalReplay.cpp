#include "recovery/JournalReplay.h"

#include <optional>
#include <variant>

#include "basics/Failure.h"
#include "basics/MessageNumbers.h"
#include "recovery/JournalCheck.h"
#include "recovery/JournalReader.h"
#include "recovery/ProjectEntry.h"
#include "recovery/ReplayProgress.h"
#include "storage/ProjectLayout.h"
#include "storage/UtilFile.h"

namespace recovery {

namespace msg = basics::msg;

using storage::CrcFile;
using storage::File;
using storage::FileSystem;
using storage::JoinStoredName;
using storage::kBackupSuffix;
using storage::PathFile;
using storage::PathFolder;
using storage::PathKind;
using storage::PathMissing;
using storage::PathUnknown;

namespace {

// Saved bytes go back in blocks this large: few calls, little memory.
constexpr std::uint64_t kPutBackBlock = std::uint64_t{256} << 10;

// Ends the replay with the failure of `message`, which logs `logged` and names `fileName`,
// caused by the last call of `files` that failed.
[[noreturn]] void FailReplay(const FileSystem& files, unsigned message,
                             const std::u16string& logged, const std::u16string& fileName) {
    throw basics::Failure(message, {logged}).CausedBy(files.LastError()).NamingFile(fileName);
}

// A failure of the journal itself names the journal.
[[noreturn]] void FailJournal(unsigned message, File& journal) {
    const std::u16string path = journal.GetPath();
    FailReplay(journal.Files(), message, path, path);
}

// A failure at the replay's mark names the project: the mark is the recovery's own file,
// which the user has never heard of.
[[noreturn]] void FailAtMark(const FileSystem& files, unsigned message,
                             const std::u16string& project) {
    FailReplay(files, message, project, project);
}

// The message for a journal that cannot be replayed: one that cannot be read may be
// whole; one whose records do not hold together is damaged.
unsigned MessageFor(JournalFault fault) {
    return fault == JournalFault::Unreadable ? msg::kCannotAccess : msg::kDamaged;
}

// Puts a type-5 record's earlier length and saved bytes back into the file. Every step
// is examined: saved bytes written at another place than their own would corrupt the
// file, so the work stops at the first step that does not do all of it.
bool PutBackBytes(File& file, File& journal, std::uint64_t footer) {
    const std::optional<std::uint64_t> earlierLength = ReadJournalInt64(journal);
    const std::uint64_t size = file.GetSize();
    if (!earlierLength || size == File::kFailed) {
        return false;
    }
    // A file that grew is cut back; one that shrank is not extended here.
    if (*earlierLength < size && !file.SetLength(*earlierLength)) {
        return false;
    }
    const std::optional<std::uint64_t> offset = ReadJournalInt64(journal);
    const std::uint64_t dataEnd = journal.GetPosition();
    if (!offset || dataEnd == File::kFailed || dataEnd > footer) {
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
    return file.CopyFrom(journal, saved, kPutBackBlock) == saved &&
           file.GetPosition() == static_cast<std::uint64_t>(distance) + saved;
}

// The undo of the five record types on a project's files.
class RecordUndo {
  public:
    RecordUndo(FileSystem& files, CrcFile& journal) : files_(files), journal_(journal) {}

    // Type 1: folder x was replaced; x.old holds its earlier state.
    void RestoreOldFolder(const std::u16string& x) { RestoreOld(x, PathFolder); }
    // Type 2: folder x was created.
    void RemoveFolder(const std::u16string& x) { Remove(x, PathFolder); }
    // Type 3: file x was replaced; x.old holds its earlier state.
    void RestoreOldFile(const std::u16string& x) { RestoreOld(x, PathFile); }
    // Type 4: file x was created.
    void RemoveFile(const std::u16string& x) { Remove(x, PathFile); }

    // Type 5: bytes of file x were changed; the journal stands at the record's data.
    void RestoreFileBytes(std::uint64_t footer, const std::u16string& x) {
        if (files_.Kind(x) != PathFile) {
            FailReplay(files_, msg::kNotProject, x, x);
        }
        // A link is of kind 1 but is never opened: the open does not follow it.
        File file(files_);
        if (!file.Open(x, platform::kUpdateExclusive)) {
            FailReplay(files_, msg::kCannotAccess, x, x);
        }
        // The bytes must be on the disk before the replay's mark moves past their record.
        if (!PutBackBytes(file, journal_, footer) || !file.Flush()) {
            FailReplay(files_, msg::kCannotAccess, x, x);  // the file closes on the way out
        }
        file.Close();
    }

    // A record whose entry lies behind a link, a file or a missing folder names nothing
    // of the project: a restore fails, a removal has nothing to do unless the way could
    // not be examined.
    void OutOfReach(RecordType type, const std::u16string& x, PathKind way) const {
        if (type == RecordType::FolderReplaced || type == RecordType::FileReplaced) {
            FailReplay(files_, msg::kNotProject, x + kBackupSuffix, x);
        }
        if (type == RecordType::BytesChanged) {
            FailReplay(files_, msg::kNotProject, x, x);
        }
        if (way == PathUnknown) {
            FailReplay(files_, msg::kCannotAccess, x, x);
        }
    }

    // Whether a type-1 or type-3 record was undone already: its backup is back in place.
    // Only the first record of a replay that goes on after an interruption may be, when
    // the interruption came after its undo and before the mark moved past it.
    bool WasUndone(RecordType type, const std::u16string& x) {
        const PathKind kind = type == RecordType::FolderReplaced ? PathFolder : PathFile;
        return (type == RecordType::FolderReplaced || type == RecordType::FileReplaced) &&
               files_.Kind(x + kBackupSuffix) == PathMissing && files_.Kind(x) == kind;
    }

    // Undoes one record; returns the folder whose entries it changed (a type-5 record
    // flushes its file itself).
    std::optional<std::u16string> Undo(const JournalRecord& record, const std::u16string& project,
                                       bool mayBeUndone) {
        const std::u16string x = JoinStoredName(project, record.name);
        const auto type = static_cast<RecordType>(record.type);
        const PathKind way = GetWayKind(files_, project, record.name);
        if (way != PathFolder) {
            OutOfReach(type, x, way);
            return std::nullopt;
        }
        if (!(mayBeUndone && WasUndone(type, x))) {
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
                    RestoreFileBytes(record.footer, x);
                    break;
            }
        }
        if (type == RecordType::BytesChanged) {
            return std::nullopt;
        }
        return storage::GetPathFolder(x, true);
    }

  private:
    // Removes the entry of `kind` at x, a folder with everything in it.
    bool Delete(const std::u16string& x, PathKind kind) {
        return kind == PathFolder ? files_.DeleteFolderTree(x) : files_.DeleteFile(x);
    }

    // The backup x.old, of the kind it was saved as, takes the place of x, which goes
    // first when it is of that kind; one of another kind keeps the backup out.
    void RestoreOld(const std::u16string& x, PathKind kind) {
        const std::u16string backup = x + kBackupSuffix;
        if (files_.Kind(backup) != kind) {
            FailReplay(files_, msg::kNotProject, backup, x);
        }
        const bool cleared = files_.Kind(x) != kind || Delete(x, kind);
        if (!cleared || !files_.MoveFile(backup, x)) {
            FailReplay(files_, msg::kCannotAccess, x, x);
        }
    }

    // Removes what was made at x, if it is of `kind`. An entry whose kind cannot be told
    // may be it: leaving it would report a removal that did not happen.
    void Remove(const std::u16string& x, PathKind kind) {
        const PathKind found = files_.Kind(x);
        if (found == PathUnknown || (found == kind && !Delete(x, kind))) {
            FailReplay(files_, msg::kCannotAccess, x, x);
        }
    }

    FileSystem& files_;
    CrcFile& journal_;
};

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

// Where a replay of the journal starts: at the end of its payload, or at the mark of an
// interrupted replay of the same journal.
struct ReplayStart {
    JournalIdentity identity;
    std::uint64_t end = 0;
    std::optional<ReplayMark> mark;  // the mark the replay goes on from
    bool mayBeUndone = false;        // the record at the mark may be undone already
};

// A mark of this journal whose end is not where one of its records ends is damaged: going
// on from there would read records that the journal's check never saw, and undo what
// their names say, inside the project or not.
ReplayStart FindReplayStart(FileSystem& files, File& journal, JournalReader& reader,
                            const std::u16string& project, std::uint64_t payloadEnd) {
    const std::optional<std::uint16_t> storedCRC = reader.StoredCRC(payloadEnd);
    if (!storedCRC) {
        FailJournal(msg::kCannotAccess, journal);
    }
    ReplayStart start;
    start.identity = JournalIdentity{storage::GetPathFileName(journal.GetPath()),
                                     payloadEnd + storage::kCRCTrailerSize, *storedCRC};
    const auto found = ReadReplayMark(files, project);
    if (const ReplayMarkProblem* problem = std::get_if<ReplayMarkProblem>(&found)) {
        FailAtMark(files, problem->message, project);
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
            FailAtMark(files, msg::kDamaged, project);
        }
        start.mark = *mark;
        start.mayBeUndone = mark->lastMayBeUndone;
    }
    return start;
}

}  // namespace

ReplayCount ReplayJournal(FileSystem& files, CrcFile& journal, const std::u16string& project,
                          const basics::ProgressShare& progress) {
    if (const std::optional<JournalDamage> damage = CheckJournal(journal)) {
        FailJournal(MessageFor(damage->fault), journal);
    }
    JournalReader reader(journal);
    const auto payloadEnd = reader.PayloadEnd();
    if (const JournalFault* fault = std::get_if<JournalFault>(&payloadEnd)) {
        FailJournal(MessageFor(*fault), journal);
    }
    const std::uint64_t start = std::get<std::uint64_t>(payloadEnd);
    ReplayCount count;
    if (start == 0) {
        progress.Complete();
        return count;  // no records: nothing to undo, nothing to mark
    }
    const ReplayStart replayStart = FindReplayStart(files, journal, reader, project, start);
    ReplayProgress mark(files);
    if (!mark.Begin(project, replayStart.identity, replayStart.end, replayStart.mark)) {
        FailAtMark(files, msg::kCannotAccess, project);
    }
    count.resumed = replayStart.mark.has_value();
    bool mayBeUndone = replayStart.mayBeUndone;
    std::uint64_t end = replayStart.end;
    RecordUndo undo(files, journal);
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
                FailReplay(files, msg::kDamaged, project, project);
            }
            undone = false;
            const std::optional<std::u16string> changed = undo.Undo(record, project, mayBeUndone);
            undone = true;
            mayBeUndone = false;
            ++count.records;
            // What the record changed must be on the disk before the mark moves past it.
            if (changed && !files.SyncFolder(*changed)) {
                FailReplay(files, msg::kCannotAccess, *changed, *changed);
            }
            if (!mark.Advance(record.start)) {
                FailAtMark(files, msg::kCannotAccess, project);
            }
            undone = false;
            end = record.start;
            // The share moves with the payload undone, newest record first.
            progress.Reach(start - end, start);
            // The mark holds the record's end: a stop here is where the next run goes on.
            progress.StopIfAsked();
        }
    } catch (...) {
        mark.Stop(!count.resumed && end == start && !undone, undone);
        throw;
    }
    progress.Complete();
    return count;
}

}  // namespace recovery
