// What both faces of a program do with a project: the lines each start logs, the folder
// the automatic start shows, and the errors a run raises instead of logging them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basics/Failure.h"
#include "basics/FormatString.h"
#include "platform/native_text.h"
#include "session/ConversionSession.h"
#include "session/RecoverySession.h"
#include "shell/ResourceLibrary.h"
#include "support/damaged_project.h"
#include "support/env_guard.h"
#include "support/log_recorder.h"
#include "support/message_fixture.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;

using session::RunOutcome;

namespace {

// Looks the number up in the library installed at the moment of the call, so a text read before
// Install changes the library can differ from one read after; a missing number becomes "?".
std::u16string Text(unsigned number) {
    return basics::FindMessageText(number).value_or(u"?");
}

// A recovery session with its log and the folders its automatic start showed.
struct WatchedRecovery {
    // Forwards to the session's automatic start with a callback that records, in order, each
    // folder the start asks to show.
    RunOutcome AutoStart(const std::u16string& path, bool desktop) {
        return session.AutoStart(
            path, desktop, [this](const std::u16string& target) { targets.push_back(target); });
    }

    // log must come before session: session is built with a reference to it, and members are built
    // in declaration order.
    LogRecorder log;
    session::RecoverySession session{log};
    std::vector<std::u16string> targets;
};

class RecoverySessionTest : public ::testing::Test {
  protected:
    // The desktop folder and the HOME and XDG_CONFIG_HOME variables are set before any session
    // runs, so desktop mode works in the test's temporary home; the English library is installed
    // unchanged.
    RecoverySessionTest() {
        fs::create_directories(Desktop());
        env_.Set("HOME", (project_.Temp().Path() / "home").string());
        env_.Set("XDG_CONFIG_HOME", (project_.Temp().Path() / "config").string());
        Install({});
    }
    // Removes the installed library so no later test sees this fixture's texts.
    ~RecoverySessionTest() override { shell::InstallMessageLibrary(nullptr); }

    // changes alters entries of the shipped English library; e.g. {{"303", std::nullopt}} takes
    // away the copy line's text.
    static void Install(const LibraryChanges& changes) {
        shell::InstallMessageLibrary(ShippedEnglishLibrary(u"SalvaneRes.txt", changes));
    }
    fs::path Desktop() const { return project_.Temp().Path() / "home" / "Desktop"; }
    // Builds the line desktop mode logs for a copy, from message 303's format and the copy's
    // folder name.
    std::u16string CopyName(const std::string& name) const {
        return basics::FormatString(Text(303), platform::FromNative(name));
    }

    // Members are destroyed in reverse order, so the environment is restored only after the
    // session and project are gone.
    EnvGuard env_;
    DamagedProject project_;
    WatchedRecovery session_;
};

TEST_F(RecoverySessionTest, TheAutomaticStartShowsTheFolderItRecovers) {
    const RunOutcome outcome = session_.AutoStart(project_.P(), false);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.errorText, u"");
    EXPECT_EQ(session_.targets, std::vector<std::u16string>{project_.P()});
    EXPECT_EQ(session_.log.lines,
              (std::vector<std::u16string>{Text(300), project_.P(), Text(301)}));
}

TEST_F(RecoverySessionTest, InDesktopModeItRecoversTheCopyAndShowsIt) {
    fs::create_directories(Desktop() / "Untitled.mdpj");
    const TreeSnapshot original = SnapshotTree(project_.Path());
    const RunOutcome outcome = session_.AutoStart(project_.P(), true);
    EXPECT_TRUE(outcome.succeeded);
    // With Untitled.mdpj taken, the copy goes to Untitled_0.mdpj, and the copy, not the given
    // folder, is shown.
    const std::u16string copy = ToU16(Desktop() / "Untitled_0.mdpj");
    EXPECT_EQ(session_.targets, std::vector<std::u16string>{copy});
    EXPECT_EQ(session_.log.lines, (std::vector<std::u16string>{CopyName("Untitled_0.mdpj"),
                                                               Text(300), copy, Text(301)}));
    EXPECT_EQ(SnapshotTree(project_.Path()), original);
}

