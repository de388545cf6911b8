// How each target splits its input, shared with the seed generator so that a seed means
// to its target what it was made to mean. Every field is cut to what the input holds:
// any bytes are an input.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fuzz {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// Takes fields off the front of an input.
class InputReader {
  public:
    explicit InputReader(ByteSpan input) : rest_(input) {}

    // A little-endian integer of `size` bytes; missing bytes count as 0.
    std::uint64_t Integer(std::size_t size) {
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size && !rest_.empty(); ++i) {
            value |= std::uint64_t{rest_.front()} << (8 * i);
            rest_ = rest_.subspan(1);
        }
        return value;
    }
    ByteSpan Take(std::uint64_t count) {
        const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(count, rest_.size()));
        const ByteSpan bytes = rest_.first(taken);
        rest_ = rest_.subspan(taken);
        return bytes;
    }
    ByteSpan Rest() { return Take(rest_.size()); }
    bool Empty() const { return rest_.empty(); }

  private:
    ByteSpan rest_;
};

inline void AppendInteger(Bytes& bytes, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
}

// fuzz_journal: a form byte, an interrupted replay's mark when the form byte's top bit is
// set, then the bytes, in one of three forms (the rest of the form byte modulo 3). The
// journal file as it stands, so that the frame check sees any bytes; a payload that the
// target frames with its CRC and marker; or records, each laid out as in
// JournalRecordChoice, that the target writes with their lengths right and frames, so that
// most inputs reach the record operations.
enum class JournalForm { File, Payload, Records };

// The mark an interrupted replay left for the journal: where the records still to undo
// end (4 bytes), and flags (1 byte): whether the last record may be undone already (1),
// and whether it names a journal of another size, so that it is not this one's (2).
struct JournalMarkChoice {
    std::uint32_t end = 0;
    bool lastMayBeUndone = false;
    bool otherJournal = false;
};

struct JournalInput {
    JournalForm form = JournalForm::File;
    std::optional<JournalMarkChoice> mark;
    ByteSpan bytes;
};

inline constexpr std::uint8_t kJournalMarkFlag = 0x80;

inline JournalInput DecodeJournalInput(ByteSpan input) {
    InputReader reader(input);
    JournalInput decoded;
    const auto form = static_cast<std::uint8_t>(reader.Integer(1));
    decoded.form = static_cast<JournalForm>((form & ~kJournalMarkFlag) % 3);
    if (form & kJournalMarkFlag) {
        JournalMarkChoice mark;
        mark.end = static_cast<std::uint32_t>(reader.Integer(4));
        const auto flags = reader.Integer(1);
        mark.lastMayBeUndone = (flags & 1) != 0;
        mark.otherJournal = (flags & 2) != 0;
        decoded.mark = mark;
    }
    decoded.bytes = reader.Rest();
    return decoded;
}

