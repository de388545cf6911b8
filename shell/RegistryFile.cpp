/*
 * Turns registry-export text into a RegistryFile. Parse strips a byte order mark and checks the
 * whole text as UTF-8 once, so later pieces convert without checks; RegistryFileParser then walks
 * the lines, where each key line makes the key and its parents through MakeKey and becomes the
 * target of the value lines after it. Numeric data goes to the shared registry_text helpers, which
 * may consume continuation lines by moving the parser's line index. Names are stored folded to
 * ASCII lowercase, and lookups fold their arguments alike.
 */
#include "shell/RegistryFile.h"

#include "platform/native_text.h"
#include "shell/RegistryText.h"
#include "storage/SmallFile.h"

namespace shell {

using registry_text::FromCheckedUtf8;
using registry_text::SplitLines;
using registry_text::Trim;
using storage::ReadSmallFile;

namespace {

constexpr std::string_view kHeader = "Windows Registry Editor Version 5.00";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Callers may pass a null problem when they do not want the reason.
void SetProblem(std::string* problem, std::string text) {
    if (problem != nullptr) {
        *problem = std::move(text);
    }
}

}  // namespace

class RegistryFileParser {
  public:
    explicit RegistryFileParser(std::string_view text) : lines_(SplitLines(text)) {}

    std::optional<RegistryFile> Run(std::string* problem) {
        // index_ is a member because ParseNumericData advances it over continuation lines, which
        // the loop then skips.
        for (index_ = 0; index_ < lines_.size(); ++index_) {
            if (!ParseLine(Trim(lines_[index_]))) {
                // The number is 1-based and, after a continuation, names the line where the
                // failure was found.
                SetProblem(problem, "line " + std::to_string(index_ + 1) + ": " + problem_);
                return std::nullopt;
            }
        }
        return std::move(file_);
    }

  private:
    bool ParseLine(std::string_view line) {
        if (line.empty() || line.front() == ';') {
            return true;
        }
        // The header is accepted only on the first line; anywhere else it fails as neither key,
        // value nor comment.
        if (index_ == 0 && line == kHeader) {
            return true;
        }
        if (line.front() == '[') {
            return ParseKey(line);
        }
        if (line.front() == '"' || line.front() == '@') {
            return ParseValue(line);
        }
        return Fail("neither a key, a value nor a comment");
    }

    // "[A\B\C]": the key and, implicitly, its parents A and A\B.
    bool ParseKey(std::string_view line) {
        // "[]" passes this test; its empty path is then refused by MakeKey.
        if (line.size() < 2 || line.back() != ']') {
            return Fail("a key line must end with ']'");
        }
        const std::string_view path = line.substr(1, line.size() - 2);
        if (!path.empty() && path.front() == '-') {
            return Fail("deleting a key has no meaning here");
        }
        currentKey_ = file_.MakeKey(FromCheckedUtf8(path));
        if (currentKey_ == nullptr) {
            return Fail("empty key name in the key path");
        }
        return true;
    }

    // "Name"=data or @=data.
    bool ParseValue(std::string_view line) {
        std::string_view rest = line;
        std::u16string name;
        if (rest.front() == '@') {
            rest.remove_prefix(1);
        } else if (!ParseQuoted(rest, name)) {
            return false;
        }
        rest = Trim(rest);
        if (rest.empty() || rest.front() != '=') {
            return Fail("missing '=' after the value name");
        }
        if (currentKey_ == nullptr) {
            return Fail("a value before the first key");
        }
        RegistryBytes bytes;
        if (!ParseData(Trim(rest.substr(1)), bytes)) {
            return false;
        }
        // A later value of the same name replaces an earlier one, also across repeated sections of
        // one key.
        currentKey_->insert_or_assign(RegistryFile::FoldCase(name), std::move(bytes));
        return true;
    }

