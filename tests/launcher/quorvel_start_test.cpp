// How Launchory starts the Quorvel.exe beside it: a Linux program itself, a Windows
// program through the wine on the search path, with the one switch either way.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "launch_fixture.h"
#include "launcher/QuorvelStart.h"
#include "platform/native_text.h"
#include "support/env_guard.h"

namespace {

using launch_test::LaunchFolder;
namespace fs = std::filesystem;

// Only Windows and LinkToWindows are expected to need wine.
enum class Kind { Linux, Windows, LinkToWindows, OtherText, OneByte, Missing, Folder };

struct KindCase {
    const char* name;
    Kind kind;
    bool throughWine;  // whether it is started through wine
};

// Names the case in failure messages.
void PrintTo(const KindCase& c, std::ostream* out) {
    *out << c.name;
}

// Makes Quorvel.exe of `kind` in `folder`.
void MakeQuorvel(LaunchFolder& folder, Kind kind) {
    // Every kind uses this one name, the path that HistoryViewStart is given.
    const fs::path quorvel = folder.Path() / "Quorvel.exe";
    switch (kind) {
        case Kind::Linux:
            folder.AddStandIn("exit 0");
            break;
        case Kind::Windows:
            folder.AddWindowsProgram();
            break;
        case Kind::LinkToWindows:
            // A link to a program in a Wine prefix, say: the start follows it, so the
            // check must.
            fs::rename(folder.AddWindowsProgram(), folder.Path() / "Windows Quorvel.exe");
            // The link's name differs from its target's, so only the target's content can mark it
            // as a Windows program.
            fs::create_symlink(folder.Path() / "Windows Quorvel.exe", quorvel);
            break;
        case Kind::OtherText:
            // The text starts with the Windows mark's two letters in reverse order, so it must not
            // count as a Windows program.
            std::ofstream(quorvel) << "ZM not a program\n";
            break;
        case Kind::OneByte:
            // The first byte of the mark alone, too short to count.
            std::ofstream(quorvel) << "M";
            break;
        // Nothing is created; like Folder, this still expects a direct start, even when no wine is
        // found.
        case Kind::Missing:
            break;
        case Kind::Folder:
            fs::create_directory(quorvel);
            break;
    }
}

class HistoryViewStartTest : public testing::TestWithParam<KindCase> {};

// HistoryViewStart is called twice, with and without the fake wine on PATH. A wine start has wine
// as the program, then Quorvel's path and the switch, and gives nothing when wine is missing;
// every other kind gets the same direct command either way.
TEST_P(HistoryViewStartTest, StartsTheRightProgram) {
    const KindCase& c = GetParam();
    LaunchFolder folder;
    MakeQuorvel(folder, c.kind);
    LaunchFolder wineFolder("bin");
    const fs::path wine = wineFolder.AddFakeWine("exit 0");
    LaunchFolder emptyFolder("empty");
    const std::u16string quorvel = platform::FromNative((folder.Path() / "Quorvel.exe").string());
    const std::u16string winePath = platform::FromNative(wine.string());

    EnvGuard environment;
    // The empty folder comes first, so the search has to pass over a folder without wine.
    environment.Set("PATH", emptyFolder.Path().string() + ":" + wineFolder.Path().string());
    const std::optional<launcher::StartCommand> withWine = launcher::HistoryViewStart(quorvel);
    // PATH is changed between the two calls, so each call sees only the PATH set before it.
    environment.Set("PATH", emptyFolder.Path().string());
    const std::optional<launcher::StartCommand> withoutWine = launcher::HistoryViewStart(quorvel);

    ASSERT_TRUE(withWine.has_value());
    if (c.throughWine) {
        EXPECT_EQ(withWine->program, winePath);
        EXPECT_EQ(withWine->arguments,
                  (std::vector<std::u16string>{winePath, quorvel, u"-histview"}));
        EXPECT_FALSE(withoutWine.has_value());
        return;
    }
    for (const std::optional<launcher::StartCommand>& start : {withWine, withoutWine}) {
        ASSERT_TRUE(start.has_value());
        EXPECT_EQ(start->program, quorvel);
        EXPECT_EQ(start->arguments, (std::vector<std::u16string>{quorvel, u"-histview"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, HistoryViewStartTest,
    testing::Values(KindCase{"LinuxProgram", Kind::Linux, false},
                    KindCase{"WindowsProgram", Kind::Windows, true},
                    KindCase{"LinkToAWindowsProgram", Kind::LinkToWindows, true},
                    KindCase{"OtherText", Kind::OtherText, false},
                    KindCase{"OneByte", Kind::OneByte, false},
                    KindCase{"Missing", Kind::Missing, false},
                    KindCase{"Folder", Kind::Folder, false}),
    [](const testing::TestParamInfo<KindCase>& info) { return info.param.name; });

}  // namespace
