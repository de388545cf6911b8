/*
 * Turns the text of a Wine registry file into a RegistryFile. ParseWineRegistry first checks that
 * the whole text is UTF-8. WineRegistryParser then requires the header on the first line and reads
 * the remaining lines in order. Each line is either skipped (comments and options), makes a key
 * current (key lines), or stores a value into the current key (value lines). Numeric data goes to
 * registry_text::ParseNumericData along with the line list and the current index. The first line
 * that fails stops the parse, and its one-based number is put before the problem text.
 */
#include "shell/WineRegistryFile.h"

#include <vector>

#include "platform/native_text.h"
#include "shell/RegistryText.h"
#include "storage/SmallFile.h"

namespace shell {

using registry_text::FromCheckedUtf8;
using registry_text::HexDigit;
using registry_text::ParseHex;
using registry_text::Trim;

namespace {

constexpr std::string_view kHeader = "WINE REGISTRY Version 2";

// A null `problem` means the caller wants no text; every report goes through here, so no call site
// has to check for that.
void SetProblem(std::string* problem, std::string text) {
    if (problem != nullptr) {
        *problem = std::move(text);
    }
}

// An empty text counts as decimal too, so a key line with nothing after its ']' passes ParseKey's
// time check.
bool IsDecimal(std::string_view text) {
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// The control character that a letter after a backslash stands for; 0 for none.
char16_t ControlEscape(char letter) {
    // 0 can mean "none" because no letter here maps to the zero character; a zero unit comes only
    // from the octal or \x escapes in ParseEscaped.
    switch (letter) {
        case 'a':
            return u'\a';
        case 'b':
            return u'\b';
        case 'e':
            return u'\x1B';
        case 'f':
            return u'\f';
        case 'n':
            return u'\n';
        case 'r':
            return u'\r';
        case 't':
            return u'\t';
        case 'v':
            return u'\v';
        default:
            return 0;
    }
}

}  // namespace

// The state of one parse: the split lines, the index of the line being read, the file built so
// far, the key that values go into, and the text of the last failure. Run moves file_ out, so a
// parser yields its result once.
class WineRegistryParser {
  public:
    // lines_ holds views into `text`, which must outlive the parser; ParseWineRegistry uses a
    // temporary parser within the call, so the text does outlive it.
    explicit WineRegistryParser(std::string_view text) : lines_(registry_text::SplitLines(text)) {}

    std::optional<RegistryFile> Run(std::string* problem) {
        // Wine itself loads no file without this line; a file cut off before it is none.
        if (lines_.empty() || Trim(lines_.front()) != kHeader) {
            SetProblem(problem, "line 1: not a Wine registry file");
            return std::nullopt;
        }
        for (index_ = 1; index_ < lines_.size(); ++index_) {
            if (!ParseLine(Trim(lines_[index_]))) {
                SetProblem(problem, "line " + std::to_string(index_ + 1) + ": " + problem_);
                return std::nullopt;
            }
        }
        return std::move(file_);
    }

  private:
    bool ParseLine(std::string_view line) {
        // ";;" comments, and "#" options such as #arch, #time, #class and #link.
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            return true;
        }
        if (line.front() == '[') {
            return ParseKey(line.substr(1));
        }
        if (line.front() == '"' || line.front() == '@') {
            return ParseValue(line);
        }
        return Fail("neither a key, a value, an option nor a comment");
    }

    // "Software\\Varnholt Project\\Quorvel] 1700000000": the path up to the first
    // unescaped ']', then the time of the last change, which is of no interest here.
    bool ParseKey(std::string_view rest) {
        std::u16string path;
        // ParseEscaped leaves `rest` just past the closing ']', which is where the time check
        // starts.
        if (!ParseEscaped(rest, ']', path)) {
            return false;
        }
        if (!IsDecimal(Trim(rest))) {
            return Fail("a key line holds more than a time after the key");
        }
        // A null result is treated as a path with an empty name.
        currentKey_ = file_.MakeKey(path);
        if (currentKey_ == nullptr) {
            return Fail("empty key name in the key path");
        }
        return true;
    }

    // "Name"=data or @=data.
    bool ParseValue(std::string_view line) {
        std::string_view rest = line.substr(1);
        std::u16string name;
        // For '@' no name is read and `name` stays empty, which is the default value's name.
        if (line.front() == '"' && !ParseEscaped(rest, '"', name)) {
            return false;
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=') {
            return Fail("missing '=' after the value name");
        }
        // This is checked only after the '=', so a malformed line is reported as such even before
        // any key.
        if (currentKey_ == nullptr) {
            return Fail("a value before the first key");
        }
        RegistryBytes bytes;
        if (!ParseData(Trim(rest.substr(1)), bytes)) {
            return false;
        }
        // Names are case-folded, and insert_or_assign lets a later value with the same folded name
        // in the same key replace the earlier one.
        currentKey_->insert_or_assign(RegistryFile::FoldCase(name), std::move(bytes));
        return true;
    }

