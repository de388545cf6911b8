// A record table and its index as a version-4 project may hold them: any bytes, patched
// from a scratch backup into a new table as the conversion does, through a window of any
// block size from 64 bytes. The outcome is worked out beside it on the bytes in memory:
// the same table byte for byte, or the same error (number and line). A refused table has
// nothing of the refused record or after it written; the backup and the index are never
// written, and nothing outside the scratch folder changes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "basics/Failure.h"
#include "conversion/RecordTable.h"
#include "fuzz_inputs.h"
#include "fuzz_support.h"
#include "platform/files.h"
#include "storage/CrcFile.h"
#include "storage/File.h"
#include "storage/UtilFile.h"

namespace {

namespace fs = std::filesystem;

using fuzz::Bytes;
using fuzz::ByteSpan;
using fuzz::Require;

constexpr std::int64_t kIndexHeaderSize = 8;
constexpr std::int64_t kIndexEntrySize = 20;
constexpr std::int64_t kEndOffsetAt = 12;
constexpr std::int64_t kEmptyRecord = 2;
constexpr std::int64_t kSmallestRecord = 39;

const fuzz::ScratchArea& Area() {
    static const fuzz::ScratchArea area(
        "scratch", [](const fs::path&) {},
        [](const fs::path& outside) {
            WriteBytes(outside / "4.vhtb", "a table of another project");
            WriteBytes(outside / "4.vhix", std::string(28, '\0'));
        });
    return area;
}

std::int64_t LoadInt64(ByteSpan bytes, std::int64_t at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= std::uint64_t{bytes[static_cast<std::size_t>(at + i)]} << (8 * i);
    }
    return static_cast<std::int64_t>(value);
}

// What the patch must give: the new table, or the error's number and line with how far
// the table may have been written.
struct Expected {
    Bytes table;  // the whole table, or the bytes that may stand before the refused record
    int number = -1;
    int line = 0;
};

Expected Refused(Expected expected, std::int64_t at, int number, int line) {
    expected.table.resize(static_cast<std::size_t>(at));
    expected.number = number;
    expected.line = line;
    return expected;
}

Expected Patched(ByteSpan table, ByteSpan index) {
    Expected expected{Bytes(table.begin(), table.end())};
    const auto size = static_cast<std::int64_t>(table.size());
    const auto indexSize = static_cast<std::int64_t>(index.size());
    if (indexSize < kIndexHeaderSize || LoadInt64(index, 0) < 0) {
        return Refused(expected, 0, 251, 606);
    }
    std::int64_t begin = LoadInt64(index, 0);
    for (std::int64_t entry = 0; entry < (indexSize - kIndexHeaderSize) / kIndexEntrySize;
         ++entry) {
        const std::int64_t end =
            LoadInt64(index, kIndexHeaderSize + entry * kIndexEntrySize + kEndOffsetAt);
        if (end < begin || end > size) {
            return Refused(expected, std::min(begin, size), 250, 663);
        }
        if (end - begin != kEmptyRecord) {
            std::uint8_t* record = expected.table.data() + begin;
            if (end - begin < kSmallestRecord || record[37] != 0 ||
                (record[38] != 4 && record[38] != 5)) {
                return Refused(expected, begin, 250, 646);
            }
            record[38] = 5;
            const std::uint16_t crc =
                storage::ComputeCRC16(record + 2, static_cast<std::uint64_t>(end - begin - 2));
            record[0] = static_cast<std::uint8_t>(crc);
            record[1] = static_cast<std::uint8_t>(crc >> 8);
        }
        begin = end;
    }
    return expected;
}

std::u16string Ascii(std::string_view text) {
    return std::u16string(text.begin(), text.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool textsInstalled = (fuzz::InstallRunTexts(), true);
    (void)textsInstalled;
    const fuzz::ScratchArea& area = Area();
    const fuzz::RecordTableInput input = fuzz::DecodeRecordTableInput({data, size});
    const std::string backupBytes(input.table.begin(), input.table.end());
    const std::string indexBytes(input.index.begin(), input.index.end());
    const fs::path folder = area.Project();
    fuzz::WriteNewFile(folder / "4.vhod", input.table);
    fuzz::WriteNewFile(folder / "4.vhix", input.index);
    const std::u16string table = ToU16(folder / "4.vhtb");
    const std::u16string backup = ToU16(folder / "4.vhod");
    const std::u16string index = ToU16(folder / "4.vhix");
    Require(storage::GetPathKind(table) == storage::PathMissing || platform::DeleteFile(table),
            "the last input's table can be removed");

    // Opened as the conversion opens them.
    std::optional<basics::Failure> error;
    {
        storage::File source;
        storage::File target;
        Require(source.Open(backup, platform::kReadExclusive), "the backup opens");
        Require(
            target.Open(table, platform::kCreateExclusive) && platform::CopyFileMode(backup, table),
            "the new table is made");
        try {
            conversion::PatchRecordTable(table, source, target, index, input.blockSize);
        } catch (const basics::Failure& raised) {
            error = raised;
        }
    }

    const TreeSnapshot found = SnapshotTree(folder);
    Require(found.size() == 3, "the scratch folder holds the backup, the index and the table");
    Require(found.at("4.vhod").bytes == backupBytes, "the backup is never written");
    Require(found.at("4.vhix").bytes == indexBytes, "the index is never written");
    const Bytes written(found.at("4.vhtb").bytes.begin(), found.at("4.vhtb").bytes.end());

    const Expected expected = Patched(input.table, input.index);
    if (expected.number < 0) {
        Require(!error, "a sound table is patched");
        Require(written == expected.table,
                "the patched table is the backup with each record at version 5 and its CRC");
    } else {
        Require(error.has_value(), "a table that does not fit its index is refused");
        Require(static_cast<int>(error->Message()) == expected.number, "the refusal's message");
        const std::u16string where =
            Ascii("Error:VermutaDlg(" + std::to_string(expected.line) + ")");
        Require(error->Report().starts_with(where), "the refusal's line");
        Require(written.size() <= expected.table.size() &&
                    std::equal(written.begin(), written.end(), expected.table.begin()),
                "nothing of a refused record is written");
    }
    area.RequireOutsideUnchanged();
    return 0;
}
