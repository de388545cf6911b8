// What --help says of the settings: our own file, and on Linux, without it, Quorvel's own
// under Wine (its prefix), which a folder of our own replaces.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/native_text.h"
#include "programs/Usage.h"
#include "shell/Startup.h"
#include "support/env_guard.h"

namespace {

constexpr programs::ProgramUsage kUsage{
    u"vermuta", u"Converts.", u"vermuta", u"vermuta --console P", u"", shell::kVermutaLibraryName};

TEST(UsageTest, TheHelpNamesQuorvelsSettingsUnderWineWhereTheyAreRead) {
    struct Case {
        const char* name;
        std::optional<std::string> ownFolder;  // QUORVEL_REGISTRY_DIR
        bool namesPrefix;
    };
#ifdef _WIN32
    const bool wine = false;  // Windows reads its own registry
#else
    const bool wine = true;
#endif
    const Case cases[] = {
        {"our file's usual place", std::nullopt, wine},
        {"a folder of our own", "/srv/settings", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EnvGuard environment;
        environment.Put("QUORVEL_REGISTRY_DIR", c.ownFolder);
        environment.Set("WINEPREFIX", "/srv/prefix");
        const std::string help = platform::ToUtf8(programs::HelpText(kUsage, u"/p/"));
        EXPECT_NE(help.find("Settings: "), std::string::npos);
        EXPECT_EQ(help.find("/srv/prefix/user.reg") != std::string::npos, c.namesPrefix) << help;
        EXPECT_EQ(help.find("WINEPREFIX names another prefix") != std::string::npos, c.namesPrefix);
    }
}

}  // namespace
