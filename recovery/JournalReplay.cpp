// The journal replay: the records of an intact journal are undone from the newest to
// the oldest. The whole journal is checked first, so a journal whose records do not
// hold together changes nothing.
#include <optional>
#include <string>
#include <vector>

#include "platform/files.h"
#include "recovery/JournalCheck.h"
#include "recovery/ProjectEntry.h"
#include "recovery/SalvaneRun.h"
#include "storage/MessageNumbers.h"
#include "storage/ProjectLayout.h"
#include "storage/UtilFile.h"
#include "storage/XeException.h"

namespace recovery {

namespace msg = storage::msg;

using storage::CFileException;
using storage::CopyFileData;
using storage::DeleteFolderTree;
using storage::GetPathKind;
using storage::JoinStoredName;
using storage::kBackupSuffix;
using storage::kCRCTrailerSize;
using storage::PathFile;
using storage::PathFolder;
using storage::PathKind;
using storage::PathUnknown;
using storage::XeCRCFileTmpl32;
using storage::XeFile32;
using storage::XeFileBase;

using namespace journal_layout;

namespace {

enum RecordType : std::uint8_t {
    kFolderReplaced = 1,
    kFolderCreated = 2,
    kFileReplaced = 3,
    kFileCreated = 4,
    kBytesChangedType = kBytesChanged,
};

// Logs the message and the path, then ends the replay with the file error.
[[noreturn]] void Fail(SalvaneRun& run, unsigned message, const std::u16string& logged,
                       const std::u16string& fileName) {
    run.AppendLogMessage(message);
    run.AppendLogLine(logged);
    throw CFileException(CFileException::kEndOfFile, -1, fileName);
}

// A failure of the journal itself names the journal.
[[noreturn]] void FailJournal(SalvaneRun& run, unsigned message, XeFileBase& journal) {
    const std::u16string path = journal.GetPath();
    Fail(run, message, path, path);
}

// The check has walked these very records, so a positioning or a read that fails now
// is a fault of the device: the journal cannot be read.
std::uint64_t SeekJournal(SalvaneRun& run, XeFileBase& journal, std::int64_t offset,
                          std::uint32_t origin) {
    const std::uint64_t position = journal.Seek(offset, origin);
    if (position == XeFile32::kFailed) {
        FailJournal(run, msg::kCannotAccess, journal);
    }
    return position;
}

void ReadJournal(SalvaneRun& run, XeFileBase& journal, void* buffer, std::uint64_t count) {
    if (journal.Read(buffer, count) != count) {
        FailJournal(run, msg::kCannotAccess, journal);
    }
}

std::u16string ReadName(SalvaneRun& run, XeFileBase& journal, std::int16_t units) {
    std::u16string name(static_cast<std::size_t>(units), u'\0');
    std::vector<unsigned char> bytes(2 * name.size());
    ReadJournal(run, journal, bytes.data(), bytes.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        name[i] = static_cast<char16_t>(LittleEndian(&bytes[2 * i], 2));
    }
    return name;
}

// A record whose entry lies behind a link, a file or a missing folder names nothing of
// the project: the entry and its backup count as missing. A restore lacks what it
// restores from; a removal has nothing to do, unless the way could not be examined at
// all, when it cannot know that.
void UndoOutOfReach(SalvaneRun& run, std::uint8_t type, const std::u16string& x, PathKind way) {
    if (type == kFolderReplaced || type == kFileReplaced) {
        Fail(run, msg::kNotProject, x + kBackupSuffix, x);
    }
    if (type == kBytesChangedType) {
        Fail(run, msg::kNotProject, x, x);
    }
    if (way == PathUnknown) {
        Fail(run, msg::kCannotAccess, x, x);
    }
}

std::optional<std::uint64_t> ReadInt64(XeFileBase& journal) {
    unsigned char bytes[8] = {};
    if (journal.Read(bytes, sizeof bytes) != sizeof bytes) {
        return std::nullopt;
    }
    return LittleEndian(bytes, 8);
}

// Puts a type-5 record's earlier length and saved bytes back into the file. Every step
// is examined: saved bytes written at another place than their own would corrupt the
// file, so the work stops at the first step that does not do all of it.
bool PutBackBytes(XeFile32& file, XeFileBase& journal, std::uint64_t footer) {
    const std::optional<std::uint64_t> earlierLength = ReadInt64(journal);
    const std::uint64_t size = file.GetSize();
    if (!earlierLength || size == XeFile32::kFailed) {
        return false;
    }
    // A file that grew is cut back; one that shrank is not extended here.
    if (*earlierLength < size && !file.SetLength(*earlierLength)) {
        return false;
    }
    const std::optional<std::uint64_t> offset = ReadInt64(journal);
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
    if (distance < 0 || file.Seek(distance, 0) != static_cast<std::uint64_t>(distance)) {
        return false;
    }
    // The file's position shows what reached it, however the copy counts.
    return CopyFileData(file, journal, saved) == saved &&
           file.GetPosition() == static_cast<std::uint64_t>(distance) + saved;
}

}  // namespace

void SalvaneRun::ReplayJournal(XeCRCFileTmpl32& journal, const std::u16string& project) {
    if (const std::optional<JournalDamage> damage = CheckJournal(journal)) {
        const bool unreadable = damage->fault == JournalFault::Unreadable;
        FailJournal(*this, unreadable ? msg::kCannotAccess : msg::kDamaged, journal);
    }
    if (SeekJournal(*this, journal, -static_cast<std::int64_t>(kCRCTrailerSize), 2) == 0) {
        return;  // an empty payload holds no records
    }
    for (;;) {
        const std::uint64_t footer =
            SeekJournal(*this, journal, -static_cast<std::int64_t>(kLengthFieldSize), 1);
        unsigned char lengthField[kLengthFieldSize] = {};
        ReadJournal(*this, journal, lengthField, sizeof lengthField);
        // The check bounded the length by the record's footer.
        const std::uint64_t length = LittleEndian(lengthField, 8);
        const std::uint64_t start =
            SeekJournal(*this, journal, -static_cast<std::int64_t>(length + kLengthFieldSize), 1);

        unsigned char header[kHeaderSize] = {};
        ReadJournal(*this, journal, header, sizeof header);
        const std::uint8_t type = header[0];
        const auto units = static_cast<std::int16_t>(LittleEndian(&header[1], 2));
        const std::u16string name = ReadName(*this, journal, units);
        const std::u16string x = JoinStoredName(project, name);

        if (type < kFolderReplaced || type > kBytesChangedType) {
            Fail(*this, msg::kDamaged, project, project);
        }
        const PathKind way = GetWayKind(project, name);
        if (way != PathFolder) {
            UndoOutOfReach(*this, type, x, way);
        } else if (type == kFolderReplaced) {
            RestoreOldFolder(journal, x);
        } else if (type == kFolderCreated) {
            RemoveFolder(journal, x);
        } else if (type == kFileReplaced) {
            RestoreOldFile(journal, x);
        } else if (type == kFileCreated) {
            RemoveFile(journal, x);
        } else {
            RestoreFileBytes(journal, footer, x);
        }

        if (SeekJournal(*this, journal, static_cast<std::int64_t>(start), 0) == 0) {
            return;  // the oldest record has been undone
        }
    }
}

void SalvaneRun::RestoreOldFolder(XeCRCFileTmpl32& /*journal*/, const std::u16string& x) {
    const std::u16string backup = x + kBackupSuffix;
    if (GetPathKind(backup) != PathFolder) {
        Fail(*this, msg::kNotProject, backup, x);
    }
    const bool cleared = GetPathKind(x) != PathFolder || DeleteFolderTree(x);
    if (!cleared || !platform::MoveFile(backup, x)) {
        Fail(*this, msg::kCannotAccess, x, x);
    }
}

// An entry whose kind cannot be told may be the folder: leaving it would report a
// removal that did not happen.
void SalvaneRun::RemoveFolder(XeCRCFileTmpl32& /*journal*/, const std::u16string& x) {
    const PathKind kind = GetPathKind(x);
    if (kind == PathUnknown || (kind == PathFolder && !DeleteFolderTree(x))) {
        Fail(*this, msg::kCannotAccess, x, x);
    }
}

void SalvaneRun::RestoreOldFile(XeCRCFileTmpl32& /*journal*/, const std::u16string& x) {
    const std::u16string backup = x + kBackupSuffix;
    if (GetPathKind(backup) != PathFile) {
        Fail(*this, msg::kNotProject, backup, x);
    }
    const bool cleared = GetPathKind(x) != PathFile || platform::DeleteFile(x);
    if (!cleared || !platform::MoveFile(backup, x)) {
        Fail(*this, msg::kCannotAccess, x, x);
    }
}

// As for a folder, an entry whose kind cannot be told is not taken for absent.
void SalvaneRun::RemoveFile(XeCRCFileTmpl32& /*journal*/, const std::u16string& x) {
    const PathKind kind = GetPathKind(x);
    if (kind == PathUnknown || (kind == PathFile && !platform::DeleteFile(x))) {
        Fail(*this, msg::kCannotAccess, x, x);
    }
}

void SalvaneRun::RestoreFileBytes(XeCRCFileTmpl32& journal, std::uint64_t footer,
                                  const std::u16string& x) {
    if (GetPathKind(x) != PathFile) {
        Fail(*this, msg::kNotProject, x, x);
    }
    // A link is of kind 1 but is never opened: the open does not follow it.
    XeFile32 file;
    if (!file.Open(x, platform::kUpdateExclusive)) {
        Fail(*this, msg::kCannotAccess, x, x);
    }
    if (!PutBackBytes(file, journal, footer)) {
        Fail(*this, msg::kCannotAccess, x, x);  // the file closes on the way out
    }
    file.Close();
}

}  // namespace recovery
