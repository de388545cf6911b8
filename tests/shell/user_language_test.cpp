// The user's language from the POSIX locale, and the locale of a language identifier.
#include <clocale>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "shell/UserLanguage.h"
#include "support/env_guard.h"

using namespace shell;

namespace {

// One forward-mapping case: the locale string handed to LanguageIdFromLocaleName and the 16-bit
// identifier it must return.
struct LocaleCase {
    const char* locale;
    std::uint16_t expected;
};

// Names the case in failure messages.
void PrintTo(const LocaleCase& c, std::ostream* os) {
    *os << "\"" << c.locale << "\"";
}

class LocaleNameTest : public testing::TestWithParam<LocaleCase> {};

// Only the name-to-identifier direction is checked here. The locale is streamed after the check so
// a failure names the string even without PrintTo.
TEST_P(LocaleNameTest, MapsToTheLanguageIdentifier) {
    EXPECT_EQ(LanguageIdFromLocaleName(GetParam().locale), GetParam().expected)
        << GetParam().locale;
}

// The territory picks the variant: de_DE gives 1031 and de_CH gives 2055. Codeset and @modifier
// suffixes do not change the result. A bare language, or a territory the table lacks, gives the
// language's first entry: de and de_XX both give 1031. Upper case and a hyphen are accepted, as
// DE_de and de-DE show. C, POSIX, "", xx_YY, a name with no language part (_DE) and a three-letter
// code (deu_DE) all give 1033, the same as en_US.
INSTANTIATE_TEST_SUITE_P(
    Names, LocaleNameTest,
    testing::Values(
        LocaleCase{"de_DE.UTF-8", 1031}, LocaleCase{"de_CH.UTF-8", 2055},
        LocaleCase{"de_AT@euro", 3079}, LocaleCase{"de", 1031}, LocaleCase{"de_XX", 1031},
        LocaleCase{"en_US", 1033}, LocaleCase{"en_US.UTF-8", 1033}, LocaleCase{"en_GB", 2057},
        LocaleCase{"en_AU.UTF-8", 3081}, LocaleCase{"en_CA", 4105}, LocaleCase{"en", 1033},
        LocaleCase{"fr_FR", 1036}, LocaleCase{"fr_CA", 3084}, LocaleCase{"fr_CH", 4108},
        LocaleCase{"fr_BE.UTF-8", 2060}, LocaleCase{"fr", 1036}, LocaleCase{"es_ES", 3082},
        LocaleCase{"es_MX", 2058}, LocaleCase{"es", 3082}, LocaleCase{"it_IT", 1040},
        LocaleCase{"it_CH", 2064}, LocaleCase{"ja_JP", 1041}, LocaleCase{"ja_JP.eucJP", 1041},
        LocaleCase{"ja", 1041}, LocaleCase{"ko_KR.UTF-8", 1042}, LocaleCase{"zh_CN.GB18030", 2052},
        LocaleCase{"zh_TW.UTF-8", 1028}, LocaleCase{"zh", 2052}, LocaleCase{"nl_NL", 1043},
        LocaleCase{"nl_BE", 2067}, LocaleCase{"pt_BR", 1046}, LocaleCase{"pt_PT", 2070},
        LocaleCase{"pt", 1046}, LocaleCase{"ru_RU.UTF-8", 1049}, LocaleCase{"pl_PL", 1045},
        LocaleCase{"sv_SE", 1053}, LocaleCase{"da_DK", 1030}, LocaleCase{"nb_NO", 1044},
        LocaleCase{"no_NO", 1044}, LocaleCase{"nn_NO", 2068}, LocaleCase{"fi_FI", 1035},
        LocaleCase{"cs_CZ", 1029}, LocaleCase{"hu_HU", 1038}, LocaleCase{"tr_TR.UTF-8", 1055},
        LocaleCase{"el_GR", 1032}, LocaleCase{"DE_de", 1031}, LocaleCase{"de-DE", 1031},
        LocaleCase{"C", 1033}, LocaleCase{"C.UTF-8", 1033}, LocaleCase{"POSIX", 1033},
        LocaleCase{"", 1033}, LocaleCase{"xx_YY", 1033}, LocaleCase{"_DE", 1033},
        LocaleCase{"deu_DE", 1033}));

// One value per variable, with nullopt meaning the variable is absent. All three are put in every
// case, so a value already in the process's environment cannot reach the result.
struct EnvironmentCase {
    const char* name;
    std::optional<std::string> lcAll;
    std::optional<std::string> lcMessages;
    std::optional<std::string> lang;
    std::uint16_t expected;
};

// Names the case in failure messages.
void PrintTo(const EnvironmentCase& c, std::ostream* os) {
    *os << c.name;
}

class UserDefaultLanguageTest : public testing::TestWithParam<EnvironmentCase> {};

// The cases fix the order LC_ALL, then LC_MESSAGES, then LANG. The first variable with a non-empty
// value decides the identifier, and 1033 results when none is set.
TEST_P(UserDefaultLanguageTest, FirstSetVariableCounts) {
#ifdef _WIN32
    // GTEST_SKIP returns from the test body, so on Windows the variables are never touched.
    GTEST_SKIP() << "Windows takes the interface language, whatever the variables say";
#endif
    const EnvironmentCase& c = GetParam();
    EnvGuard environment;
    environment.Put("LC_ALL", c.lcAll);
    environment.Put("LC_MESSAGES", c.lcMessages);
    environment.Put("LANG", c.lang);
    EXPECT_EQ(GetUserDefaultLangId(), c.expected);
}

// "EmptyCountsAsUnset" shows that empty values are passed over: LC_ALL and LC_MESSAGES are both
// "", so LANG=fr_CA.UTF-8 gives 3084. "CWinsWhenSetFirst" shows that "C" is not passed over:
// LC_ALL=C gives 1033 even though LANG names German. The last argument names each generated test
// after its case.
INSTANTIATE_TEST_SUITE_P(
    Environment, UserDefaultLanguageTest,
    testing::Values(
        EnvironmentCase{"NothingSet", std::nullopt, std::nullopt, std::nullopt, 1033},
        EnvironmentCase{"Lang", std::nullopt, std::nullopt, "de_DE.UTF-8", 1031},
        EnvironmentCase{"AllWinsOverLang", "ja_JP.UTF-8", std::nullopt, "de_DE.UTF-8", 1041},
        EnvironmentCase{"AllWinsOverMessages", "ja_JP.UTF-8", "fr_FR", "de_DE", 1041},
        EnvironmentCase{"MessagesWinOverLang", std::nullopt, "en_GB.UTF-8", "de_DE", 2057},
        EnvironmentCase{"EmptyCountsAsUnset", "", "", "fr_CA.UTF-8", 3084},
        EnvironmentCase{"CWinsWhenSetFirst", "C", std::nullopt, "de_DE.UTF-8", 1033},
        EnvironmentCase{"PosixLang", std::nullopt, std::nullopt, "POSIX", 1033},
        EnvironmentCase{"UnknownLang", std::nullopt, std::nullopt, "tlh_QO", 1033}),
    [](const testing::TestParamInfo<EnvironmentCase>& info) { return info.param.name; });

// One reverse-mapping case: the identifier given to LocaleNameForLanguage and the name expected
// back.
struct ReverseCase {
    unsigned id;
    const char* locale;  // empty: not known
};

// Names the case in failure messages.
void PrintTo(const ReverseCase& c, std::ostream* os) {
    *os << c.id;
}

class LocaleForLanguageTest : public testing::TestWithParam<ReverseCase> {};

// Each name returned for a known identifier is fed back through LanguageIdFromLocaleName and must
// give the same identifier, so the two tables cannot drift apart for these entries.
TEST_P(LocaleForLanguageTest, NamesTheUtf8Locale) {
    const ReverseCase& c = GetParam();
    EXPECT_EQ(LocaleNameForLanguage(c.id), c.locale);
    // An empty expected name marks an identifier with no locale, and a round trip is meaningless
    // for it.
    if (*c.locale != '\0') {
        EXPECT_EQ(LanguageIdFromLocaleName(c.locale), c.id);
    }
}

// Every known name has the .UTF-8 form. 0x0411 + 0x10000 is 0x10411, whose low 16 bits are 0x0411
// = 1041, the ja_JP identifier. Requiring "" for it means the whole unsigned value is looked up,
// not a value cut down to 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Identifiers, LocaleForLanguageTest,
    testing::Values(ReverseCase{1031, "de_DE.UTF-8"}, ReverseCase{1033, "en_US.UTF-8"},
                    ReverseCase{2057, "en_GB.UTF-8"}, ReverseCase{3081, "en_AU.UTF-8"},
                    ReverseCase{4105, "en_CA.UTF-8"}, ReverseCase{1036, "fr_FR.UTF-8"},
                    ReverseCase{3084, "fr_CA.UTF-8"}, ReverseCase{4108, "fr_CH.UTF-8"},
                    ReverseCase{2060, "fr_BE.UTF-8"}, ReverseCase{3082, "es_ES.UTF-8"},
                    ReverseCase{1040, "it_IT.UTF-8"}, ReverseCase{1041, "ja_JP.UTF-8"},
                    ReverseCase{1042, "ko_KR.UTF-8"}, ReverseCase{2052, "zh_CN.UTF-8"},
                    ReverseCase{1028, "zh_TW.UTF-8"}, ReverseCase{1043, "nl_NL.UTF-8"},
                    ReverseCase{1046, "pt_BR.UTF-8"}, ReverseCase{2070, "pt_PT.UTF-8"},
                    ReverseCase{1049, "ru_RU.UTF-8"}, ReverseCase{1045, "pl_PL.UTF-8"},
                    ReverseCase{1053, "sv_SE.UTF-8"}, ReverseCase{1030, "da_DK.UTF-8"},
                    ReverseCase{1044, "nb_NO.UTF-8"}, ReverseCase{1035, "fi_FI.UTF-8"},
                    ReverseCase{1029, "cs_CZ.UTF-8"}, ReverseCase{1038, "hu_HU.UTF-8"},
                    ReverseCase{1055, "tr_TR.UTF-8"}, ReverseCase{1032, "el_GR.UTF-8"},
                    ReverseCase{0, ""}, ReverseCase{0x0411 + 0x10000, ""}, ReverseCase{0x7F, ""}));

