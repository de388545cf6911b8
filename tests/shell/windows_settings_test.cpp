// The settings that Windows keeps as system services: the registry under the settings
// store, the language of the user's interface and the shell's desktop folder.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/files.h"
#include "platform/testing/fault.h"
#include "platform/testing/registry.h"
#include "platform/user_profile.h"
#include "shell/DesktopFolder.h"
#include "shell/RegistryStore.h"
#include "shell/UserLanguage.h"
#include "storage/UtilFile.h"
#include "support/env_guard.h"
#include "support/fault_guard.h"
#include "support/registry_fixture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using platform::RegistryHive;

// A key of the test's own under the current user, removed when the test ends: tests
// that run side by side never share one.
class SystemRegistryTest : public ::testing::Test {
  protected:
    // Eight random bytes become sixteen hex digits in the key name, so tests running side by side
    // get different keys. QUORVEL_REGISTRY_DIR is unset through environment_.
    void SetUp() override {
        std::uint8_t random[8];
        ASSERT_TRUE(platform::GetRandomBytes(random, sizeof random));
        char name[2 * sizeof random + 1];
        for (std::size_t i = 0; i < sizeof random; ++i) {
            // Each call writes two digits and a terminator; byte 0x0a, for example, writes "0a".
            // The next call overwrites that terminator, and the last one fits because name has
            // room for seventeen chars.
            std::snprintf(name + 2 * i, 3, "%02x", random[i]);
        }
        // The iterator pair takes exactly the sixteen digits and not the terminator.
        key_ = u"Software\\Varnholt Project\\Tests\\" + std::u16string(name, name + 16);
        // The settings come from the registry only when no folder of files is named.
        environment_.Unset("QUORVEL_REGISTRY_DIR");
    }
    // EXPECT rather than ASSERT, so a key that could not be deleted is reported without hiding the
    // test's own result.
    void TearDown() override {
        EXPECT_TRUE(platform::testing::DeleteRegistryTree(RegistryHive::CurrentUser, key_));
    }
    // An ASSERT failure inside this helper returns only from the helper; the calling test carries
    // on.
    void Write(std::u16string_view name, std::uint32_t type, const Bytes& data) const {
        ASSERT_TRUE(platform::testing::WriteRegistryValue(RegistryHive::CurrentUser, key_, name,
                                                          type, data));
    }

    std::u16string key_;
    EnvGuard environment_;
    FaultGuard faults_;
};

// Each value must come back as its stored bytes whatever its type. The text value keeps its
// UTF-16LE units and its two-byte terminator.
TEST_F(SystemRegistryTest, ReadsEveryValueWithItsRawBytes) {
    // Larger than the first buffer the read tries, so that it must grow.
    const Bytes large(300, 0x5a);
    Write(u"LangId", platform::testing::kRegistryBinary, {0x11, 0x04});
    Write(u"Count", platform::testing::kRegistryDword, {0x07, 0x00, 0x00, 0x00});
    Write(u"Name", platform::testing::kRegistryText, {'Q', 0, 'v', 0, 0, 0});
    Write(u"Large", platform::testing::kRegistryBinary, large);

    const auto values = platform::ReadRegistryKey(RegistryHive::CurrentUser, key_);
    ASSERT_TRUE(values.has_value()) << platform::LastError();
    // Collecting the values into a map by name makes the check independent of the order in which
    // they are returned.
    std::map<std::u16string, Bytes> read;
    for (const platform::RegistryValue& value : *values) {
        read[value.name] = value.bytes;
    }
    EXPECT_EQ(read, (std::map<std::u16string, Bytes>{{u"LangId", {0x11, 0x04}},
                                                     {u"Count", {0x07, 0x00, 0x00, 0x00}},
                                                     {u"Name", {'Q', 0, 'v', 0, 0, 0}},
                                                     {u"Large", large}}));
}

