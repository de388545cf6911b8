// salvane --console [--desktop] as a user runs it: the built program, the shipped
// English texts, another process holding the project's lock.
#include <gtest/gtest.h>

#include "basics/FormatString.h"
#include "platform/files.h"
#include "platform/native_text.h"
#include "shell/ResourceLibrary.h"
#include "support/damaged_project.h"
#include "support/message_fixture.h"
#include "support/program_runner.h"
#include "tools/fixtures/JournalBuilder.h"

using namespace basics;
using namespace shell;

namespace {

namespace fs = std::filesystem;

// A file or folder held by this process, as another program would hold it, while a run
// is started from the test.
class HeldEntry {
  public:
    // Opens the entry through the platform layer with the given mode and keeps the handle for the
    // object's lifetime, so the hold spans exactly its scope. A failed open is recorded with the
    // path and the platform's last error, but the test goes on and the destructor then skips the
    // close.
    HeldEntry(const fs::path& path, const platform::OpenMode& mode)
        : handle_(platform::OpenFile(ToU16(path), mode)) {
        EXPECT_NE(handle_, platform::kInvalidHandle) << path << ": " << platform::LastError();
    }
    ~HeldEntry() {
        if (handle_ != platform::kInvalidHandle) {
            platform::CloseFile(handle_);
        }
    }
    // Copying is deleted so one object owns the handle and it is closed only once.
    HeldEntry(const HeldEntry&) = delete;
    HeldEntry& operator=(const HeldEntry&) = delete;

  private:
    platform::Handle handle_;
};

class SalvaneConsoleTest : public ::testing::Test {
  protected:
    // Each test starts with a Desktop folder under its own home, where desktop mode puts its copy.
    // The English library is loaded from the shipped texts, so expected lines use the same words
    // the program prints. If loading fails, the expectation records it and library_ keeps its
    // default value.
    SalvaneConsoleTest() {
        fs::create_directories(Root() / "home" / "Desktop");
        auto library = ResourceLibrary::Load(ShippedLibraryPath(1033, u"SalvaneRes.txt"), nullptr);
        EXPECT_TRUE(library.has_value());
        if (library) {
            library_ = *library;
        }
    }

    fs::path Root() const { return project_.Temp().Path(); }
    fs::path Desktop() const { return Root() / "home" / "Desktop"; }
    std::string P() const { return project_.Path().string(); }

    // Runs the program with English texts and a home folder of the test's own.
    ProgramOutcome Salvane(const std::vector<std::string>& arguments) {
        // The settings folder, HOME and XDG_CONFIG_HOME all point inside the temporary root, so a
        // run reads and writes no real user's settings and its desktop is Desktop().
        return RunProgram(Root(), "salvane", arguments,
                          {"QUORVEL_REGISTRY_DIR=" + (Root() / "settings").string(),
                           "HOME=" + (Root() / "home").string(),
                           "XDG_CONFIG_HOME=" + (Root() / "config").string()});
    }

    // Looks the number up in the shipped library and converts it to UTF-8 to match standard
    // output; a missing number becomes "?".
    std::string Text(unsigned number) const {
        return platform::ToUtf8(library_.FindMessage(number).value_or(u"?"));
    }
    // Ends every line with a newline, the last included, as the program prints them; e.g. {"a",
    // "b"} gives "a\nb\n".
    std::string Lines(std::initializer_list<std::string> lines) const {
        std::string text;
        for (const std::string& line : lines) {
            text += line + "\n";
        }
        return text;
    }

    DamagedProject project_;
    ResourceLibrary library_;
};

TEST_F(SalvaneConsoleTest, RecoversTheProjectAndASecondRunChangesNothing) {
    const ProgramOutcome first = Salvane({"--console", P()});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, Lines({Text(300), P(), Text(301)}));
    // This snapshot is compared whole with the tree after the second run, key identifiers
    // included, so any change the second run makes fails the test.
    const TreeSnapshot recovered = SnapshotTree(project_.Path());
    // Key identifiers are left out of this comparison; the rest of the recovered tree must match
    // the expected one.
    EXPECT_EQ(WithoutKeyIdentifiers(recovered), RecoveredTree());

    const ProgramOutcome second = Salvane({"-console", P()});
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(SnapshotTree(project_.Path()), recovered);
}

TEST_F(SalvaneConsoleTest, DesktopModeRecoversTheFirstFreeCopy) {
    // Untitled.mdpj and Untitled_0.mdpj are taken, so the first free name is Untitled_1.mdpj.
    fs::create_directories(Desktop() / "Untitled.mdpj");
    fs::create_directories(Desktop() / "Untitled_0.mdpj");
    const TreeSnapshot original = SnapshotTree(project_.Path());
    const ProgramOutcome outcome = Salvane({"--console", "--Desktop", P()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string copy = (Desktop() / "Untitled_1.mdpj").string();
    std::u16string format;
    // The copy line's text is a format: it is turned into UTF-16, filled with the copy's folder
    // name, and turned back to UTF-8 to compare with standard output.
    platform::FromUtf8(Text(303), format);
    EXPECT_EQ(outcome.out, Lines({platform::ToUtf8(FormatString(format, u"Untitled_1.mdpj")),
                                  Text(300), copy, Text(301)}));
    EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(copy)), RecoveredTree());
    // Desktop mode recovers only the copy, so the given folder must match its snapshot from before
    // the run.
    EXPECT_EQ(SnapshotTree(project_.Path()), original) << "the folder given is left as it was";
}

