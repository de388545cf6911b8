// A settings store of its own for one test: a fresh temporary folder that
// QUORVEL_REGISTRY_DIR points to, with the locale variables under the test's control.
// Everything is put back when the fixture ends.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "support/env_guard.h"

class RegistryFixture {
  public:
    // The user's locale starts as `lang` in LANG, with LC_ALL and LC_MESSAGES unset.
    explicit RegistryFixture(const std::string& lang = "en_US.UTF-8");
    ~RegistryFixture();
    RegistryFixture(const RegistryFixture&) = delete;
    RegistryFixture& operator=(const RegistryFixture&) = delete;

    // Writes the file of HKEY_CURRENT_USER / HKEY_CLASSES_ROOT with exactly `text`.
    void WriteCurrentUser(std::string_view text) const;
    void WriteClassesRoot(std::string_view text) const;
    // A current-user file whose settings key holds "LangId" with the given data
    // (for instance "hex:11,04" or "dword:00000411").
    void WriteLangId(std::string_view data) const;

    // A folder of the fixture's own, removed with it.
    const std::filesystem::path& Folder() const { return folder_; }
    EnvGuard& Environment() { return environment_; }

  private:
    std::filesystem::path folder_;
    EnvGuard environment_;
};

// Whether the locale `lang` can stand for the user's language in a test. Windows keeps
// the user's language itself (the interface language), which no test can set: there a
// locale stands for it only when it names that language.
bool LocaleGivesUsersLanguage(const std::string& lang);

// Skips a test whose user's language is the locale `lang` where it cannot be.
#define SKIP_UNLESS_LOCALE_GIVES_USERS_LANGUAGE(lang)                                    \
    if (!LocaleGivesUsersLanguage(lang)) {                                               \
        GTEST_SKIP() << "the system keeps the user's language, which is not " << (lang); \
    }

// Writes `text` to `path` as it stands, creating the missing folders.
void WriteFixtureFile(const std::filesystem::path& path, std::string_view text);

// A fresh, empty folder under the system's temporary folder.
std::filesystem::path MakeScratchFolder(std::string_view prefix);