    bool ParseData(std::string_view data, RegistryBytes& bytes) {
        if (data.starts_with("str(")) {
            // `open` is 4, the index just past "str(". For str(2):"x" the "):" is found at 5, N is
            // "2", and data is left at "x" in its quotes. The quoted branch below then reads it as
            // it reads a plain quoted value.
            if (!SkipType(data, 4)) {
                return Fail("str(N): needs a hexadecimal type number");
            }
            if (data.empty() || data.front() != '"') {
                return Fail("str(N): needs a quoted text");
            }
        }
        if (!data.empty() && data.front() == '"') {
            std::string_view rest = data.substr(1);
            std::u16string text;
            if (!ParseEscaped(rest, '"', text)) {
                return false;
            }
            // Only blanks may follow the closing quote.
            if (!Trim(rest).empty()) {
                return Fail("text after the closing quote");
            }
            registry_text::AppendStoredText(bytes, text);
            return true;
        }
        return registry_text::ParseNumericData(data, lines_, index_, bytes, problem_);
    }

    // Past "xxx(N):" whose "(" ends at `open`; false when N is no hexadecimal number.
    static bool SkipType(std::string_view& data, std::size_t open) {
        const std::size_t close = data.find("):");
        if (close == std::string_view::npos || close < open ||
            !ParseHex(data.substr(open, close - open), 8)) {
            return false;
        }
        data.remove_prefix(close + 2);
        return true;
    }

    // The escaped text at the start of `rest` up to the first unescaped `close`; `rest`
    // keeps what follows it.
    bool ParseEscaped(std::string_view& rest, char close, std::u16string& text) {
        // Plain bytes are collected and converted in one piece, so that a multi-byte UTF-8
        // sequence stays whole. flush runs before each escape so that the text keeps its order.
        std::string raw;  // UTF-8 since the last escape
        auto flush = [&] {
            text += FromCheckedUtf8(raw);
            raw.clear();
        };
        for (std::size_t i = 0; i < rest.size(); ++i) {
            const char c = rest[i];
            // The close character is tested before the backslash, so an escaped \" or \] goes
            // through the escape path instead of ending the text.
            if (c == close) {
                flush();
                rest.remove_prefix(i + 1);
                return true;
            }
            if (c != '\\') {
                raw += c;
                continue;
            }
            flush();
            if (++i == rest.size()) {
                return Fail("a backslash ends the line");
            }
            const char escaped = rest[i];
            if (escaped == 'x') {
                std::uint32_t unit = 0;
                std::size_t digits = 0;
                // Reading stops after 4 digits or at the first non-hex character. "\x00e4" gives
                // U+00E4, while "\x41g" gives 'A' followed by a plain 'g'.
                for (; digits < 4 && i + 1 < rest.size() && HexDigit(rest[i + 1]) >= 0; ++digits) {
                    unit = (unit << 4) | static_cast<std::uint32_t>(HexDigit(rest[++i]));
                }
                if (digits == 0) {
                    return Fail("\\x needs a hexadecimal digit");
                }
                text += static_cast<char16_t>(unit);
            } else if (escaped >= '0' && escaped <= '7') {
                // Up to three octal digits: "\101" gives 65 ('A') and "\0" gives 0. The largest
                // value, 0777 (511), fits in one unit.
                std::uint32_t unit = static_cast<std::uint32_t>(escaped - '0');
                for (std::size_t digits = 1;
                     digits < 3 && i + 1 < rest.size() && rest[i + 1] >= '0' && rest[i + 1] <= '7';
                     ++digits) {
                    unit = (unit << 3) | static_cast<std::uint32_t>(rest[++i] - '0');
                }
                text += static_cast<char16_t>(unit);
            } else if (const char16_t control = ControlEscape(escaped); control != 0) {
                text += control;
            } else {
                // Any other character after a backslash stands for itself, so "\\" gives one
                // backslash and "\[" gives '['.
                raw += escaped;
            }
        }
        return Fail(close == ']' ? "missing ']' after the key path" : "missing closing quote");
    }

    // Fail stores the text for Run to prefix with the line number. It always returns false so that
    // callers can write `return Fail(...)`.
    bool Fail(std::string what) {
        problem_ = std::move(what);
        return false;
    }

    std::vector<std::string_view> lines_;
    std::size_t index_ = 0;
    RegistryFile file_;
    // Points into file_; it stays null until the first key line.
    RegistryValues* currentKey_ = nullptr;
    std::string problem_;
};

std::optional<RegistryFile> ParseWineRegistry(std::string_view text, std::string* problem) {
    std::u16string check;
    // The converted text is thrown away: this only checks the whole input once, and the parser
    // then works on the UTF-8 bytes.
    if (!platform::FromUtf8(text, check)) {
        SetProblem(problem, "the file is not UTF-8");
        return std::nullopt;
    }
    return WineRegistryParser(text).Run(problem);
}

std::optional<RegistryFile> LoadWineRegistry(const std::u16string& path, std::string* problem) {
    std::string readProblem;
    const std::optional<std::string> text =
        storage::ReadSmallFile(path, RegistryFile::kMaxFileSize, &readProblem);
    if (!text) {
        SetProblem(problem, "the file " + readProblem);
        return std::nullopt;
    }
    return ParseWineRegistry(*text, problem);
}

}  // namespace shell
