/*
 * Keeps the journal replay's progress mark on disk: a header naming the journal by size, stored
 * CRC and name, then two slots that take turns holding where the replay stands. Begin either
 * writes a new mark under a temporary name, flushes it and renames it into place, or reopens the
 * one a resumed replay found. Advance and Stop then rewrite one slot at a time. ReadReplayMark
 * takes the whole header and the whole slot with the higher sequence, so a slot torn by an
 * interruption falls back to the one before it.
 */
#include "recovery/ReplayProgress.h"

#include <algorithm>
#include <vector>

#include "basics/MessageNumbers.h"
#include "platform/files.h"
#include "storage/ByteOrder.h"
#include "storage/CrcFile.h"
#include "storage/ProjectLayout.h"
#include "storage/SmallFile.h"
#include "storage/UtilFile.h"

namespace recovery {

namespace msg = basics::msg;

using storage::AppendLittleEndian;
using storage::ComputeCRC16;
using storage::LoadLittleEndian;

namespace {

// The header, written once: magic, journal size, stored CRC, name length, the name's
// units, a CRC-16 of all that. Then two slots of 16 bytes: sequence, end, whether the
// last record may be undone, a spare byte, a CRC-16 of the slot's first 14 bytes.
constexpr std::uint8_t kMagic[4] = {'Q', 'S', 'R', 'M'};
constexpr std::size_t kHeaderFixedSize = 4 + 8 + 2 + 2;
constexpr std::size_t kSlotSize = 16;
// The largest mark a name of 0xFFFF units can give: 16 + 131070 + 2 + 32 = 131120 bytes.
// ReadReplayMark reads no more than this.
constexpr std::uint32_t kMaxMarkSize = kHeaderFixedSize + 2 * 0xFFFF + 2 + 2 * kSlotSize;

using Bytes = std::vector<std::uint8_t>;

void AppendCRC(Bytes& bytes, std::size_t from) {
    AppendLittleEndian(bytes, ComputeCRC16(bytes.data() + from, bytes.size() - from));
}

Bytes EncodeHeader(const JournalIdentity& journal) {
    Bytes bytes(std::begin(kMagic), std::end(kMagic));
    AppendLittleEndian(bytes, journal.size);
    AppendLittleEndian(bytes, journal.storedCRC);
    AppendLittleEndian(bytes, static_cast<std::uint16_t>(journal.name.size()));
    for (const char16_t unit : journal.name) {
        AppendLittleEndian(bytes, static_cast<std::uint16_t>(unit));
    }
    AppendCRC(bytes, 0);
    return bytes;
}

Bytes EncodeSlot(const ReplayMark& mark) {
    Bytes bytes;
    AppendLittleEndian(bytes, mark.sequence);
    AppendLittleEndian(bytes, mark.end);
    AppendLittleEndian(bytes, static_cast<std::uint8_t>(mark.lastMayBeUndone ? 1 : 0));
    AppendLittleEndian(bytes, std::uint8_t{0});
    AppendCRC(bytes, 0);
    return bytes;
}

bool CRCHolds(const std::uint8_t* bytes, std::size_t size) {
    return LoadLittleEndian<std::uint16_t>(bytes + size) == ComputeCRC16(bytes, size);
}

// The mark in `text`: its header, and the later of its two slots that is whole.
std::optional<ReplayMark> Decode(const std::string& text) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    // The fixed header and its CRC must be present before the name length at offset 14 can be
    // read.
    if (text.size() < kHeaderFixedSize + 2 ||
        !std::equal(std::begin(kMagic), std::end(kMagic), bytes)) {
        return std::nullopt;
    }
    const std::size_t units = LoadLittleEndian<std::uint16_t>(bytes + 14);
    const std::size_t headerSize = kHeaderFixedSize + 2 * units;
    // The size must match what the name length implies exactly, and the header CRC must hold;
    // otherwise the mark counts as damaged. For example, 5 units give 16 + 10 + 2 + 32 = 60 bytes.
    if (text.size() != headerSize + 2 + 2 * kSlotSize || !CRCHolds(bytes, headerSize)) {
        return std::nullopt;
    }
    ReplayMark mark;
    mark.journal.size = LoadLittleEndian<std::uint64_t>(bytes + 4);
    mark.journal.storedCRC = LoadLittleEndian<std::uint16_t>(bytes + 12);
    for (std::size_t i = 0; i < units; ++i) {
        mark.journal.name.push_back(static_cast<char16_t>(
            LoadLittleEndian<std::uint16_t>(bytes + kHeaderFixedSize + 2 * i)));
    }
    bool found = false;
    for (std::size_t slot = 0; slot < 2; ++slot) {
        const std::uint8_t* at = bytes + headerSize + 2 + slot * kSlotSize;
        const auto sequence = LoadLittleEndian<std::uint32_t>(at);
        // A slot whose CRC fails is skipped. Of two whole slots, the one with the lower sequence
        // loses, and on equal sequences the second slot wins.
        if (!CRCHolds(at, kSlotSize - 2) || (found && sequence < mark.sequence)) {
            continue;
        }
        found = true;
        mark.sequence = sequence;
        mark.end = LoadLittleEndian<std::uint64_t>(at + 4);
        mark.lastMayBeUndone = at[12] != 0;
    }
    return found ? std::optional<ReplayMark>(mark) : std::nullopt;
}

std::u16string JournalFolderOf(const std::u16string& project) {
    return storage::JoinPath(project, storage::kJournalFolder);
}

// Where a new mark is written before it takes its name.
std::u16string NewMarkPath(const std::u16string& project) {
    return ReplayMarkPath(project) + u".new";
}

}  // namespace

