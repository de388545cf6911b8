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

std::string VersionProblem(const std::optional<std::u16string>& version) {
    if (!version) {
        return "it has no version text (text 1)";
    }
    return "its version text is \"" + platform::ToUtf8(*version) + "\", not \"" +
           platform::ToUtf8(kLibraryVersion) + "\"";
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
    result.languageId = settings.GetLangId();
    result.libraryPath = LanguageLibraryPath(programFolder, result.languageId, libraryName);
    // A language that only the locale names, and that has no library here, gives way to
    // English; a language the setting names is the user's choice and stays.
    if (!settings.LangIdFromSetting() && result.languageId != kDefaultLanguageId &&
        storage::GetPathKind(result.libraryPath) == storage::PathMissing) {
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
    InstallMessageLibrary(std::make_shared<const ResourceLibrary>(std::move(*library)));

    const std::optional<std::u16string> version = FindMessageText(kLibraryVersionMessage);
    if (version != std::u16string_view(kLibraryVersion)) {
        return fail(StartupStatus::WrongLibraryVersion, kWrongLibraryVersionText,
                    shownPath + ": " + VersionProblem(version));
    }

    // The locale follows the language whose texts are shown.
    SetLocaleForLanguage(result.languageId);
    result.status = StartupStatus::Ready;
    return result;
}

}  // namespace shell
