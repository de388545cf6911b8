/*
 * Writes and reads the record of a conversion. It is a payload followed by a little-endian CRC-16
 * of that payload and the CRC file marker. The payload holds the magic, the table and index counts
 * as 32-bit values, then each path relative to the project as a 16-bit unit count and its units,
 * all little-endian. The record is created only under the patching name and flushed along with the
 * owner folder. On reading, the stage comes from whichever of the two names exists, and the paths
 * get the project prefixed back.
 */
#include "conversion/ConversionRecord.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "basics/MessageNumbers.h"
#include "platform/files.h"
#include "storage/ByteOrder.h"
#include "storage/CrcFile.h"
#include "storage/OwnerLock.h"

namespace conversion {

namespace msg = basics::msg;

using storage::AppendLittleEndian;
using storage::LoadLittleEndian;
using storage::NameList;

namespace {

// Every payload begins with these bytes; ParsePayload rejects any file that does not.
constexpr std::uint8_t kMagic[4] = {'Q', 'V', 'C', 'R'};

using Bytes = std::vector<std::uint8_t>;

// Each path as its length in UTF-16 units and the units, relative to P.
void AppendPaths(Bytes& bytes, const std::u16string& project, const NameList& paths) {
    for (const std::u16string& path : paths) {
        // Every path must begin with the project path, which is stripped off here. For example, a
        // 10-unit project and a 25-unit path write a count of 15 and then 15 units.
        const std::u16string_view relative = std::u16string_view(path).substr(project.size());
        AppendLittleEndian(bytes, static_cast<std::uint16_t>(relative.size()));
        for (const char16_t unit : relative) {
            AppendLittleEndian(bytes, static_cast<std::uint16_t>(unit));
        }
    }
}

Bytes Payload(const std::u16string& project, const StoreFiles& files) {
    // Size example: 2 tables and 1 index take 12 bytes of header, then 2 bytes per path plus 2
    // bytes per unit.
    Bytes bytes(std::begin(kMagic), std::end(kMagic));
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(files.tables.size()));
    AppendLittleEndian(bytes, static_cast<std::uint32_t>(files.indexes.size()));
    AppendPaths(bytes, project, files.tables);
    AppendPaths(bytes, project, files.indexes);
    return bytes;
}

// Reads a payload back; nothing when it does not hold together.
class PayloadReader {
  public:
    explicit PayloadReader(const Bytes& bytes) : bytes_(bytes) {}

    template <typename T>
    std::optional<T> Next() {
        // Next returns nothing when fewer than sizeof(T) bytes are left, and the position stays
        // put. For example, 3 bytes left for a uint32 gives nothing. The subtraction cannot wrap
        // because Skip runs only once the magic is known to be there.
        if (bytes_.size() - at_ < sizeof(T)) {
            return std::nullopt;
        }
        const T value = LoadLittleEndian<T>(bytes_.data() + at_);
        at_ += sizeof(T);
        return value;
    }

    // The project prefix is put back on each path. A short read returns false, and any paths
    // already appended are discarded along with the whole parse.
    bool Paths(const std::u16string& project, std::uint32_t count, NameList& paths) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::optional<std::uint16_t> units = Next<std::uint16_t>();
            if (!units) {
                return false;
            }
            std::u16string path = project;
            for (std::uint16_t u = 0; u < *units; ++u) {
                const std::optional<std::uint16_t> unit = Next<std::uint16_t>();
                if (!unit) {
                    return false;
                }
                path.push_back(static_cast<char16_t>(*unit));
            }
            paths.push_back(std::move(path));
        }
        return true;
    }

    void Skip(std::size_t count) { at_ += count; }
    // Bytes left over after the last path make the payload invalid, just as a short read does.
    bool AtEnd() const { return at_ == bytes_.size(); }

  private:
    // Only a reference is kept, so the reader must not outlive the bytes it reads.
    const Bytes& bytes_;
    std::size_t at_ = 0;
};

std::optional<StoreFiles> ParsePayload(const std::u16string& project, const Bytes& bytes) {
    if (bytes.size() < sizeof kMagic ||
        !std::equal(std::begin(kMagic), std::end(kMagic), bytes.begin())) {
        return std::nullopt;
    }
    PayloadReader reader(bytes);
    reader.Skip(sizeof kMagic);
    const std::optional<std::uint32_t> tables = reader.Next<std::uint32_t>();
    const std::optional<std::uint32_t> indexes = reader.Next<std::uint32_t>();
    StoreFiles files;
    if (!tables || !indexes || !reader.Paths(project, *tables, files.tables) ||
        !reader.Paths(project, *indexes, files.indexes) || !reader.AtEnd()) {
        return std::nullopt;
    }
    return files;
}

