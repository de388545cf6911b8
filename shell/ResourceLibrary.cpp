/*
 * Parses language-library text into a map from key to UTF-16 text, and installs libraries for
 * lookup. Parse goes through the text line by line. It checks the UTF-8, skips blank and '#'
 * lines, checks each key with KeyProblem and unescapes the rest with UnescapeProblem, and it stops
 * at the first bad line with a "line N: ..." message. Load reads the file with a size cap and puts
 * the path in front of any problem. InstallMessageLibrary keeps the installed and fallback
 * libraries in two function-local statics and hands the installed one to basics. Dialog texts
 * search both in turn, while window messages go first through basics and then to the fallback.
 */
#include "shell/ResourceLibrary.h"

#include <cstdint>

#include "platform/native_text.h"
#include "storage/SmallFile.h"

namespace shell {

using basics::InstallMessageSource;
using storage::ReadSmallFile;

namespace {

// A language library is a few kilobytes; anything near this size is not one.
constexpr std::uint32_t kMaxLibrarySize = 16u << 20;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Why a part of a key is not a decimal number we accept; empty when it is one.
// Leading zeros are refused: "0256" would be stored apart from 256 and never found.
std::string NumberProblem(std::string_view digits) {
    if (digits.empty()) {
        return "an empty number";
    }
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (!IsDigit(c)) {
            return "a character that is not a decimal digit";
        }
        // The value is checked after every digit, so it never goes above 10 * 4294967295 + 9,
        // which fits easily in 64 bits; for example, "4294967296" fails on its last digit.
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > 0xFFFFFFFFu) {
            return "a number above 4294967295";
        }
    }
    // This check comes only after the digit loop, so "0x1" is reported as having a non-digit
    // rather than a leading zero; "0" on its own passes.
    if (digits.size() > 1 && digits[0] == '0') {
        return "a leading zero";
    }
    return {};
}

// Keys are a message number ("256") or a dialog text's "template.control" ("111.131").
std::string KeyProblem(std::string_view key) {
    // Only the first dot splits the key: in "1.2.3" the second part is "2.3", which fails as a
    // non-digit. Without a dot, substr(0, npos) is the whole key and there is no second part.
    const std::size_t dot = key.find('.');
    std::string why = NumberProblem(key.substr(0, dot));
    if (why.empty() && dot != std::string_view::npos) {
        why = NumberProblem(key.substr(dot + 1));
    }
    if (why.empty()) {
        return {};
    }
    return "the key \"" + std::string(key) + "\" has " + why +
           " (keys are a number or template.control)";
}

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Resolves the escapes \\ \t \n \r; raw control characters other than TAB are refused,
// since a text that needs one says so with an escape.
std::string UnescapeProblem(std::string_view raw, std::string& text) {
    text.clear();
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        // Bytes of 0x80 and above are parts of multi-byte UTF-8 characters and pass through
        // unchanged. A control character right after a backslash is reported as an unknown escape
        // instead, because the switch reads that byte directly.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            return "the text holds the control character " +
                   std::to_string(static_cast<unsigned>(static_cast<unsigned char>(c))) +
                   " (write \\t, \\n or \\r)";
        }
        if (c != '\\') {
            text += c;
            continue;
        }
        // Advancing i here makes the loop's own ++i skip the escape letter; the raw bytes a,
        // backslash, n, b give a, newline, b.
        if (++i == raw.size()) {
            return "the text ends with a lone backslash (write \\\\ for a backslash)";
        }
        switch (raw[i]) {
            case '\\':
                text += '\\';
                break;
            case 't':
                text += '\t';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            default:
                return std::string("the text holds the unknown escape \\") + raw[i] +
                       " (known: \\\\ \\t \\n \\r)";
        }
    }
    return {};
}

}  // namespace

