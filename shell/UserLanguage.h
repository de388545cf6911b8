// The user's language as a Windows language identifier (primary language in the low
// 10 bits, sublanguage in the high 6), taken from the POSIX locale; and the locale
// that a language identifier stands for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// US English: the language of the C and POSIX locales and of anything unknown.
inline constexpr std::uint16_t kDefaultLanguageId = 1033;

// The identifier of a locale name such as "de_DE.UTF-8", "en_GB", "ja_JP.eucJP" or
// "fr". A language without a known territory gives that language's main identifier;
// "C", "POSIX", empty and unknown names give kDefaultLanguageId.
std::uint16_t LanguageIdFromLocaleName(std::string_view localeName);

// The user's default language: the first of LC_ALL, LC_MESSAGES and LANG that is set
// and not empty, mapped by LanguageIdFromLocaleName. On Windows, the language of the
// user's interface.
std::uint16_t GetUserDefaultLangId();

// "ll_CC.UTF-8" for a known identifier; empty for an unknown one.
std::string LocaleNameForLanguage(unsigned languageId);

// Sets the process locale (every category) to the language's locale. An unknown
// identifier, or a locale that the system does not have, leaves the locale as it is
// and gives false.
bool SetLocaleForLanguage(unsigned languageId);

}  // namespace shell