// The payload of an intact framed file; nothing when it cannot be read.
std::optional<Bytes> ReadFramedPayload(storage::CrcFile& file) {
    const std::uint64_t size = file.GetSize();
    // A file shorter than the trailer has no payload. Otherwise the payload is everything before
    // the trailer.
    if (size == storage::File::kFailed || size < storage::kCRCTrailerSize) {
        return std::nullopt;
    }
    Bytes payload(size - storage::kCRCTrailerSize);
    // Reading starts from the top, wherever the CRC verification left the position.
    if (!storage::SeekTo(file, 0) || !storage::ReadExactly(file, payload.data(), payload.size())) {
        return std::nullopt;
    }
    return payload;
}

}  // namespace

// Only the Patching stage gives the patching name; every other stage gives the renaming one.
std::u16string ConversionRecordPath(const std::u16string& project, ConversionStage stage) {
    const std::u16string_view name =
        stage == ConversionStage::Patching ? u"Vermuta.patching" : u"Vermuta.renaming";
    return storage::JoinPath(storage::OwnerFolderOf(project), name);
}

bool WriteConversionRecord(storage::FileSystem& fileSystem, const std::u16string& project,
                           const StoreFiles& files) {
    Bytes bytes = Payload(project, files);
    // The CRC covers only the payload. The CRC and the marker follow it in that order, which makes
    // up the frame that VerifyCRCFile checks.
    const std::uint16_t crc = storage::ComputeCRC16(bytes.data(), bytes.size());
    AppendLittleEndian(bytes, crc);
    bytes.insert(bytes.end(), storage::kCRCFileMarker,
                 storage::kCRCFileMarker + storage::kCRCMarkerSize);
    storage::File file(fileSystem);
    const std::u16string path = ConversionRecordPath(project, ConversionStage::Patching);
    // An exclusive create fails if a record is already there. A failure after the create can leave
    // a partial file, which the caller's undo removes.
    if (!file.Open(path, platform::kCreateExclusive) || !file.Write(bytes.data(), bytes.size()) ||
        !file.Flush()) {
        return false;
    }
    file.Close();
    // The file is closed before its folder is flushed, and the result is the result of that folder
    // flush.
    return fileSystem.SyncFolder(storage::OwnerFolderOf(project));
}

std::variant<std::monostate, ConversionRecord, RecordProblem> ReadConversionRecord(
    storage::FileSystem& fileSystem, const std::u16string& project) {
    const std::u16string patching = ConversionRecordPath(project, ConversionStage::Patching);
    const std::u16string renaming = ConversionRecordPath(project, ConversionStage::Renaming);
    // Neither name means no interrupted run. Exactly one name gives the stage. Both names are an
    // error.
    const storage::PathKind patchingKind = fileSystem.Kind(patching);
    const storage::PathKind renamingKind = fileSystem.Kind(renaming);
    if (patchingKind == storage::PathMissing && renamingKind == storage::PathMissing) {
        return std::monostate{};
    }
    if (patchingKind != storage::PathMissing && renamingKind != storage::PathMissing) {
        return RecordProblem{msg::kDamaged, renaming};  // one run leaves one of them
    }
    ConversionRecord record;
    record.stage = patchingKind != storage::PathMissing ? ConversionStage::Patching
                                                        : ConversionStage::Renaming;
    const std::u16string& path = record.stage == ConversionStage::Patching ? patching : renaming;
    storage::CrcFile file(fileSystem);
    if (!file.Open(path, platform::kReadExclusive)) {
        return RecordProblem{msg::kCannotAccess, path};
    }
    const int verdict = storage::VerifyCRCFile(file);
    // An unreadable file is an access problem, whatever its stage.
    if (verdict == storage::CRCFileUnreadable) {
        return RecordProblem{msg::kCannotAccess, path};
    }
    if (verdict != storage::CRCFileIntact) {
        // Only the first write of a run can be cut short: the run changes nothing before
        // its record is whole and flushed, and renames it whole.
        if (record.stage == ConversionStage::Patching) {
            // Here the stage is Patching and the file list is empty, so the undo has nothing to
            // move and only removes the record.
            return record;
        }
        // A renaming record is written whole before it is renamed, so a damaged one cannot be
        // trusted for an undo.
        return RecordProblem{msg::kDamaged, path};
    }
    const std::optional<Bytes> payload = ReadFramedPayload(file);
    if (!payload) {
        return RecordProblem{msg::kCannotAccess, path};
    }
    std::optional<StoreFiles> files = ParsePayload(project, *payload);
    if (!files) {
        return RecordProblem{msg::kDamaged, path};
    }
    record.files = std::move(*files);
    return record;
}

}  // namespace conversion
