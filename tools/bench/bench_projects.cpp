// The big projects of scripts/bench.sh, and the CRC-16's throughput.
//
//   bench-projects conversion FOLDER [TABLES]
//                                      a version-4 project: 5000 records in each of TABLES
//                                      record tables (200 by default: 10^6 records)
//   bench-projects recovery FOLDER     a version-5 project: 10^5 entries in 100 folders, 10^4
//                                      of them *.old backups, no journal
//   bench-projects replay FOLDER       a version-5 project whose journals restore 1 GiB
//   bench-projects crc                 ComputeCRC16 against a byte-wise table and memcpy
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "storage/CrcFile.h"
#include "tools/fixtures/JournalBuilder.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

namespace fs = std::filesystem;

using fixtures::Bytes;
using fixtures::MakeBytes;
using fixtures::WriteFile;

// The default of 200 tables with 5000 records each gives the usage text's 10^6 records.
constexpr std::size_t kTables = 200;
// Tables are spread round-robin over this many notes folders.
constexpr std::size_t kTableFolders = 10;
constexpr std::size_t kRecordsPerTable = 5000;
constexpr std::size_t kEntryFolders = 100;
constexpr std::size_t kEntriesPerFolder = 1000;
// The first 100 names in each folder get the .old suffix: 100 folders times 100 gives the 10^4
// backups.
constexpr std::size_t kBackupsPerFolder = 100;
constexpr std::size_t kReplayedFiles = 8;
// Eight files of 128 MiB each make the 1 GiB that the journals restore.
constexpr std::size_t kReplayedFileSize = std::size_t{128} << 20;
// Each journal record saves one MiB, so each file takes 128 records.
constexpr std::size_t kSavedBytesPerRecord = std::size_t{1} << 20;

// Lengths 39 to 600, and one record in fifty empty.
std::vector<std::size_t> RecordLengths(std::uint32_t seed) {
    const Bytes noise = MakeBytes(kRecordsPerTable * 2, seed);
    std::vector<std::size_t> lengths;
    for (std::size_t i = 0; i < kRecordsPerTable; ++i) {
        // Two noise bytes make a 16-bit draw, with the low byte first.
        const std::size_t draw = noise[2 * i] | (std::size_t{noise[2 * i + 1]} << 8);
        // Index 7 of every 50 gets length 2, the "empty" record; all others get 39 plus the draw
        // mod 562, which is 39 to 600. For example, a draw of 600 gives 39 + 38 = 77.
        lengths.push_back(i % 50 == 7 ? 2 : 39 + draw % 562);
    }
    return lengths;
}

void MakeConversionProject(const fs::path& folder, std::size_t tables) {
    fs::create_directories(folder / ".own");
    WriteFile(folder / "0.vhtb", MakeBytes(300, 1));
    WriteFile(folder / "0.vhix", fixtures::MakeIndex(0, {150, 300}));
    for (std::size_t t = 0; t < tables; ++t) {
        const auto seed = static_cast<std::uint32_t>(1000 + t);
        const fixtures::TableImage image =
            fixtures::MakeRecordTable(RecordLengths(seed), 16, 4, seed);
        const fs::path stem =
            folder / ("notes" + std::to_string(t % kTableFolders)) / (std::to_string(t) + "4");
        WriteFile(stem.string() + ".vhtb", image.table);
        WriteFile(stem.string() + ".vhix", image.index);
    }
}

void MakeRecoveryProject(const fs::path& folder) {
    fs::create_directories(folder / ".own");
    fs::create_directories(folder / ".rcv");
    WriteFile(folder / "0.vhpt", MakeBytes(300, 1));
    const Bytes content = MakeBytes(64, 2);
    for (std::size_t f = 0; f < kEntryFolders; ++f) {
        const fs::path sub = folder / ("folder" + std::to_string(f));
        for (std::size_t e = 0; e < kEntriesPerFolder; ++e) {
            const bool backup = e < kBackupsPerFolder;
            // Each folder gets note0.vhpt.old through note99.vhpt.old and note100.vhpt through
            // note999.vhpt, all with the same 64 bytes.
            WriteFile(sub / ("note" + std::to_string(e) + (backup ? ".vhpt.old" : ".vhpt")),
                      content);
        }
    }
}

// Each file grew by a MiB and had every MiB of it changed; its journal saves them all.
void MakeReplayProject(const fs::path& folder) {
    fs::create_directories(folder / ".own");
    WriteFile(folder / "0.vhpt", MakeBytes(300, 1));
    for (std::size_t f = 0; f < kReplayedFiles; ++f) {
        const std::string name = "data" + std::to_string(f) + ".vhpt";
        // The file is written one MiB longer than the size that its journal records carry.
        WriteFile(folder / "store" / name, MakeBytes(kReplayedFileSize + kSavedBytesPerRecord,
                                                     static_cast<std::uint32_t>(f)));
        fixtures::JournalBuilder journal;
        const Bytes saved = MakeBytes(kSavedBytesPerRecord, static_cast<std::uint32_t>(100 + f));
        for (std::size_t at = 0; at < kReplayedFileSize; at += kSavedBytesPerRecord) {
            // Every record carries the same saved MiB, at offsets 0, 1 MiB and so on up to 127
            // MiB.
            journal.BytesChanged(u"\\store\\" + fs::path(name).u16string(),
                                 static_cast<std::int64_t>(kReplayedFileSize), at, saved);
        }
        journal.WriteTo(folder / ".rcv" / (std::to_string(f) + ".m"));
    }
}

