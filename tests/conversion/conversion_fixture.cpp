/*
 * Builds the error report text a conversion logs, and checks that a project tree after conversion
 * matches the tree before with each .vhtb and .vhix renamed to .vhpt and .vhpi. Files whose names
 * end in 4.vhpt or 5.vhpt are read as record tables. Their sibling .vhpi index gives the record
 * bounds, IsVersion5Table checks each record's version bytes and CRC, and OnlyRecordFieldsChanged
 * allows differences only at bytes 0, 1 and 38 of each record. Every other entry must compare
 * equal.
 */
#include "conversion_fixture.h"

#include <cctype>
#include "storage/CrcFile.h"

#include "basics/FormatString.h"
#include "basics/MessageText.h"

using namespace storage;
using namespace basics;

// Each part goes on its own line after CRLF and two spaces: the message for number, then each path
// in order, then the cause's message unless cause is 0, which means no cause.
std::u16string ErrorReport(int line, unsigned number, const std::vector<std::u16string>& paths,
                           unsigned cause) {
    std::u16string report =
        FormatString(u"Error:VermutaDlg(%d)\r\n  %s", line, LoadMessageText(number));
    for (const std::u16string& path : paths) {
        report += u"\r\n  " + path;
    }
    if (cause != 0) {
        report += u"\r\n  " + LoadMessageText(cause);
    }
    return report;
}

namespace {

// Reads eight bytes lowest first, so bytes 02 01 followed by six zeros give 258.
std::int64_t LoadInt64(const fixtures::Bytes& bytes, std::size_t at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | bytes.at(at + static_cast<std::size_t>(i));
    }
    return static_cast<std::int64_t>(value);
}

}  // namespace

// Index bytes 0 to 7 hold the first record's start. Each following 20-byte entry holds, at its
// bytes 12 to 19, the end of the next record, and that end becomes the next start. A record of
// length 2 holds only its CRC and is skipped. Every other record needs byte 37 to be 0, byte 38 to
// be 5, and bytes 0 and 1 to be the low and high bytes of the CRC16 of the rest of the record.
bool IsVersion5Table(const fixtures::Bytes& table, const fixtures::Bytes& index,
                     std::string* problem) {
    std::string ignored;
    std::string& why = problem != nullptr ? *problem : ignored;
    std::int64_t begin = LoadInt64(index, 0);
    // A trailing partial entry shorter than 20 bytes is never read.
    for (std::size_t at = 8; at + 20 <= index.size(); at += 20) {
        const std::int64_t end = LoadInt64(index, at + 12);
        const auto from = static_cast<std::size_t>(begin);
        const auto length = static_cast<std::size_t>(end - begin);
        if (length != 2) {
            const std::uint16_t crc = ComputeCRC16(table.data() + from + 2, length - 2);
            if (table.at(from + 37) != 0 || table.at(from + 38) != 5) {
                why = "record at " + std::to_string(from) + " has no version 5";
                return false;
            }
            if (table.at(from) != (crc & 0xFF) || table.at(from + 1) != (crc >> 8)) {
                why = "record at " + std::to_string(from) + " has a wrong CRC";
                return false;
            }
        }
        begin = end;
    }
    return true;
}

namespace {

// Only the text's tail is lowercased, so suffixes must be passed in lower case; .VHTB then matches
// .vhtb.
bool EndsWith(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) {
        return false;
    }
    std::string tail = text.substr(text.size() - suffix.size());
    for (char& c : tail) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return tail == suffix;
}

std::string Renamed(const std::string& path) {
    if (EndsWith(path, ".vhtb")) {
        return path.substr(0, path.size() - 5) + ".vhpt";
    }
    if (EndsWith(path, ".vhix")) {
        return path.substr(0, path.size() - 5) + ".vhpi";
    }
    return path;
}

fixtures::Bytes AsBytes(const std::string& text) {
    return fixtures::Bytes(text.begin(), text.end());
}

// Only bytes 0, 1 and 38 of each record may differ.
bool OnlyRecordFieldsChanged(const fixtures::Bytes& before, const fixtures::Bytes& after,
                             const fixtures::Bytes& index) {
    if (before.size() != after.size()) {
        return false;
    }
    std::vector<bool> mayChange(before.size(), false);
    std::int64_t begin = LoadInt64(index, 0);
    for (std::size_t at = 8; at + 20 <= index.size(); at += 20) {
        const std::int64_t end = LoadInt64(index, at + 12);
        if (end - begin != 2) {
            for (const std::int64_t offset : {0, 1, 38}) {
                mayChange.at(static_cast<std::size_t>(begin + offset)) = true;
            }
        }
        begin = end;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!mayChange[i] && before[i] != after[i]) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Keys of before are renamed the way a conversion renames files, and after must hold exactly those
// keys, no more and no fewer.
bool IsConversionOf(const TreeSnapshot& before, const TreeSnapshot& after, std::string& problem) {
    TreeSnapshot expected;
    for (const auto& [path, entry] : before) {
        expected[Renamed(path)] = entry;
    }
    for (const auto& [path, entry] : after) {
        if (expected.count(path) == 0) {
            problem = "unexpected entry " + path;
            return false;
        }
    }
    for (const auto& [path, entry] : expected) {
        const auto found = after.find(path);
        if (found == after.end()) {
            problem = "missing entry " + path;
            return false;
        }
        // The test is by suffix, so names such as 14.vhpt and 105.vhpt count as record tables too.
        const bool recordTable = EndsWith(path, "4.vhpt") || EndsWith(path, "5.vhpt");
        if (!recordTable) {
            if (!(found->second == entry)) {
                problem = "changed entry " + path;
                return false;
            }
            continue;
        }
        const auto index = after.find(path.substr(0, path.size() - 5) + ".vhpi");
        const fixtures::Bytes indexBytes =
            index == after.end() ? fixtures::Bytes{} : AsBytes(index->second.bytes);
        const fixtures::Bytes table = AsBytes(found->second.bytes);
        if (!IsVersion5Table(table, indexBytes, &problem) ||
            !OnlyRecordFieldsChanged(AsBytes(entry.bytes), table, indexBytes)) {
            // A message set by IsVersion5Table is kept; an empty one means OnlyRecordFieldsChanged
            // failed.
            problem = path + ": " +
                      (problem.empty() ? "bytes other than CRC and version changed" : problem);
            return false;
        }
    }
    return true;
}
