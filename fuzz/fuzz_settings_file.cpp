// The settings files as a user or another program may have left them: any text, or a
// well-formed file written by the target from the input's choices (sections repeated,
// names in any ASCII case, escapes, every kind of value data, byte lists continued over
// lines), whose values must all read back as written. Either file is then read through
// the store as the programs read their settings: the language and the Wine answer agree
// with what the parsed file holds, and a file the parser refuses yields the defaults.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "fuzz_inputs.h"
#include "fuzz_support.h"
#include "shell/RegistryFile.h"
#include "shell/RegistryStore.h"
#include "shell/SettingsReader.h"
#include "shell/UserLanguage.h"
#include "support/env_guard.h"

namespace {

namespace fs = std::filesystem;

using fuzz::Bytes;
using fuzz::InputReader;
using fuzz::Require;
using shell::RegistryBytes;
using shell::RegistryFile;

// The settings folder the store reads, in the scratch folder, and a locale of a known
// language, both for the whole process.
struct SettingsFolder {
    SettingsFolder() : folder(fuzz::TemporaryBase(), fuzz::kFolderPrefix) {
        environment.Set("QUORVEL_REGISTRY_DIR", folder.Path().string());
        environment.Unset("LC_ALL");
        environment.Unset("LC_MESSAGES");
        environment.Set("LANG", "de_DE.UTF-8");
    }
    TempFolder folder;
    EnvGuard environment;
};

const SettingsFolder& Settings() {
    static const SettingsFolder settings;
    return settings;
}

std::u16string FoldAscii(std::u16string text) {
    for (char16_t& unit : text) {
        if (unit >= u'A' && unit <= u'Z') {
            unit = static_cast<char16_t>(unit - u'A' + u'a');
        }
    }
    return text;
}

// --- The writer of well-formed files ---

// A piece of a name or a text, in both encodings.
struct Piece {
    const char* utf8;
    const char16_t* utf16;
};

// Letters in both cases, blanks, the characters of the format's syntax and some beyond
// ASCII (a surrogate pair among them).
constexpr Piece kPieces[] = {
    {"a", u"a"},
    {"B", u"B"},
    {"q", u"q"},
    {"Z", u"Z"},
    {"0", u"0"},
    {" ", u" "},
    {"\t", u"\t"},
    {"\"", u"\""},
    {"\\", u"\\"},
    {"[", u"["},
    {"]", u"]"},
    {"=", u"="},
    {"@", u"@"},
    {";", u";"},
    {"-", u"-"},
    {",", u","},
    {"\xC3\xA9", u"é"},
    {"\xE6\x97\xA5", u"日"},
    {"\xF0\x9F\x98\x80", u"\U0001F600"},
    {"\xC3\x84", u"Ä"},
};

struct Text {
    std::string utf8;
    std::u16string utf16;
};

class FileWriter {
  public:
    explicit FileWriter(InputReader& input) : input_(input) {}

    // The file's text; `values` gets each value as the parser must read it, by folded key
    // and value name, and `keys` every key with its parents.
    std::string Write() {
        newline_ = Choice(2) == 0 ? "\n" : "\r\n";
        if (Choice(4) == 0) {
            text_ += "\xEF\xBB\xBF";
        }
        if (Choice(2) == 0) {
            Line("Windows Registry Editor Version 5.00");
        }
        for (int section = 0; section < 6 && !input_.Empty(); ++section) {
            WriteSection();
        }
        return text_;
    }

    std::map<std::u16string, std::map<std::u16string, RegistryBytes>> values;
    std::set<std::u16string> keys;

  private:
    std::uint64_t Choice(std::uint64_t count) { return input_.Integer(1) % count; }

    // A line, indented or not; a comment or a blank line may follow, but not a line that
    // goes on in the next one.
    void Line(const std::string& line, bool continued = false) {
        text_ += std::string(Choice(3) == 0 ? "  " : "") + line + newline_;
        if (!continued && Choice(5) == 0) {
            text_ += Choice(2) == 0 ? "; a comment" + newline_ : newline_;
        }
    }

    // Up to `most` pieces; `allowed` leaves out what cannot stand there.
    Text MakeText(std::size_t most, bool (*allowed)(const Piece&)) {
        Text text;
        for (std::size_t count = Choice(most + 1); count > 0; --count) {
            const Piece& piece = kPieces[Choice(std::size(kPieces))];
            if (allowed(piece)) {
                text.utf8 += piece.utf8;
                text.utf16 += piece.utf16;
            }
        }
        return text;
    }