TEST_F(SalvaneConsoleTest, DesktopModeFailuresLogTheirMessageAndRunNothing) {
    const TreeSnapshot original = SnapshotTree(project_.Path());
    {
        SCOPED_TRACE("the copy fails: a file of the project is held by another program");
        // The file is held exclusively while the run copies the project, so the copy fails with
        // status 1 and a single line. The hold ends with the block, before the next case runs.
        const HeldEntry held(project_.Path() / "notes" / "4.vhpt", platform::kUpdateExclusive);
        const ProgramOutcome outcome = Salvane({"--console", "--desktop", P()});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, Lines({Text(254)}));
    }
    {
        SCOPED_TRACE("no desktop folder");
        // With the desktop folder gone the copy has nowhere to go; this runs after the first
        // block, so the held file is already released.
        fs::remove_all(Desktop());
        const ProgramOutcome outcome = Salvane({"--console", "--desktop", P()});
        EXPECT_EQ(outcome.status, 1);
        EXPECT_EQ(outcome.out, Lines({Text(255)}));
    }
    // Neither failure may touch the given project.
    EXPECT_EQ(SnapshotTree(project_.Path()), original);
}

TEST_F(SalvaneConsoleTest, AnotherProcessHoldingTheLockKeepsTheRunOut) {
    // The test holds the owner folder while salvane runs, as a first salvane would.
    const std::string own = (project_.Path() / ".own").string();
    const TreeSnapshot before = SnapshotTree(project_.Path());
    // The hold lasts until the test ends, across the whole run; the expected lines show the run
    // naming the held folder and then message 273.
    const HeldEntry held(own, platform::kHoldFolder);
    const ProgramOutcome outcome = Salvane({"--console", P()});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, Lines({Text(300), P(), Text(257), own, Text(273), Text(302)}));
    // The refused run leaves the tree as it was before the hold.
    EXPECT_EQ(SnapshotTree(project_.Path()), before);
}

TEST_F(SalvaneConsoleTest, ReplayFailurePrintsItsLinesAndTheErrorOnStandardError) {
    // Removing the .old file makes the replay fail: standard output names the missing .old path,
    // while standard error carries message 260 filled with the file itself.
    fs::remove(project_.Path() / "notes" / "4.vhpt.old");
    const ProgramOutcome outcome = Salvane({"--console", P()});
    EXPECT_EQ(outcome.status, 1);
    const std::string x = (project_.Path() / "notes" / "4.vhpt").string();
    EXPECT_EQ(outcome.out, Lines({Text(300), P(), Text(253), x + ".old", Text(302)}));
    std::u16string format;
    platform::FromUtf8(Text(260), format);
    EXPECT_EQ(outcome.err, platform::ToUtf8(FormatString(format, platform::FromNative(x))) + "\n");
}

TEST_F(SalvaneConsoleTest, PathThatIsNoFolderAndUsageErrors) {
    // A path that does not exist gives status 1 and two lines: message 253 and the path as given.
    const ProgramOutcome missing = Salvane({"--console", "missing.mdpj"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, Lines({Text(253), "missing.mdpj"}));
    // Each list is refused before any work: no project, an unknown option, or two projects. Each
    // gives status 2, nothing on standard output and the same usage text on standard error.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"--console"}, {"--console", "--fast", "x.mdpj"}, {"--console", "a.mdpj", "b.mdpj"}}) {
        // Traced by the last argument so a failing case can be told apart.
        SCOPED_TRACE(arguments.back());
        const ProgramOutcome outcome = Salvane(arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_EQ(outcome.err,
                  "usage: salvane [--desktop] [PROJECT.mdpj]\n"
                  "       salvane --console [--desktop] PROJECT.mdpj\n"
                  "       salvane --check PROJECT.mdpj\n"
                  "       salvane --help | -h | --version\n"
                  "Try 'salvane --help' for more.\n");
    }
}

}  // namespace

// The check changes nothing and answers by status: 3 while a recovery has work to do, 0 once a
// recovery has run, 1 for a path that fails, 2 when combined with --desktop.
TEST_F(SalvaneConsoleTest, CheckTellsByItsStatusWhatARecoveryWouldDo) {
    const TreeSnapshot before = SnapshotTree(project_.Path());
    const ProgramOutcome work = Salvane({"--check", P()});
    EXPECT_EQ(work.status, 3) << work.err;
    // Only the start of the output is compared, since the lines after it depend on the work found.
    EXPECT_EQ(work.out.substr(0, Text(320).size()), Text(320));
    EXPECT_EQ(SnapshotTree(project_.Path()), before);

    // A real recovery in between leaves the next check nothing to do.
    EXPECT_EQ(Salvane({"--console", P()}).status, 0);
    const ProgramOutcome nothing = Salvane({"--check", P()});
    EXPECT_EQ(nothing.status, 0) << nothing.err;
    EXPECT_EQ(nothing.out, Lines({Text(320), P(), Text(334)}));

    const ProgramOutcome failing = Salvane({"--check", "missing.mdpj"});
    EXPECT_EQ(failing.status, 1);
    EXPECT_EQ(failing.out, Lines({Text(253), "missing.mdpj", Text(326)}));
    EXPECT_EQ(Salvane({"--check", "--desktop", P()}).status, 2);
}