inline Bytes EncodeJournalInput(JournalForm form, const Bytes& bytes,
                                const std::optional<JournalMarkChoice>& mark = std::nullopt) {
    Bytes input{
        static_cast<std::uint8_t>(static_cast<std::uint8_t>(form) | (mark ? kJournalMarkFlag : 0))};
    if (mark) {
        AppendInteger(input, mark->end, 4);
        input.push_back(static_cast<std::uint8_t>((mark->lastMayBeUndone ? 1 : 0) |
                                                  (mark->otherJournal ? 2 : 0)));
    }
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

// Names for journal records in the scratch project of fuzz_journal: entries of the project,
// the same reached through its links to the folder beside it, the journal folder's own,
// and names that lead out of the project or cannot be given to the platform.
inline constexpr const char16_t* kJournalNames[] = {
    u"\\a.txt",
    u"\\b.bin",
    u"\\sub",
    u"\\sub\\c.txt",
    u"\\d",
    u"\\d\\e",
    u"\\new.txt",
    u"\\a.txt.old",
    u"\\0.vhpt",
    u"\\link",
    u"\\link\\a.txt",
    u"\\link\\sub",
    u"\\link\\b.bin",
    u"\\sublink",
    u"\\sublink\\c.txt",
    u"\\filelink",
    u"\\link\\sub\\c.txt",
    u"\\.rcv",
    u"\\.rcv\\1.m",
    u"\\.rcv\\Salvane.replay",
    u"\\..\\outside\\a.txt",
    u"\\sub\\..\\..\\outside\\b.bin",
    u"\\.\\a.txt",
    u"\\",
    u"",
    u"/..\\outside",
    u"\\a/../../outside\\sub",
};
inline constexpr std::size_t kJournalNameCount = std::size(kJournalNames);

// One record of the records form: the type (1 byte); the name (1 byte: an index into
// kJournalNames, or past it for a name of its own: a count n (1 byte) and n UTF-16LE
// units); for type 5 the earlier length (2 bytes, signed), the offset (4 bytes) and the
// count of saved bytes (1 byte) before them; for an unknown type, a count of data bytes
// (1 byte) before them.
struct JournalRecordChoice {
    std::uint8_t type = 4;
    std::uint8_t name = 0;
    std::u16string ownName;  // when name is kJournalNameCount or more
    std::int16_t earlierLength = 0;
    std::uint32_t offset = 0;
    Bytes data;  // the saved bytes of type 5, or the data of an unknown type
};

inline std::vector<JournalRecordChoice> DecodeJournalRecords(ByteSpan bytes) {
    InputReader reader(bytes);
    std::vector<JournalRecordChoice> records;
    while (!reader.Empty()) {
        JournalRecordChoice record;
        record.type = static_cast<std::uint8_t>(reader.Integer(1) % 8);
        record.name = static_cast<std::uint8_t>(reader.Integer(1));
        if (record.name >= kJournalNameCount) {
            for (std::uint64_t units = reader.Integer(1); units > 0 && !reader.Empty(); --units) {
                record.ownName.push_back(static_cast<char16_t>(reader.Integer(2)));
            }
        }
        if (record.type == 5) {
            record.earlierLength = static_cast<std::int16_t>(reader.Integer(2));
            record.offset = static_cast<std::uint32_t>(reader.Integer(4));
        }
        if (record.type == 5 || record.type == 0 || record.type > 5) {
            const ByteSpan data = reader.Take(reader.Integer(1));
            record.data.assign(data.begin(), data.end());
        }
        records.push_back(std::move(record));
    }
    return records;
}

inline Bytes EncodeJournalRecords(const std::vector<JournalRecordChoice>& records) {
    Bytes bytes;
    for (const JournalRecordChoice& record : records) {
        bytes.push_back(record.type);
        bytes.push_back(record.name);
        if (record.name >= kJournalNameCount) {
            bytes.push_back(static_cast<std::uint8_t>(record.ownName.size()));
            for (const char16_t unit : record.ownName) {
                AppendInteger(bytes, unit, 2);
            }
        }
        if (record.type == 5) {
            AppendInteger(bytes, static_cast<std::uint16_t>(record.earlierLength), 2);
            AppendInteger(bytes, record.offset, 4);
        }
        if (record.type == 5 || record.type == 0 || record.type > 5) {
            bytes.push_back(static_cast<std::uint8_t>(record.data.size()));
            bytes.insert(bytes.end(), record.data.begin(), record.data.end());
        }
    }
    return bytes;
}

// fuzz_record_table: the patch's block size less 64 (2 bytes), the table's length
// (4 bytes), the table, and the rest as its index.
inline constexpr std::size_t kSmallestBlock = 64;

struct RecordTableInput {
    std::size_t blockSize = kSmallestBlock;
    ByteSpan table;
    ByteSpan index;
};

inline RecordTableInput DecodeRecordTableInput(ByteSpan input) {
    InputReader reader(input);
    RecordTableInput decoded;
    decoded.blockSize = kSmallestBlock + static_cast<std::size_t>(reader.Integer(2));
    decoded.table = reader.Take(reader.Integer(4));
    decoded.index = reader.Rest();
    return decoded;
}

inline Bytes EncodeRecordTableInput(std::size_t blockSize, const Bytes& table, const Bytes& index) {
    Bytes input;
    AppendInteger(input, blockSize - kSmallestBlock, 2);
    AppendInteger(input, table.size(), 4);
    input.insert(input.end(), table.begin(), table.end());
    input.insert(input.end(), index.begin(), index.end());
    return input;
}

// fuzz_key_files: the layout of the project (1 byte, see fuzz_key_files.cpp), the key
// file's length (1 byte), the key file, and the rest as the index file.
struct KeyFilesInput {
    std::uint8_t layout = 0;
    ByteSpan keyFile;
    ByteSpan indexFile;
};

inline KeyFilesInput DecodeKeyFilesInput(ByteSpan input) {
    InputReader reader(input);
    KeyFilesInput decoded;
    decoded.layout = static_cast<std::uint8_t>(reader.Integer(1));
    decoded.keyFile = reader.Take(reader.Integer(1));
    decoded.indexFile = reader.Rest();
    return decoded;
}

inline Bytes EncodeKeyFilesInput(std::uint8_t layout, const Bytes& keyFile,
                                 const Bytes& indexFile) {
    Bytes input{layout, static_cast<std::uint8_t>(keyFile.size())};
    input.insert(input.end(), keyFile.begin(), keyFile.end());
    input.insert(input.end(), indexFile.begin(), indexFile.end());
    return input;
}

// fuzz_settings_file: a form byte, then the bytes. An even form makes them the settings
// file's text; an odd one makes them the choices of a writer of well-formed files, whose
// values must read back as written.
struct SettingsInput {
    bool written = false;
    ByteSpan bytes;
};

inline SettingsInput DecodeSettingsInput(ByteSpan input) {
    InputReader reader(input);
    SettingsInput decoded;
    decoded.written = (reader.Integer(1) & 1) != 0;
    decoded.bytes = reader.Rest();
    return decoded;
}

inline Bytes EncodeSettingsInput(bool written, const Bytes& bytes) {
    Bytes input{static_cast<std::uint8_t>(written ? 1 : 0)};
    input.insert(input.end(), bytes.begin(), bytes.end());
    return input;
}

}  // namespace fuzz