TEST_F(RecoverySessionTest, WhatStopsTheAutomaticStart) {
    struct Case {
        const char* name;
        // Runs after the reset below, so it can undo the reset's work, such as the desktop folder
        // or the library.
        std::function<std::u16string()> arrange;  // gives the path to start on
        bool desktop;
        std::vector<std::u16string> lines;
        bool raised;  // an error text comes back
    };
    const std::u16string x = project_.P("notes/4.vhpt");
    const std::vector<Case> cases = {
        {"no folder",
         [] { return std::u16string(u"missing.mdpj"); },
         false,
         {Text(253), u"missing.mdpj"},
         false},
        {"no desktop",
         [&] {
             fs::remove_all(Desktop());
             return project_.P();
         },
         true,
         {Text(255)},
         false},
        {"the copy's line has no text",
         [&] {
             Install({{"303", std::nullopt}});
             return project_.P();
         },
         true,
         {Text(302)},
         true},
        {"a replay failure",
         [&] {
             fs::remove(project_.Path() / "notes" / "4.vhpt.old");
             return project_.P();
         },
         false,
         {Text(300), project_.P(), Text(253), x + u".old", Text(302)},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a reset project, a fresh desktop folder and the unchanged library,
        // since earlier cases remove the desktop, a backup file or a text.
        project_.Reset();
        fs::create_directories(Desktop());
        Install({});
        const std::u16string path = c.arrange();
        // A new session per case keeps earlier cases' lines and targets out of this one.
        WatchedRecovery session;
        const RunOutcome outcome = session.AutoStart(path, c.desktop);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(session.log.lines, c.lines);
        EXPECT_EQ(!outcome.errorText.empty(), c.raised) << platform::ToUtf8(outcome.errorText);
    }
}

TEST_F(RecoverySessionTest, TheStartButtonLeavesTheVerdictToTheRun) {
    {
        SCOPED_TRACE("an empty path");
        // An empty path logs the same two lines as a missing folder: message 253 and the empty
        // path.
        const RunOutcome outcome = session_.session.Start(u"");
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(session_.log.lines, (std::vector<std::u16string>{Text(253), u""}));
    }
    {
        SCOPED_TRACE("a replay failure: its error comes back, and no failure line is added");
        fs::remove(project_.Path() / "notes" / "4.vhpt.old");
        WatchedRecovery session;
        const RunOutcome outcome = session.session.Start(project_.P());
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.errorText, basics::FormatString(Text(260), project_.P("notes/4.vhpt")));
        ASSERT_FALSE(session.log.lines.empty());
        EXPECT_NE(session.log.lines.back(), Text(302));
        EXPECT_TRUE(session.targets.empty());
    }
}

struct WatchedConversion {
    LogRecorder log;
    session::ConversionSession session{log};
};

TEST(ConversionSessionTest, EachConversionEndsWithItsVerdict) {
    shell::InstallMessageLibrary(ShippedEnglishLibrary(u"VermutaRes.txt"));
    TempFolder temp;
    const fs::path project = temp.Path() / "P.mdpj";
    fixtures::MakeVersion4Project(project, 20);
    const std::u16string p = ToU16(project);
    WatchedConversion first;
    EXPECT_TRUE(first.session.Convert(p).succeeded);
    EXPECT_EQ(first.log.lines, (std::vector<std::u16string>{Text(300), p, Text(301)}));

    // Converting the already converted project still succeeds but logs message 305 filled with the
    // path in place of the 300 line and the path.
    WatchedConversion again;
    EXPECT_TRUE(again.session.Convert(p).succeeded);
    EXPECT_EQ(again.log.lines,
              (std::vector<std::u16string>{basics::FormatString(Text(305), p), Text(301)}));

    WatchedConversion empty;
    const RunOutcome outcome = empty.session.Convert(u"");
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_GE(empty.log.lines.size(), 2u);
    // Only the first line is searched for message 253, as the report holds other text around it.
    EXPECT_NE(empty.log.lines.front().find(Text(253)), std::u16string::npos)
        << "the error's report";
    EXPECT_EQ(empty.log.lines.back(), Text(302));
    shell::InstallMessageLibrary(nullptr);
}

}  // namespace

namespace {

// The replay text fills message 260 with the path when that message exists; without it, the path
// alone comes back, so the file is named either way.
TEST(ReplayStoppedText, NamesTheFileEvenWithoutItsText) {
    {
        const ScopedTestMessages texts({{260, u"Replay failed at %s."}});
        EXPECT_EQ(session::ReplayStoppedText(u"/p/.rcv/x"), u"Replay failed at /p/.rcv/x.");
    }
    // Only message 1 is installed here, so 260 has no text.
    const ScopedTestMessages withoutIt({{1, u"6.4"}});
    EXPECT_EQ(session::ReplayStoppedText(u"/p/.rcv/x"), u"/p/.rcv/x");
}

}  // namespace
