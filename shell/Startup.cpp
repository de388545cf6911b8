/*
 * Runs a program's language start-up and turns its failures into text for the user. LoadLanguage
 * takes the program's folder, asks a SettingsReader for the language and builds the library path.
 * It switches to English when the language comes only from the locale and has no library. It then
 * loads and installs the library with an English fallback, compares text 1 with kLibraryVersion
 * and finally sets the locale. Each failure returns a StartupResult that carries a status, a fixed
 * English message and a detail line, and StartupErrorBoxText later builds the box text from that
 * result.
 */
#include "shell/Startup.h"

#include <memory>
#include <optional>

#include "platform/environment.h"
#include "platform/native_text.h"
#include "shell/ResourceLibrary.h"
#include "shell/SettingsReader.h"
#include "shell/UserLanguage.h"
#include "storage/UtilFile.h"

namespace shell {

using basics::FindMessageText;
using storage::GetPathFolder;

namespace {

// Builds the detail text for a wrong version; if text 1 is "6.3", the result is: its version text
// is "6.3", not "6.4".
std::string VersionProblem(const std::optional<std::u16string>& version) {
    if (!version) {
        return "it has no version text (text 1)";
    }
    return "its version text is \"" + platform::ToUtf8(*version) + "\", not \"" +
           platform::ToUtf8(kLibraryVersion) + "\"";
}

// The English library beside the program, for the windows' texts that the user's library
// lacks; null for English itself, or when the English library is not usable.
std::shared_ptr<const ResourceLibrary> EnglishFallback(const std::u16string& programFolder,
                                                       unsigned languageId,
                                                       std::u16string_view libraryName) {
    // No fallback is built for English itself, because it would only repeat the installed library.
    if (languageId == kDefaultLanguageId) {
        return nullptr;
    }
    std::optional<ResourceLibrary> english = ResourceLibrary::Load(
        LanguageLibraryPath(programFolder, kDefaultLanguageId, libraryName), nullptr);
    // nullptr is passed for the problem, so an unusable English library gives a null fallback
    // silently. A missing text 1 compares unequal, just as a different version does.
    if (!english || english->FindMessage(kLibraryVersionMessage) != kLibraryVersion) {
        return nullptr;
    }
    return std::make_shared<const ResourceLibrary>(std::move(*english));
}

}  // namespace

std::u16string GetProgramFolder() {
    const std::optional<std::u16string> path = platform::GetModulePath();
    if (!path) {
        return {};
    }
    return GetPathFolder(*path, false);
}

std::u16string LanguageLibraryPath(const std::u16string& programFolder, unsigned id,
                                   std::u16string_view libraryName) {
    // programFolder must already end with its separator. With the folder "/opt/p/", id 1031 and
    // the name "R.txt", the result is "/opt/p/LangId/1031/R.txt" where the separator is '/'. The
    // digits are ASCII, so widening each char gives the same character.
    std::u16string path = programFolder;
    path += u"LangId";
    path += storage::kNativeSeparator;
    for (const char c : std::to_string(id)) {
        path += static_cast<char16_t>(c);
    }
    path += storage::kNativeSeparator;
    path += libraryName;
    return path;
}

std::u16string StartupErrorBoxText(const StartupResult& startup, std::u16string_view program) {
    const std::u16string name(program);
    std::u16string text = startup.message + u"\n\n";
    // An empty libraryPath means LoadLanguage stopped before choosing a library, which happens
    // only when the program folder was not found.
    if (startup.libraryPath.empty()) {
        return text + name +
               u" cannot find the folder it was started from, so it cannot find its language "
               u"libraries. Reinstall " +
               name + u".";
    }
    const std::u16string library = storage::GetPathFileName(startup.libraryPath);
    const std::u16string folder = GetPathFolder(startup.libraryPath, true);
    const std::u16string remedy =
        u"\n\nReinstall " + name +
        u", or make sure that the LangId folder that came with this version of " + name +
        u" stands beside the program.";
    // Any other status, Ready included, gets the missing-or-damaged wording.
    if (startup.status == StartupStatus::WrongLibraryVersion) {
        return text + u"The language library " + library +
               u" in this folder belongs to another version of " + name + u":\n" + folder + remedy;
    }
    return text + name + u" looked for its language library " + library +
           u" in this folder, where it is missing, cannot be read or is damaged:\n" + folder +
           remedy;
}

StartupResult LoadLanguage(std::u16string_view libraryName) {
    return LoadLanguage(libraryName, GetProgramFolder());
}

StartupResult LoadLanguage(std::u16string_view libraryName, const std::u16string& programFolder) {
    StartupResult result;
    auto fail = [&result](StartupStatus status, std::u16string_view message, std::string detail) {
        result.status = status;
        result.message = message;
        result.detail = std::move(detail);
        return result;
    };
    if (programFolder.empty()) {
        // Without its own folder the program would look for its library relative to
        // wherever it was started; it looks nowhere instead.
        return fail(StartupStatus::CannotLoadLibrary, kCannotLoadLibraryText,
                    "the program's own folder cannot be found");
    }
    SettingsReader settings;
    // A fresh SettingsReader reads the setting on this first call. LangIdFromSetting below relies
    // on this call having been made first.
    result.languageId = settings.GetLangId();
    result.libraryPath = LanguageLibraryPath(programFolder, result.languageId, libraryName);
    // A language that only the locale names, and that has no library here, gives way to
    // English; a language the setting names is the user's choice and stays.
    if (!settings.LangIdFromSetting() && result.languageId != kDefaultLanguageId &&
        storage::GetPathKind(result.libraryPath) == storage::PathMissing) {
        // This happens only when GetPathKind reports PathMissing; a library that exists but cannot
        // be read keeps the locale's language and fails at Load below.
        result.languageId = kDefaultLanguageId;
        result.libraryPath = LanguageLibraryPath(programFolder, result.languageId, libraryName);
    }
    const std::string shownPath = platform::ToUtf8(result.libraryPath);

    std::string problem;
    std::optional<ResourceLibrary> library = ResourceLibrary::Load(result.libraryPath, &problem);
    if (!library) {
        // The library's own problem text usually names the file already.
        const bool named = problem.find(shownPath) != std::string::npos;
        return fail(StartupStatus::CannotLoadLibrary, kCannotLoadLibraryText,
                    named ? problem : shownPath + ": " + problem);
    }
    // The library is installed before its version is checked, because the check reads text 1
    // through basics::FindMessageText, which sees only installed text. The English fallback plays
    // no part in that check.
    InstallMessageLibrary(std::make_shared<const ResourceLibrary>(std::move(*library)),
                          EnglishFallback(programFolder, result.languageId, libraryName));

    const std::optional<std::u16string> version = FindMessageText(kLibraryVersionMessage);
    // An absent text 1 compares unequal to the version, so both a missing text and a different one
    // fail here.
    if (version != std::u16string_view(kLibraryVersion)) {
        return fail(StartupStatus::WrongLibraryVersion, kWrongLibraryVersionText,
                    shownPath + ": " + VersionProblem(version));
    }

    // The locale follows the language whose texts are shown.
    SetLocaleForLanguage(result.languageId);
    // Only this path reaches Ready. The result of SetLocaleForLanguage is ignored, so a locale the
    // system lacks does not stop the start-up.
    result.status = StartupStatus::Ready;
    return result;
}

}  // namespace shell