    // The names of the programs' settings, in any case, or names of the input's own.
    Text KeyPath() {
        static const char* const kKnown[] = {"Software\\Varnholt Project\\Quorvel",
                                             "CLSID\\{3D9E5C21-7A4B-4F08-B6D2-91C4E07A5F3B}",
                                             "Software"};
        Text path;
        const std::uint64_t known = Choice(std::size(kKnown) + 1);
        if (known < std::size(kKnown)) {
            return ScrambleCase(kKnown[known]);
        }
        for (std::uint64_t part = 0, parts = 1 + Choice(3); part < parts; ++part) {
            // A key name is never empty, holds no separator, and a path never begins with
            // '-', which would delete the key.
            Text name = MakeText(4, [](const Piece& piece) { return piece.utf8[0] != '\\'; });
            if (name.utf8.empty() || (part == 0 && name.utf8[0] == '-')) {
                name = {"k", u"k"};
            }
            if (part != 0) {
                path.utf8 += '\\';
                path.utf16 += u'\\';
            }
            path.utf8 += name.utf8;
            path.utf16 += name.utf16;
        }
        return path;
    }

    // An ASCII name with some of its letters in the other case.
    Text ScrambleCase(std::string_view ascii) {
        Text text;
        for (char c : ascii) {
            if (((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) && Choice(4) == 0) {
                c = static_cast<char>(c ^ 0x20);
            }
            text.utf8 += c;
            text.utf16 += static_cast<char16_t>(c);
        }
        return text;
    }

    void WriteSection() {
        const Text path = KeyPath();
        Line("[" + path.utf8 + "]");
        const std::u16string key = FoldAscii(path.utf16);
        for (std::size_t cut = key.find(u'\\'); cut != std::u16string::npos;
             cut = key.find(u'\\', cut + 1)) {
            keys.insert(key.substr(0, cut));
        }
        keys.insert(key);
        for (std::uint64_t count = Choice(4); count > 0; --count) {
            WriteValue(key);
        }
    }

    static std::string Quoted(const std::string& text) {
        std::string quoted = "\"";
        for (const char c : text) {
            if (c == '"' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        return quoted + "\"";
    }

    static std::string Hex(std::uint64_t value, std::size_t digits, bool upper) {
        std::string text;
        for (std::size_t i = digits; i > 0; --i) {
            text +=
                (upper ? "0123456789ABCDEF" : "0123456789abcdef")[(value >> (4 * (i - 1))) & 15];
        }
        return text;
    }

    void WriteValue(const std::u16string& key) {
        static const char* const kKnown[] = {"LangId", "WineVersion"};
        Text name;
        const std::uint64_t known = Choice(std::size(kKnown) + 2);
        if (known < std::size(kKnown)) {
            name = ScrambleCase(kKnown[known]);
        } else if (known == std::size(kKnown)) {
            name = MakeText(5, [](const Piece&) { return true; });
        }
        // The default value is written either way.
        std::string line = name.utf8.empty() && Choice(2) == 0 ? "@" : Quoted(name.utf8);
        line += Choice(3) == 0 ? " = " : "=";
        RegistryBytes bytes;
        switch (Choice(4)) {
            case 0: {
                const Text text = MakeText(6, [](const Piece&) { return true; });
                line += Quoted(text.utf8);
                for (const char16_t unit : text.utf16 + u'\0') {
                    bytes.push_back(static_cast<std::uint8_t>(unit));
                    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
                }
                break;
            }
            case 1: {
                const auto value = static_cast<std::uint32_t>(input_.Integer(4));
                std::size_t digits = 1;
                while (digits < 8 && (value >> (4 * digits)) != 0) {
                    ++digits;
                }
                line += "dword:" + Hex(value, digits + Choice(9 - digits), Choice(2) == 0);
                fuzz::AppendInteger(bytes, value, 4);
                break;
            }
            default: {
                line +=
                    Choice(2) == 0 ? "hex:" : "hex(" + Hex(Choice(16), 1 + Choice(8), true) + "):";
                for (std::uint64_t count = Choice(40), i = 0; i < count; ++i) {
                    const auto byte = static_cast<std::uint8_t>(input_.Integer(1));
                    bytes.push_back(byte);
                    line += Hex(byte, byte < 16 && Choice(2) == 0 ? 1 : 2, Choice(2) == 0);
                    if (i + 1 == count) {
                        break;
                    }
                    line += Choice(4) == 0 ? " , " : ",";
                    // A list goes on over the next line after a trailing backslash.
                    if (Choice(6) == 0) {
                        Line(line + "\\", true);
                        line = "    ";
                    }
                }
                break;
            }
        }
        Line(line);
        values[key].insert_or_assign(FoldAscii(name.utf16), std::move(bytes));
    }

    InputReader& input_;
    std::string newline_;
    std::string text_;
};

// Every value the writer wrote reads back from the parsed file, under its key and name
// in other cases too, and every key of a section, with its parents, exists.
void RequireWrittenValues(const RegistryFile& file, const FileWriter& writer) {
    for (const std::u16string& key : writer.keys) {
        Require(file.FindKey(key) != nullptr, "every key of a section and its parents exist");
    }
    for (const auto& [key, values] : writer.values) {
        std::u16string upperKey = key;
        for (char16_t& unit : upperKey) {
            if (unit >= u'a' && unit <= u'z') {
                unit = static_cast<char16_t>(unit - u'a' + u'A');
            }
        }
        for (const auto& [name, bytes] : values) {
            const RegistryBytes* read = file.FindValue(upperKey, name);
            Require(read != nullptr && *read == bytes, "each value reads back as written");
        }
    }
}

// --- Reading through the store ---

// Whether the Wine answer must be yes for this value of "WineVersion".
bool IsWineVersion(const RegistryBytes* value) {
    if (value == nullptr || value->size() > shell::kWineVersionCapacity) {
        return false;
    }
    std::u16string text;
    for (std::size_t i = 0; i < value->size(); i += 2) {
        const auto high = i + 1 < value->size() ? (*value)[i + 1] : std::uint8_t{0};
        const auto unit = static_cast<char16_t>((*value)[i] | high << 8);
        if (unit == 0) {
            break;
        }
        text += unit;
    }
    return text != u"0";
}

void RequireStoreReads(const std::string& text) {
    const fs::path& folder = Settings().folder.Path();
    fuzz::WriteNewFile(folder / "HKEY_CURRENT_USER.reg", text);
    fuzz::WriteNewFile(folder / "HKEY_CLASSES_ROOT.reg", text);

    std::string problem;
    const std::optional<RegistryFile> file = RegistryFile::Parse(text, &problem);
    Require(file.has_value() || problem.starts_with("line ") || problem == "the file is not UTF-8",
            "a refused file names its problem");
    const RegistryBytes* langId =
        file ? file->FindValue(shell::kSettingsKey, shell::kLangIdValue) : nullptr;

    // The setting's bytes, at most two, over the user's default language.
    std::uint16_t language = shell::GetUserDefaultLangId();
    const bool fromSetting = langId != nullptr && !langId->empty() && langId->size() <= 2;
    if (fromSetting) {
        language = static_cast<std::uint16_t>((language & 0xFF00) | (*langId)[0]);
        if (langId->size() == 2) {
            language = static_cast<std::uint16_t>((language & 0x00FF) | (*langId)[1] << 8);
        }
    }
    shell::SettingsReader settings;
    Require(settings.GetLangId() == language, "the language is the setting's over the default");
    Require(settings.LangIdFromSetting() == fromSetting, "the language's source is told");
    Require(settings.QueryValue(nullptr, 0, shell::RegistryRoot::CurrentUser, shell::kSettingsKey,
                                shell::kLangIdValue) == (langId ? langId->size() : 0),
            "a value's size is read as the parser has it");

    shell::ResetWineAnswerForTesting();
    const RegistryBytes* wine =
        file ? file->FindValue(shell::kWineKey, shell::kWineVersionValue) : nullptr;
    Require(shell::IsRunningOnWine() == (IsWineVersion(wine) ? 1 : 0),
            "the Wine answer follows the classes root's value");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Settings();
    const fuzz::SettingsInput input = fuzz::DecodeSettingsInput({data, size});
    if (!input.written) {
        RequireStoreReads(std::string(input.bytes.begin(), input.bytes.end()));
        return 0;
    }
    InputReader reader(input.bytes);
    FileWriter writer(reader);
    const std::string text = writer.Write();
    std::string problem;
    const std::optional<RegistryFile> file = RegistryFile::Parse(text, &problem);
    Require(file.has_value(), "a well-formed file is read: " + problem);
    RequireWrittenValues(*file, writer);
    RequireStoreReads(text);
    return 0;
}