    // A quoted text at the start of `rest` with the escapes \" and \\; `rest` keeps
    // what follows the closing quote.
    bool ParseQuoted(std::string_view& rest, std::u16string& text) {
        std::string raw;
        // Starts at 1 because rest[0] is the opening quote. Example: the input "a\"b"=1 yields the
        // name a"b and leaves =1 in rest. Bytes of other UTF-8 characters pass through unchanged,
        // as none of them equals a quote or a backslash.
        for (std::size_t i = 1; i < rest.size(); ++i) {
            const char c = rest[i];
            if (c == '"') {
                text = FromCheckedUtf8(raw);
                rest.remove_prefix(i + 1);
                return true;
            }
            if (c == '\\') {
                if (i + 1 == rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"')) {
                    return Fail("unknown escape in a quoted text");
                }
                ++i;
            }
            raw += rest[i];
        }
        return Fail("missing closing quote");
    }

    bool ParseData(std::string_view data, RegistryBytes& bytes) {
        if (!data.empty() && data.front() == '"') {
            std::u16string text;
            if (!ParseQuoted(data, text)) {
                return false;
            }
            if (!Trim(data).empty()) {
                return Fail("text after the closing quote");
            }
            registry_text::AppendStoredText(bytes, text);
            return true;
        }
        // The helper writes its failure reason straight into problem_.
        return registry_text::ParseNumericData(data, lines_, index_, bytes, problem_);
    }

    // Always false, so callers can return Fail(...) directly.
    bool Fail(std::string what) {
        problem_ = std::move(what);
        return false;
    }

    // Views into the text given to the constructor, which must outlive the parser.
    std::vector<std::string_view> lines_;
    std::size_t index_ = 0;
    RegistryFile file_;
    // Points into keys_, a std::map, so later insertions of other keys leave it valid.
    RegistryValues* currentKey_ = nullptr;
    std::string problem_;
};

std::optional<RegistryFile> RegistryFile::Parse(std::string_view text, std::string* problem) {
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // The converted text is discarded; only whether the whole input is valid UTF-8 matters here.
    std::u16string check;
    if (!platform::FromUtf8(text, check)) {
        SetProblem(problem, "the file is not UTF-8");
        return std::nullopt;
    }
    return RegistryFileParser(text).Run(problem);
}

std::optional<RegistryFile> RegistryFile::Load(const std::u16string& path, std::string* problem) {
    std::string readProblem;
    const std::optional<std::string> text = ReadSmallFile(path, kMaxFileSize, &readProblem);
    if (!text) {
        SetProblem(problem, "the file " + readProblem);
        return std::nullopt;
    }
    return Parse(*text, problem);
}

// Example: A\B\C makes the keys a, a\b and a\b\c; try_emplace leaves parents that already hold
// values untouched.
RegistryValues* RegistryFile::MakeKey(std::u16string_view keyPath) {
    const std::u16string folded = FoldCase(keyPath);
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = folded.find(u'\\', start);
        // Fails on any empty name: a leading backslash, two in a row, a trailing one, or an empty
        // path.
        if (end == start || start == folded.size()) {
            return nullptr;
        }
        if (end == std::u16string::npos) {
            break;
        }
        keys_.try_emplace(folded.substr(0, end));
        start = end + 1;
    }
    return &keys_[folded];
}

const RegistryValues* RegistryFile::FindKey(std::u16string_view keyPath) const {
    const auto key = keys_.find(FoldCase(keyPath));
    // Parents count as keys because MakeKey inserted them.
    return key == keys_.end() ? nullptr : &key->second;
}

const RegistryBytes* RegistryFile::FindValue(std::u16string_view keyPath,
                                             std::u16string_view valueName) const {
    const RegistryValues* values = FindKey(keyPath);
    if (values == nullptr) {
        return nullptr;
    }
    const auto value = values->find(FoldCase(valueName));
    return value == values->end() ? nullptr : &value->second;
}

std::u16string RegistryFile::FoldCase(std::u16string_view text) {
    std::u16string folded(text);
    for (char16_t& unit : folded) {
        // Only ASCII letters fold; other characters compare exactly.
        if (unit >= u'A' && unit <= u'Z') {
            unit = static_cast<char16_t>(unit + (u'a' - u'A'));
        }
    }
    return folded;
}

}  // namespace shell