// Puts the process locale back when a case ends.
class LocaleScope {
  public:
    // The name from setlocale's query is copied into a string because standard C lets a later
    // setlocale call overwrite the returned buffer.
    LocaleScope() : saved_(std::setlocale(LC_ALL, nullptr)) {}
    ~LocaleScope() { std::setlocale(LC_ALL, saved_.c_str()); }
    // Copying is deleted so that two scopes can never restore the same saved locale.
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

  private:
    std::string saved_;
};

// Starting from "C" makes the check exact: an unknown identifier returns false and leaves the
// process locale at "C".
TEST(SetLocaleForLanguageTest, UnknownIdentifierLeavesTheLocale) {
    LocaleScope scope;
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    EXPECT_FALSE(SetLocaleForLanguage(0x7F));
    EXPECT_STREQ(std::setlocale(LC_ALL, nullptr), "C");
}

// Each identifier's locale may or may not be installed on the machine running the test. The test
// first probes by setting the name directly, then resets to "C", then calls SetLocaleForLanguage.
// The call must return what the probe found and must leave either that name or "C" in place.
TEST(SetLocaleForLanguageTest, KnownIdentifierSetsItsLocaleWhenTheSystemHasIt) {
    LocaleScope scope;
    for (const unsigned id : {1031u, 1033u, 1041u}) {
        ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
        const std::string name = LocaleNameForLanguage(id);
        // Whether the system has the locale decides the outcome; both are checked.
        const bool installed = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        // This reset makes sure a successful call cannot be confused with the locale the probe
        // left behind.
        ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);

        EXPECT_EQ(SetLocaleForLanguage(id), installed) << name;
        const std::string now = std::setlocale(LC_ALL, nullptr);
        EXPECT_EQ(now, installed ? name : "C") << name;
    }
}

}  // namespace
