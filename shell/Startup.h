// The start of a program up to its first window: find the program's folder,
// choose the language, load and install that language's library, check its version
// and set the locale. Console runs stop here; the windows follow in programs/.
//
// Failure, here and in the rest of the shell: results. A start-up that cannot go on
// says so in its StartupResult; a setting that cannot be read falls back to its
// default; a settings or library file that is malformed counts as missing.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The only texts the programs carry themselves: no language library is usable when
// they are shown.
inline constexpr char16_t kCannotLoadLibraryText[] = u"Cannot load the resource DLL";
inline constexpr char16_t kWrongLibraryVersionText[] = u"Incorrect version of resource DLL";

// Text 1 of a usable library, compared whole and with case.
inline constexpr char16_t kLibraryVersion[] = u"6.4";
inline constexpr unsigned kLibraryVersionMessage = 1;

inline constexpr char16_t kSalvaneLibraryName[] = u"SalvaneRes.txt";
inline constexpr char16_t kVermutaLibraryName[] = u"VermutaRes.txt";

enum class StartupStatus { Ready, CannotLoadLibrary, WrongLibraryVersion };

struct StartupResult {
    StartupStatus status = StartupStatus::CannotLoadLibrary;
    // Empty when ready; else kCannotLoadLibraryText or kWrongLibraryVersionText.
    std::u16string message;
    // For the console's error stream: the library's path and what was wrong with it.
    std::string detail;
    // The language whose library was loaded.
    unsigned languageId = 0;
    std::u16string libraryPath;

    bool Ready() const { return status == StartupStatus::Ready; }
};

// The text of the box a program with windows shows when its start failed: the fixed text,
// the folder where it looked for its library and what the user can do. English, for no
// library is usable. `program`: the program's name ("Salvane").
std::u16string StartupErrorBoxText(const StartupResult& startup, std::u16string_view program);

// The running program's folder with its trailing '/'; empty when it cannot be found.
std::u16string GetProgramFolder();

// programFolder + "LangId/" + id in decimal + "/" + libraryName.
std::u16string LanguageLibraryPath(const std::u16string& programFolder, unsigned id,
                                   std::u16string_view libraryName);

// Loads the library `libraryName` of the user's language beside the running program
// (English when the language comes from the locale and has no library there), makes it
// the source of every message text, checks its version and sets the locale.
// On failure nothing after the failed step is done; a library whose version is wrong
// stays installed, as it would stay loaded until the program ends.
StartupResult LoadLanguage(std::u16string_view libraryName);
// The same with the program's folder given (with its trailing '/').
StartupResult LoadLanguage(std::u16string_view libraryName, const std::u16string& programFolder);

}  // namespace shell
