// fuzz_seeds FOLDER: writes the seeds of the targets on files into FOLDER/<target>/, made
// by the fixture builders and laid out as each target splits its input (fuzz_inputs.h).
// The output depends on nothing but this program: run it again after a change of a
// target's input and commit what changed.
#include <filesystem>
#include <iostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

#include "fuzz_inputs.h"
#include "tools/fixtures/JournalBuilder.h"
#include "tools/fixtures/StoreBuilder.h"

namespace {

namespace fs = std::filesystem;

using fixtures::Bytes;
using fixtures::JournalBuilder;
using fixtures::JournalFraming;
using fixtures::RawRecord;

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// The index of a name in the records form's table.
std::uint8_t NameAt(std::u16string_view name) {
    for (std::size_t i = 0; i < fuzz::kJournalNameCount; ++i) {
        if (name == fuzz::kJournalNames[i]) {
            return static_cast<std::uint8_t>(i);
        }
    }
    throw std::runtime_error("a seed names a record outside the records form's table");
}

fuzz::JournalRecordChoice Choice(std::uint8_t type, std::u16string_view name) {
    fuzz::JournalRecordChoice record;
    record.type = type;
    record.name = NameAt(name);
    return record;
}

// Records of every type on the entries of the target's scratch project, some of them
// reached through its links to the folder beside it, in each of the input's forms.
void WriteJournalSeeds(const fs::path& folder) {
    using fuzz::JournalForm;
    auto seed = [&](const char* name, JournalForm form, const Bytes& bytes) {
        fixtures::WriteFile(folder / name, fuzz::EncodeJournalInput(form, bytes));
    };
    JournalBuilder everyType;
    everyType.FolderCreated(u"\\d")
        .FileCreated(u"\\sub\\new.txt")
        .BytesChanged(u"\\b.bin", 150, 10, Text("saved bytes"))
        .FolderReplaced(u"\\sub")
        .FileReplaced(u"\\a.txt");
    seed("every-type", JournalForm::Payload, everyType.Payload());
    seed("every-type-file", JournalForm::File, everyType.File());
    seed("wrong-crc", JournalForm::File, everyType.File(JournalFraming::WrongCRC));
    seed("unframed", JournalForm::File, everyType.File(JournalFraming::None));
    seed("empty", JournalForm::Payload, {});

    JournalBuilder outside;
    outside.FileCreated(u"\\a.txt").FileCreated(u"\\..\\outside\\a.txt");
    seed("name-outside", JournalForm::Payload, outside.Payload());

    JournalBuilder broken;
    RawRecord record;
    record.type = 4;
    record.name = u"\\a.txt";
    record.recordLength = 99;
    broken.FileCreated(u"\\b.bin").Raw(record);
    seed("broken-chain", JournalForm::Payload, broken.Payload());

    // The mark of a replay interrupted after the newest two records were undone.
    JournalBuilder older;
    older.FolderCreated(u"\\d")
        .FileCreated(u"\\sub\\new.txt")
        .BytesChanged(u"\\b.bin", 150, 10, Text("saved bytes"));
    fuzz::JournalMarkChoice boundary;
    boundary.end = static_cast<std::uint32_t>(older.Payload().size());
    boundary.lastMayBeUndone = true;
    fixtures::WriteFile(
        folder / "mark-at-a-record",
        fuzz::EncodeJournalInput(JournalForm::Payload, everyType.Payload(), boundary));

    // A mark whose end lies inside a record, where the saved bytes of a type-5 record hold
    // what reads as a record of a name outside the project.
    const Bytes hidden = fixtures::MakeJournalRecord(fixtures::JournalRecordType::FileCreated,
                                                     u"\\..\\outside\\a.txt");
    JournalBuilder carrier;
    carrier.BytesChanged(u"\\b.bin", 200, 0, hidden);
    fuzz::JournalMarkChoice inside;
    inside.end = static_cast<std::uint32_t>(carrier.Payload().size() - 8);
    fixtures::WriteFile(folder / "regression-mark-inside-a-record",
                        fuzz::EncodeJournalInput(JournalForm::Payload, carrier.Payload(), inside));

    fuzz::JournalRecordChoice changed = Choice(5, u"\\filelink");
    changed.earlierLength = 20;
    changed.data = Text("xx");
    fuzz::JournalRecordChoice own = Choice(2, u"");
    own.name = 255;
    own.ownName = u"\\d\\e";
    seed("records-through-links", JournalForm::Records,
         fuzz::EncodeJournalRecords({Choice(4, u"\\link\\a.txt"), changed,
                                     Choice(3, u"\\sublink\\c.txt"), Choice(1, u"\\link\\sub"),
                                     own}));
    fuzz::JournalRecordChoice unknown = Choice(6, u"\\a.txt");
    unknown.data = Text("data");
    seed("records-of-the-journal-folder", JournalForm::Records,
         fuzz::EncodeJournalRecords({Choice(4, u"\\.rcv\\Salvane.replay"), unknown,
                                     Choice(2, u"\\.rcv"), Choice(4, u"\\new.txt")}));
}

void WriteRecordTableSeeds(const fs::path& folder) {
    auto seed = [&](const char* name, std::size_t blockSize, const fixtures::TableImage& image) {
        fixtures::WriteFile(folder / name,
                            fuzz::EncodeRecordTableInput(blockSize, image.table, image.index));
    };
    seed("three-records", 64, fixtures::MakeRecordTable({2, 62, 70}, 16, 4, 7));

    // Records longer than the window, and bytes after the last record.
    fixtures::TableImage longer = fixtures::MakeRecordTable({39, 300, 2, 150}, 5, 4, 11);
    const Bytes tail = fixtures::MakeBytes(40, 12);
    longer.table.insert(longer.table.end(), tail.begin(), tail.end());
    seed("longer-than-window", 100, longer);

    fixtures::TableImage mixed = fixtures::MakeRecordTable({45, 2, 60, 39}, 0, 4, 21);
    fixtures::SetRecordVersion(mixed, 2, 5);
    seed("some-at-version-5", 1024, mixed);

    fixtures::TableImage badVersion = fixtures::MakeRecordTable({50, 50}, 8, 4, 31);
    fixtures::SetRecordVersion(badVersion, 1, 3);
    seed("bad-version", 64, badVersion);

    fixtures::TableImage pastEnd = fixtures::MakeRecordTable({40, 40}, 0, 4, 41);
    pastEnd.index = fixtures::MakeIndex(0, {40, 80, 200});
    seed("index-past-table", 64, pastEnd);

    fixtures::TableImage noEntries = fixtures::MakeRecordTable({}, 30, 4, 51);
    seed("no-records", 64, noEntries);
}

void WriteKeyFilesSeeds(const fs::path& folder) {
    auto seed = [&](const char* name, std::uint8_t layout, const Bytes& keyFile,
                    const Bytes& index) {
        fixtures::WriteFile(folder / name, fuzz::EncodeKeyFilesInput(layout, keyFile, index));
    };
    // Layout: index file (bits 0-2), key file present (8), ".K" (16), orphan (32),
    // leftover new key file (64), a sound pair beside (128); see fuzz_key_files.cpp.
    seed("intact-key-file", 8, fixtures::MakeBytes(24, 1), fixtures::MakeIndex(0, {60}, 7));
    seed("short-key-file", 8 | 64, fixtures::MakeBytes(23, 2),
         fixtures::MakeIndex(0, {60, 90}, 41));
    seed("missing-key-file", 2 | 128, {}, fixtures::MakeIndex(0, {}));
    seed("way-back-through-link", 3 | 8, fixtures::MakeBytes(5, 3), fixtures::MakeIndex(0, {9}));
    seed("upper-case-suffix", 1 | 8 | 16, fixtures::MakeBytes(30, 4),
         fixtures::MakeIndex(0, {9}, 0xFFFFFFFE));
    seed("hidden-folder", 5 | 8 | 32 | 64 | 128, fixtures::MakeBytes(24, 5),
         fixtures::MakeIndex(0, {9}));
    seed("damaged-index", 6 | 128, fixtures::MakeBytes(40, 6), fixtures::MakeBytes(20, 7));
    seed("longer-key-file", 0 | 8 | 32, fixtures::MakeBytes(40, 8),
         fixtures::MakeIndex(0, {9, 19, 29}, 100));
    seed("regression-way-back-up-out-of-the-project", 7 | 8, fixtures::MakeBytes(3, 9),
         fixtures::MakeIndex(0, {9}));
}

void WriteSettingsSeeds(const fs::path& folder) {
    auto seed = [&](const char* name, bool written, const Bytes& bytes) {
        fixtures::WriteFile(folder / name, fuzz::EncodeSettingsInput(written, bytes));
    };
    seed("language-hex", false,
         Text("Windows Registry Editor Version 5.00\n\n"
              "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=hex:11,04\n"));
    seed("language-dword-crlf", false,
         Text("\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
              "[software\\varnholt project\\quorvel]\r\n\"langid\"=dword:00000407\r\n"));
    seed("wine", false,
         Text("[CLSID\\{3D9E5C21-7A4B-4F08-B6D2-91C4E07A5F3B}]\n"
              "\"WineVersion\"=\"8.0 \\\"stable\\\"\"\n@=\"\"\n"));
    seed("continued-list", false,
         Text("; settings\n[Software]\n\"Big\"=hex(3):01,02,\\\n  03,04\n"
              "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=hex:9\n"
              "[SOFTWARE\\Varnholt Project\\Quorvel]\n\"LANGID\"=hex:\n"));
    seed("malformed", false, Text("[Software\\Varnholt Project\\Quorvel]\n\"LangId=hex:11,04\n"));
    seed("written-a", true, fixtures::MakeBytes(96, 61));
    seed("written-b", true, fixtures::MakeBytes(256, 62));
}

}  // namespace

// Projects of both programs, each made from a run of choices as a seeded random source
// gives them: the first byte chooses the program, even for a recovery.
void WriteProjectSeeds(const fs::path& folder) {
    for (std::uint32_t seed = 1; seed <= 16; ++seed) {
        std::mt19937 random(seed);
        Bytes bytes{static_cast<std::uint8_t>(seed % 2)};
        for (int i = 0; i < 200; ++i) {
            bytes.push_back(static_cast<std::uint8_t>(random()));
        }
        fixtures::WriteFile(
            folder / ((seed % 2 == 0 ? "recovery-" : "conversion-") + std::to_string(seed)), bytes);
    }
}

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 2;
    }
    const fs::path folder = argv[1];
    try {
        // The checks take the inputs of the targets whose runs they foretell.
        for (const char* target : {"fuzz_journal", "fuzz_recovery_check"}) {
            WriteJournalSeeds(folder / target);
        }
        for (const char* target : {"fuzz_record_table", "fuzz_conversion_check"}) {
            WriteRecordTableSeeds(folder / target);
        }
        WriteKeyFilesSeeds(folder / "fuzz_key_files");
        WriteSettingsSeeds(folder / "fuzz_settings_file");
        WriteProjectSeeds(folder / "fuzz_project_check");
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