TEST_F(SystemRegistryTest, TheSettingsStoreReadsTheRegistryWhenNoFilesAreNamed) {
    Write(u"LangId", platform::testing::kRegistryBinary, {0x11, 0x04});

    const std::optional<shell::RegistryKey> key =
        shell::RegistryKey::Open(shell::RegistryRoot::CurrentUser, key_);
    ASSERT_TRUE(key.has_value());
    // size goes in as the buffer's capacity, 4, and must come out as the bytes written, 2 for this
    // value.
    std::uint8_t data[4] = {};
    std::uint32_t size = sizeof data;
    // Value names are found whatever their case, as the registry finds them.
    ASSERT_TRUE(key->QueryValue(u"LANGID", data, size));
    EXPECT_EQ(Bytes(data, data + size), (Bytes{0x11, 0x04}));
    // A key under the current user is not found under the classes root.
    EXPECT_FALSE(shell::RegistryKey::Open(shell::RegistryRoot::ClassesRoot, key_).has_value());
}

// The registry holds 0x11,0x04 while the files say 07,04. Reading 07,04 shows that, once the
// fixture's files exist, the store reads them instead of the registry.
TEST_F(SystemRegistryTest, NamedFilesStandInForTheRegistry) {
    Write(u"LangId", platform::testing::kRegistryBinary, {0x11, 0x04});
    RegistryFixture files;
    std::string section = "[";
    // Narrowing each unit to char keeps its value because the key holds only ASCII: letters,
    // spaces, backslashes and hex digits.
    for (const char16_t c : key_) {
        section += static_cast<char>(c);
    }
    files.WriteCurrentUser(section + "]\n\"LangId\"=hex:07,04\n");

    const std::optional<shell::RegistryKey> key =
        shell::RegistryKey::Open(shell::RegistryRoot::CurrentUser, key_);
    ASSERT_TRUE(key.has_value());
    std::uint8_t data[4] = {};
    std::uint32_t size = sizeof data;
    ASSERT_TRUE(key->QueryValue(u"LangId", data, size));
    EXPECT_EQ(Bytes(data, data + size), (Bytes{0x07, 0x04}));
}

TEST_F(SystemRegistryTest, AMissingKeyIsNotFound) {
    EXPECT_FALSE(platform::ReadRegistryKey(RegistryHive::CurrentUser, key_).has_value());
    EXPECT_EQ(platform::LastError(), ENOENT);
    EXPECT_FALSE(shell::RegistryKey::Open(shell::RegistryRoot::CurrentUser, key_).has_value());
}

// Reset clears the previous pass's fault, so in each pass only one kind of call fails. Its EACCES
// must reach LastError and stop both readers.
TEST_F(SystemRegistryTest, AFailedCallReadsNothing) {
    Write(u"LangId", platform::testing::kRegistryBinary, {0x11, 0x04});
    for (const platform::Call call : {platform::Call::RegistryOpen, platform::Call::RegistryRead}) {
        SCOPED_TRACE(platform::CallName(call));
        platform::fault::Reset();
        platform::fault::FailCalls(call, EACCES);
        EXPECT_FALSE(platform::ReadRegistryKey(RegistryHive::CurrentUser, key_).has_value());
        EXPECT_EQ(platform::LastError(), EACCES);
        EXPECT_FALSE(shell::RegistryKey::Open(shell::RegistryRoot::CurrentUser, key_).has_value());
    }
}

TEST(UserLanguageTest, WindowsTakesTheInterfaceLanguageOverTheLocaleVariables) {
    const std::uint16_t interface = platform::GetUserInterfaceLanguage();
    // Variables that name another language than the interface's.
    const std::string other = interface == 0x0411 ? "de_DE.UTF-8" : "ja_JP.UTF-8";
    EnvGuard environment;
    environment.Set("LANG", other);
    environment.Set("LC_ALL", other);
    EXPECT_EQ(shell::GetUserDefaultLangId(), interface);
}

// The desktop must be an existing folder, equal to what the platform layer reports. When the
// shell-folder call fails with EIO, no folder is returned.
TEST(DesktopFolderTest, IsTheShellsFolder) {
    FaultGuard faults;
    const std::optional<std::u16string> desktop = shell::GetDesktopFolder();
    ASSERT_TRUE(desktop.has_value());
    EXPECT_EQ(storage::GetPathKind(*desktop), storage::PathFolder);
    EXPECT_EQ(desktop, platform::GetDesktopFolder());

    platform::fault::FailCalls(platform::Call::ShellFolder, EIO);
    EXPECT_FALSE(shell::GetDesktopFolder().has_value());
}

}  // namespace
