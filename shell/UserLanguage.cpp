/*
 * Maps between POSIX locale names and Windows language identifiers through one table of language,
 * territory and identifier. LanguageIdFromLocaleName removes the codeset and modifier, splits the
 * name at '_' or '-', normalizes the case of each part and scans the table. GetUserDefaultLangId
 * feeds it the first locale variable that is set, except on Windows, which reports the language
 * itself. LocaleNameForLanguage goes the other way, taking the first entry with the identifier,
 * and SetLocaleForLanguage applies that name to the whole process.
 */
#include "shell/UserLanguage.h"

#include <array>
#include <optional>

#include "platform/environment.h"
#include "platform/native_text.h"
#include "platform/user_profile.h"

namespace shell {

namespace {

// One table row: a lowercase language code, an uppercase territory code and the identifier for
// that pair.
struct LanguageEntry {
    std::string_view language;
    std::string_view territory;
    std::uint16_t id;
};

// The first entry of each language is its main identifier, used for a locale name
// that gives only the language or a territory missing here.
constexpr std::array kLanguages = {
    LanguageEntry{"ar", "SA", 1025},  LanguageEntry{"bg", "BG", 1026},
    LanguageEntry{"ca", "ES", 1027},  LanguageEntry{"cs", "CZ", 1029},
    LanguageEntry{"da", "DK", 1030},  LanguageEntry{"de", "DE", 1031},
    LanguageEntry{"de", "CH", 2055},  LanguageEntry{"de", "AT", 3079},
    LanguageEntry{"de", "LU", 4103},  LanguageEntry{"de", "LI", 5127},
    LanguageEntry{"el", "GR", 1032},  LanguageEntry{"en", "US", 1033},
    LanguageEntry{"en", "GB", 2057},  LanguageEntry{"en", "AU", 3081},
    LanguageEntry{"en", "CA", 4105},  LanguageEntry{"en", "NZ", 5129},
    LanguageEntry{"en", "IE", 6153},  LanguageEntry{"en", "ZA", 7177},
    LanguageEntry{"en", "IN", 16393}, LanguageEntry{"es", "ES", 3082},
    LanguageEntry{"es", "MX", 2058},  LanguageEntry{"es", "AR", 11274},
    LanguageEntry{"et", "EE", 1061},  LanguageEntry{"fi", "FI", 1035},
    LanguageEntry{"fr", "FR", 1036},  LanguageEntry{"fr", "BE", 2060},
    LanguageEntry{"fr", "CA", 3084},  LanguageEntry{"fr", "CH", 4108},
    LanguageEntry{"fr", "LU", 5132},  LanguageEntry{"he", "IL", 1037},
    LanguageEntry{"hi", "IN", 1081},  LanguageEntry{"hr", "HR", 1050},
    LanguageEntry{"hu", "HU", 1038},  LanguageEntry{"id", "ID", 1057},
    LanguageEntry{"is", "IS", 1039},  LanguageEntry{"it", "IT", 1040},
    LanguageEntry{"it", "CH", 2064},  LanguageEntry{"ja", "JP", 1041},
    LanguageEntry{"ko", "KR", 1042},  LanguageEntry{"lt", "LT", 1063},
    LanguageEntry{"lv", "LV", 1062},  LanguageEntry{"nb", "NO", 1044},
    LanguageEntry{"no", "NO", 1044},  LanguageEntry{"nn", "NO", 2068},
    LanguageEntry{"nl", "NL", 1043},  LanguageEntry{"nl", "BE", 2067},
    LanguageEntry{"pl", "PL", 1045},  LanguageEntry{"pt", "BR", 1046},
    LanguageEntry{"pt", "PT", 2070},  LanguageEntry{"ro", "RO", 1048},
    LanguageEntry{"ru", "RU", 1049},  LanguageEntry{"sk", "SK", 1051},
    LanguageEntry{"sl", "SI", 1060},  LanguageEntry{"sv", "SE", 1053},
    LanguageEntry{"sv", "FI", 2077},  LanguageEntry{"th", "TH", 1054},
    LanguageEntry{"tr", "TR", 1055},  LanguageEntry{"uk", "UA", 1058},
    LanguageEntry{"vi", "VN", 1066},  LanguageEntry{"zh", "CN", 2052},
    LanguageEntry{"zh", "TW", 1028},  LanguageEntry{"zh", "HK", 3076},
    LanguageEntry{"zh", "SG", 4100},
};

// Changes only ASCII letters; any other byte passes through unchanged, so a name with non-ASCII
// letters just matches no entry.
std::string AsciiCase(std::string_view text, bool upper) {
    std::string result(text);
    for (char& c : result) {
        if (upper && c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        } else if (!upper && c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

}  // namespace

std::uint16_t LanguageIdFromLocaleName(std::string_view localeName) {
    // language[_territory][.codeset][@modifier]; the codeset and modifier do not matter.
    const std::string_view name = localeName.substr(0, localeName.find_first_of(".@"));
    // Both '_' and '-' act as separators, so "en-GB" and "en_GB" match alike. The territory is
    // everything after the first separator.
    const std::size_t separator = name.find_first_of("_-");
    const std::string language = AsciiCase(name.substr(0, separator), false);
    const std::string territory = separator == std::string_view::npos
                                      ? std::string()
                                      : AsciiCase(name.substr(separator + 1), true);
    // main keeps the first row of the language as its fallback. For example, "de_BE" has no de/BE
    // row and gives 1031 from de_DE, "en" with no territory gives 1033, and "C" matches no
    // language and gives kDefaultLanguageId.
    std::optional<std::uint16_t> main;
    for (const LanguageEntry& entry : kLanguages) {
        if (entry.language != language) {
            continue;
        }
        if (entry.territory == territory) {
            return entry.id;
        }
        if (!main) {
            main = entry.id;
        }
    }
    return main.value_or(kDefaultLanguageId);
}

std::uint16_t GetUserDefaultLangId() {
#ifdef _WIN32
    // Windows knows the user's language itself.
    return platform::GetUserInterfaceLanguage();
#else
    // Checked in this order; an empty variable is skipped, so LANG can still decide when LC_ALL is
    // set but empty.
    for (const std::u16string_view variable : {u"LC_ALL", u"LC_MESSAGES", u"LANG"}) {
        const std::optional<std::u16string> value =
            platform::GetNonEmptyEnvironmentVariable(variable);
        if (value) {
            return LanguageIdFromLocaleName(platform::ToUtf8(*value));
        }
    }
    return kDefaultLanguageId;
#endif
}

// Returns the first row with the identifier, so 1044 gives "nb_NO.UTF-8" and never the "no" row;
// 3082 gives "es_ES.UTF-8".
std::string LocaleNameForLanguage(unsigned languageId) {
    for (const LanguageEntry& entry : kLanguages) {
        if (entry.id == languageId) {
            return std::string(entry.language) + "_" + std::string(entry.territory) + ".UTF-8";
        }
    }
    return {};
}

bool SetLocaleForLanguage(unsigned languageId) {
    const std::string name = LocaleNameForLanguage(languageId);
    // An empty name is refused before the platform is called, so an unknown identifier never
    // changes the locale.
    return !name.empty() && platform::SetProcessLocale(name);
}

}  // namespace shell
