/*
 * Gives a test its own settings folder and locale. The fixture makes a scratch folder, points
 * QUORVEL_REGISTRY_DIR at it, sets LANG through an EnvGuard, and writes into the folder the
 * per-hive .reg files the test asks for.
 */
#include "support/registry_fixture.h"

#include <fstream>
#include <random>

#include <gtest/gtest.h>

#include "shell/UserLanguage.h"

std::filesystem::path MakeScratchFolder(std::string_view prefix) {
    std::random_device random;
    for (;;) {
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             (std::string(prefix) + std::to_string(random()));
        // create_directory returns false when the name is taken, so a clash draws a new random
        // number; other failures throw.
        if (std::filesystem::create_directory(folder)) {
            return folder;
        }
    }
}

bool LocaleGivesUsersLanguage(const std::string& lang) {
#ifdef _WIN32
    return shell::LanguageIdFromLocaleName(lang) == shell::GetUserDefaultLangId();
#else
    (void)lang;
    return true;
#endif
}

void WriteFixtureFile(const std::filesystem::path& path, std::string_view text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    // ASSERT_TRUE in a void function returns only from this function, but the failure is still
    // recorded on the test.
    ASSERT_TRUE(file.good()) << "cannot write " << path;
}

RegistryFixture::RegistryFixture(const std::string& lang)
    : folder_(MakeScratchFolder("quorvel-settings-")) {
    environment_.Set("QUORVEL_REGISTRY_DIR", folder_.string());
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed to let lang decide.
    environment_.Unset("LC_ALL");
    environment_.Unset("LC_MESSAGES");
    environment_.Set("LANG", lang);
}

RegistryFixture::~RegistryFixture() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

void RegistryFixture::WriteCurrentUser(std::string_view text) const {
    WriteFixtureFile(folder_ / "HKEY_CURRENT_USER.reg", text);
}

void RegistryFixture::WriteClassesRoot(std::string_view text) const {
    WriteFixtureFile(folder_ / "HKEY_CLASSES_ROOT.reg", text);
}

void RegistryFixture::WriteLangId(std::string_view data) const {
    // With data "dword:00000411", the value line reads "LangId"=dword:00000411.
    WriteCurrentUser(
        "Windows Registry Editor Version 5.00\n\n"
        "[Software\\Varnholt Project\\Quorvel]\n\"LangId\"=" +
        std::string(data) + "\n");
}