// Reference CRC: polynomial 0x1021, start value 0xFFFF, most significant bit first, no final xor,
// one table lookup per byte.
std::uint16_t ByteWiseCRC16(const std::uint8_t* bytes, std::size_t count) {
    static const auto table = [] {
        std::vector<std::uint16_t> entries(256);
        for (unsigned i = 0; i < 256; ++i) {
            // Entry i is the register after byte i, placed in the high half, goes through eight
            // shift-and-xor steps.
            auto crc = static_cast<std::uint16_t>(i << 8);
            for (int bit = 0; bit < 8; ++bit) {
                crc = static_cast<std::uint16_t>((crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1);
            }
            entries[i] = crc;
        }
        return entries;
    }();
    std::uint16_t crc = 0xFFFF;
    for (std::size_t i = 0; i < count; ++i) {
        // The register's top byte xored with the next input byte picks the entry.
        crc = static_cast<std::uint16_t>((crc << 8) ^ table[(crc >> 8) ^ bytes[i]]);
    }
    return crc;
}

// The best of several passes over the buffer, in MB/s.
template <typename Pass>
double Throughput(const Bytes& buffer, Pass pass) {
    double best = 0;
    // The fastest of seven rounds is kept, so a slow first pass over a cold cache does not count.
    for (int round = 0; round < 7; ++round) {
        const auto begin = std::chrono::steady_clock::now();
        pass();
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        // An MB is 10^6 bytes here: 64 MiB is 67,108,864 bytes, and doing it in 0.05 s reports
        // about 1342 MB/s.
        best = std::max(best, static_cast<double>(buffer.size()) / 1e6 / took.count());
    }
    return best;
}

int MeasureCRC() {
    const Bytes buffer = MakeBytes(std::size_t{64} << 20, 7);
    Bytes target(buffer.size());
    // Results go to a volatile so that the compiler cannot drop the passes as unused.
    volatile std::uint16_t sink = 0;
    const double sliced =
        Throughput(buffer, [&] { sink = storage::ComputeCRC16(buffer.data(), buffer.size()); });
    const double byteWise =
        Throughput(buffer, [&] { sink = ByteWiseCRC16(buffer.data(), buffer.size()); });
    const double copy = Throughput(buffer, [&] {
        std::memcpy(target.data(), buffer.data(), buffer.size());
        // Reading one copied byte back gives the copy a result that is used.
        sink = target[buffer.size() / 2];
    });
    // The check runs after the timing, on the same buffer; a mismatch returns 1 without printing
    // any speeds.
    if (storage::ComputeCRC16(buffer.data(), buffer.size()) !=
        ByteWiseCRC16(buffer.data(), buffer.size())) {
        std::fprintf(stderr, "the two CRCs disagree\n");
        return 1;
    }
    std::printf(
        "ComputeCRC16: %.0f MB/s, %.1f times a byte-wise table (%.0f MB/s); memcpy %.0f MB/s\n",
        sliced, sliced / byteWise, byteWise, copy);
    return 0;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: bench-projects conversion FOLDER [TABLES] | recovery FOLDER | "
                 "replay FOLDER | crc\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // crc takes no folder, so it is matched before the argument count is checked.
    if (argc == 2 && std::string_view(argv[1]) == "crc") {
        return MeasureCRC();
    }
    if (argc < 3) {
        return Usage();
    }
    const std::string_view kind = argv[1];
    std::size_t tables = kTables;
    if (argc == 4 && kind == "conversion") {
        const std::string count = argv[3];
        // Only digits, at most six of them, and not zero: up to 999999 tables, so stoul can
        // neither throw nor overflow.
        if (count.empty() || count.find_first_not_of("0123456789") != std::string::npos ||
            count.size() > 6 || std::stoul(count) == 0) {
            return Usage();
        }
        tables = std::stoul(count);
    } else if (argc != 3) {
        return Usage();
    }
    const fs::path folder = argv[2];
    // Any existing path is refused, even an empty folder, so the generated files never mix with
    // earlier ones.
    if (fs::exists(folder)) {
        std::fprintf(stderr, "%s is there already\n", argv[2]);
        return 2;
    }
    if (kind == "conversion") {
        MakeConversionProject(folder, tables);
    } else if (kind == "recovery") {
        MakeRecoveryProject(folder);
    } else if (kind == "replay") {
        MakeReplayProject(folder);
    } else {
        // An unknown kind with a fresh folder ends here having created nothing.
        return Usage();
    }
    return 0;
}