std::optional<ResourceLibrary> ResourceLibrary::Parse(std::string_view text, std::string* problem) {
    // A leading byte order mark is dropped so that it is not read as part of the first key.
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    ResourceLibrary library;
    // Records where each key was first seen, so that a duplicate can name the earlier line.
    std::map<std::string, std::size_t, std::less<>> lineOfKey;
    std::size_t lineNumber = 0;
    // Returns std::nullopt, which converts to an empty optional<ResourceLibrary>. lineNumber is
    // captured by reference, so the message names the line being parsed when the error happens.
    auto malformed = [&](const std::string& why) {
        if (problem != nullptr) {
            *problem = "line " + std::to_string(lineNumber) + ": " + why;
        }
        return std::nullopt;
    };

    std::size_t at = 0;
    while (at < text.size()) {
        ++lineNumber;
        const std::size_t newline = text.find('\n', at);
        const std::size_t end = newline == std::string_view::npos ? text.size() : newline;
        std::string_view line = text.substr(at, end - at);
        // After the last line, at becomes text.size() and the loop ends, so a final '\n' does not
        // produce an extra empty line.
        at = end == text.size() ? end : end + 1;
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }

        std::u16string decoded;
        // Validity is checked before blank and comment lines are skipped, so invalid UTF-8 fails
        // the parse even inside a comment.
        if (!platform::FromUtf8(line, decoded)) {
            return malformed("the line is not valid UTF-8");
        }
        if (IsBlank(line) || line.starts_with('#')) {
            continue;
        }
        // Only the first TAB splits the line; any later TABs stay in the text, which
        // UnescapeProblem accepts.
        const std::size_t tab = line.find('\t');
        if (tab == std::string_view::npos) {
            return malformed("no TAB between the key and the text");
        }
        const std::string_view key = line.substr(0, tab);
        if (std::string why = KeyProblem(key); !why.empty()) {
            return malformed(why);
        }
        if (const auto earlier = lineOfKey.find(key); earlier != lineOfKey.end()) {
            return malformed("the key " + std::string(key) + " was given before, on line " +
                             std::to_string(earlier->second));
        }
        std::string unescaped;
        if (std::string why = UnescapeProblem(line.substr(tab + 1), unescaped); !why.empty()) {
            return malformed(why);
        }
        // Escapes are ASCII, so the unescaped bytes are valid UTF-8 like the line.
        std::u16string value;
        platform::FromUtf8(unescaped, value);
        // Both maps are filled only after every check on the line has passed; any error returns
        // before either changes, and the partly filled library is thrown away.
        lineOfKey.emplace(key, lineNumber);
        library.texts_.emplace(key, std::move(value));
    }
    return library;
}

std::optional<ResourceLibrary> ResourceLibrary::Load(const std::u16string& path,
                                                     std::string* problem) {
    auto fail = [&](const std::string& why) {
        if (problem != nullptr) {
            *problem = platform::ToUtf8(path) + ": " + why;
        }
        return std::nullopt;
    };
    std::string readProblem;
    // kMaxLibrarySize is 16 << 20 = 16777216 bytes.
    const std::optional<std::string> bytes = ReadSmallFile(path, kMaxLibrarySize, &readProblem);
    if (!bytes) {
        return fail(readProblem);
    }
    std::string parseProblem;
    std::optional<ResourceLibrary> library = Parse(*bytes, &parseProblem);
    if (!library) {
        return fail(parseProblem);
    }
    return library;
}

std::optional<std::u16string> ResourceLibrary::Find(std::string_view key) const {
    // std::less<> allows the string_view key to be looked up without building a std::string; a hit
    // returns the stored text by value.
    const auto found = texts_.find(key);
    if (found == texts_.end()) {
        return std::nullopt;
    }
    return found->second;
}

std::optional<std::u16string> ResourceLibrary::FindMessage(unsigned number) const {
    // Message 256 is looked up as the key "256". std::to_string never adds leading zeros, so it
    // produces exactly the spelling that NumberProblem accepts.
    return Find(std::to_string(number));
}

namespace {

// Installed once at start-up, before any window or run reads them.
std::shared_ptr<const ResourceLibrary>& InstalledLibrary() {
    static std::shared_ptr<const ResourceLibrary> library;
    return library;
}
std::shared_ptr<const ResourceLibrary>& FallbackLibrary() {
    static std::shared_ptr<const ResourceLibrary> library;
    return library;
}

}  // namespace

void InstallMessageLibrary(std::shared_ptr<const ResourceLibrary> library,
                           std::shared_ptr<const ResourceLibrary> fallback) {
    // The shared pointer is copied here before it is moved to basics below, so both the static and
    // the message source hold the installed library. The fallback is kept only here.
    InstalledLibrary() = library;
    FallbackLibrary() = std::move(fallback);
    InstallMessageSource(std::move(library));
}

std::optional<std::u16string> FindDialogText(unsigned templateId, unsigned control) {
    const std::string key = std::to_string(templateId) + "." + std::to_string(control);
    // Searches the installed library first and the fallback second, skipping either one if it is
    // null. For example, template 111 and control 131 give the key "111.131".
    for (const ResourceLibrary* library : {InstalledLibrary().get(), FallbackLibrary().get()}) {
        if (library != nullptr) {
            if (std::optional<std::u16string> text = library->Find(key)) {
                return text;
            }
        }
    }
    return std::nullopt;
}

std::optional<std::u16string> FindWindowMessage(unsigned number) {
    // The first lookup goes through basics::FindMessageText, which reads the source that
    // InstallMessageLibrary handed over; the fallback is consulted only when that lookup misses.
    if (std::optional<std::u16string> text = basics::FindMessageText(number)) {
        return text;
    }
    const std::shared_ptr<const ResourceLibrary>& fallback = FallbackLibrary();
    return fallback ? fallback->FindMessage(number) : std::nullopt;
}

std::u16string LoadWindowMessage(unsigned number) {
    if (std::optional<std::u16string> text = FindWindowMessage(number)) {
        return *std::move(text);
    }
    return basics::LoadMessageText(number);  // raises the missing-text error
}

}  // namespace shell