std::u16string ReplayMarkPath(const std::u16string& project) {
    return storage::JoinPath(JournalFolderOf(project), u"Salvane.replay");
}

std::variant<std::monostate, ReplayMark, ReplayMarkProblem> ReadReplayMark(
    storage::FileSystem& files, const std::u16string& project) {
    const std::u16string path = ReplayMarkPath(project);
    // A missing mark is not a problem: it means no replay is under way. Any kind other than a file
    // cannot be read as a mark.
    switch (files.Kind(path)) {
        case storage::PathMissing:
            return std::monostate{};
        case storage::PathFile:
            break;
        default:
            return ReplayMarkProblem{msg::kCannotAccess};
    }
    const std::optional<std::string> text =
        storage::ReadSmallFile(path, kMaxMarkSize, nullptr, files);
    if (!text) {
        return ReplayMarkProblem{msg::kCannotAccess};
    }
    std::optional<ReplayMark> mark = Decode(*text);
    if (!mark) {
        return ReplayMarkProblem{msg::kDamaged};
    }
    return std::move(*mark);
}

bool ReplayProgress::Begin(const std::u16string& project, const JournalIdentity& journal,
                           std::uint64_t end, const std::optional<ReplayMark>& resumed) {
    project_ = project;
    const std::u16string path = ReplayMarkPath(project);
    // The slots start after the header and its CRC, at 16 + 2 × units + 2 bytes in, the same
    // offset Decode uses.
    slotsAt_ = EncodeHeader(journal).size();
    if (resumed) {
        mark_ = *resumed;
        // A resumed mark is reused as it is. Its sequence carries on, so the next WriteSlot goes
        // to the other slot.
        return file_.Open(path, platform::kUpdateExclusive);
    }
    // A mark of another journal goes first, so that a failure below leaves no mark at all.
    if (!RemoveReplayMark(files_, project)) {
        return false;
    }
    // A fresh mark starts at sequence 1, so SlotAt puts it in the second slot, and the first write
    // after it goes to the first slot.
    mark_ = ReplayMark{journal, end, true, 1};
    Bytes bytes = EncodeHeader(journal);
    bytes.resize(slotsAt_ + 2 * kSlotSize, 0);  // the other slot stays not whole
    const Bytes slot = EncodeSlot(mark_);
    std::copy(slot.begin(), slot.end(), bytes.begin() + static_cast<std::ptrdiff_t>(SlotAt()));
    // Written whole under another name first: a mark under its own name is always whole.
    const std::u16string fresh = NewMarkPath(project);
    storage::File file(files_);
    if (!file.Open(fresh, platform::kCreateExclusive)) {
        return false;
    }
    const bool written = file.Write(bytes.data(), bytes.size()) && file.Flush();
    file.Close();
    // The new file is deleted and Begin fails unless the write, the rename and the folder flush
    // all succeed, since until then the mark may not be on disk under its own name.
    if (!written || !files_.MoveFile(fresh, path) || !files_.SyncFolder(JournalFolderOf(project))) {
        storage::TidyAfterFailure(files_, [&] { files_.DeleteFile(fresh); });
        return false;
    }
    return file_.Open(path, platform::kUpdateExclusive);
}

bool ReplayProgress::Advance(std::uint64_t end) {
    mark_.end = end;
    mark_.lastMayBeUndone = true;
    return WriteSlot();
}

// If any record was undone, the slot records whether the last one was. If none was, the mark is
// closed and removed, leaving no trace of this replay.
void ReplayProgress::Stop(bool nothingUndone, bool lastUndone) {
    if (!file_.IsOpen()) {
        return;
    }
    if (!nothingUndone) {
        mark_.lastMayBeUndone = lastUndone;
        WriteSlot();
        return;
    }
    file_.Close();
    RemoveReplayMark(files_, project_);
}

std::uint64_t ReplayProgress::SlotAt() const {
    return slotsAt_ + (mark_.sequence % 2) * kSlotSize;
}

// The sequence rises before encoding, so each write lands in the slot not holding the previous
// sequence, and that whole slot survives a torn write.
bool ReplayProgress::WriteSlot() {
    ++mark_.sequence;
    const Bytes slot = EncodeSlot(mark_);
    return storage::SeekTo(file_, SlotAt()) && file_.Write(slot.data(), slot.size()) &&
           file_.Flush();
}

bool RemoveReplayMark(storage::FileSystem& files, const std::u16string& project, bool* removed) {
    bool any = false;
    for (const std::u16string& path : {ReplayMarkPath(project), NewMarkPath(project)}) {
        if (files.Kind(path) == storage::PathMissing) {
            continue;
        }
        if (!files.DeleteFile(path)) {
            return false;
        }
        any = true;
    }
    if (removed != nullptr) {
        *removed = any;
    }
    // The journal folder is flushed only when something was deleted, so the deletions are on disk
    // before success is returned. With nothing to delete, it succeeds at once.
    return !any || files.SyncFolder(JournalFolderOf(project));
}

}  // namespace recovery
