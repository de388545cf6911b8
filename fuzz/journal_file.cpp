/*
 * Turns a decoded journal input into the bytes of a journal file and leaves a replay mark for a
 * project. The Payload form is framed as given, the Records form is first rebuilt through
 * JournalBuilder and then framed, and the File form is used unchanged. LeaveMark derives the
 * journal identity from the file, so the mark matches that file unless the choice asks otherwise.
 */
#include "journal_file.h"

#include "fuzz_support.h"
#include "recovery/ReplayProgress.h"
#include "storage/CrcFile.h"
#include "tools/fixtures/JournalBuilder.h"

namespace fuzz {

namespace {

// The records of the records form, with their lengths right.
Bytes RecordsPayload(ByteSpan bytes) {
    fixtures::JournalBuilder journal;
    for (const JournalRecordChoice& choice : DecodeJournalRecords(bytes)) {
        fixtures::RawRecord record;
        record.type = choice.type;
        // A name index beyond the table selects the input's own name.
        record.name = choice.name < kJournalNameCount ? kJournalNames[choice.name] : choice.ownName;
        // Type 5 records begin with two 8-byte integers, the earlier length and then the offset,
        // ahead of the input's data.
        if (choice.type == 5) {
            AppendInteger(record.data, static_cast<std::uint64_t>(choice.earlierLength), 8);
            AppendInteger(record.data, choice.offset, 8);
        }
        record.data.insert(record.data.end(), choice.data.begin(), choice.data.end());
        journal.Raw(record);
    }
    return journal.Payload();
}

}  // namespace

Bytes JournalFileOf(const JournalInput& input) {
    switch (input.form) {
        case JournalForm::Payload:
            return fixtures::FrameJournal(Bytes(input.bytes.begin(), input.bytes.end()));
        case JournalForm::Records:
            return fixtures::FrameJournal(RecordsPayload(input.bytes));
        case JournalForm::File:
            break;
    }
    return Bytes(input.bytes.begin(), input.bytes.end());
}

void LeaveMark(const std::u16string& project, const JournalMarkChoice& choice, const Bytes& file) {
    // Adding one to the size makes the identity differ from the file when the choice asks for
    // another journal.
    recovery::JournalIdentity journal{u"1.m", file.size() + (choice.otherJournal ? 1 : 0), 0};
    if (file.size() >= storage::kCRCTrailerSize) {
        const std::size_t at = file.size() - storage::kCRCTrailerSize;
        // Reads the stored CRC little-endian from the trailer's first two bytes. A file shorter
        // than the trailer keeps 0.
        journal.storedCRC = static_cast<std::uint16_t>(file[at] | file[at + 1] << 8);
    }
    recovery::ReplayProgress progress(storage::TheDisk());
    Require(progress.Begin(project, journal, choice.end, std::nullopt), "a mark can be left");
    if (!choice.lastMayBeUndone) {
        progress.Stop(false, false);
    }
}

}  // namespace fuzz
