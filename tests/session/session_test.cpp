// What both faces of a program do with a project: the lines each start logs, the folder
// the automatic start shows, and the errors a run raises instead of logging them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "basics/FormatString.h"
#include "basics/XeException.h"
#include "platform/native_text.h"
#include "session/ConversionSession.h"
#include "session/RecoverySession.h"
#include "shell/ResourceLibrary.h"
#include "support/damaged_project.h"
#include "support/env_guard.h"
#include "support/message_fixture.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;

using session::RunOutcome;

namespace {

std::u16string Text(unsigned number) {
    return basics::FindMessageText(number).value_or(u"?");
}

class RecordingRecovery : public session::RecoverySession {
  public:
    void AppendLogLine(const std::u16string& text) override { lines.push_back(text); }
    void ShowTarget(const std::u16string& target) override { targets.push_back(target); }

    std::vector<std::u16string> lines;
    std::vector<std::u16string> targets;
};

class RecoverySessionTest : public ::testing::Test {
  protected:
    RecoverySessionTest() {
        fs::create_directories(Desktop());
        env_.Set("HOME", (project_.Temp().Path() / "home").string());
        env_.Set("XDG_CONFIG_HOME", (project_.Temp().Path() / "config").string());
        Install({});
    }
    ~RecoverySessionTest() override { shell::InstallMessageLibrary(nullptr); }

    static void Install(const LibraryChanges& changes) {
        shell::InstallMessageLibrary(ShippedEnglishLibrary(u"SalvaneRes.txt", changes));
    }
    fs::path Desktop() const { return project_.Temp().Path() / "home" / "Desktop"; }
    std::u16string CopyName(const std::string& name) const {
        return basics::FormatString(Text(303), platform::FromNative(name));
    }

    EnvGuard env_;
    DamagedProject project_;
    RecordingRecovery session_;
};

TEST_F(RecoverySessionTest, TheAutomaticStartShowsTheFolderItRecovers) {
    const RunOutcome outcome = session_.AutoStart(project_.P(), false);
    EXPECT_TRUE(outcome.succeeded);
    EXPECT_EQ(outcome.errorText, u"");
    EXPECT_EQ(session_.targets, std::vector<std::u16string>{project_.P()});
    EXPECT_EQ(session_.lines, (std::vector<std::u16string>{Text(300), project_.P(), Text(301)}));
}

TEST_F(RecoverySessionTest, InDesktopModeItRecoversTheCopyAndShowsIt) {
    fs::create_directories(Desktop() / "Untitled.mdpj");
    const TreeSnapshot original = SnapshotTree(project_.Path());
    const RunOutcome outcome = session_.AutoStart(project_.P(), true);
    EXPECT_TRUE(outcome.succeeded);
    const std::u16string copy = ToU16(Desktop() / "Untitled_0.mdpj");
    EXPECT_EQ(session_.targets, std::vector<std::u16string>{copy});
    EXPECT_EQ(session_.lines, (std::vector<std::u16string>{CopyName("Untitled_0.mdpj"), Text(300),
                                                           copy, Text(301)}));
    EXPECT_EQ(SnapshotTree(project_.Path()), original);
}

TEST_F(RecoverySessionTest, WhatStopsTheAutomaticStart) {
    struct Case {
        const char* name;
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
        project_.Reset();
        fs::create_directories(Desktop());
        Install({});
        const std::u16string path = c.arrange();
        RecordingRecovery session;
        const RunOutcome outcome = session.AutoStart(path, c.desktop);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(session.lines, c.lines);
        EXPECT_EQ(!outcome.errorText.empty(), c.raised) << platform::ToUtf8(outcome.errorText);
    }
}

TEST_F(RecoverySessionTest, TheStartButtonLeavesTheVerdictToTheRun) {
    {
        SCOPED_TRACE("an empty path");
        const RunOutcome outcome = session_.Start(u"");
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(session_.lines, (std::vector<std::u16string>{Text(253), u""}));
    }
    {
        SCOPED_TRACE("a replay failure: its error comes back, and no failure line is added");
        fs::remove(project_.Path() / "notes" / "4.vhpt.old");
        RecordingRecovery session;
        const RunOutcome outcome = session.Start(project_.P());
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.errorText, basics::FormatString(Text(260), project_.P("notes/4.vhpt")));
        ASSERT_FALSE(session.lines.empty());
        EXPECT_NE(session.lines.back(), Text(302));
        EXPECT_TRUE(session.targets.empty());
    }
}

class RecordingConversion : public session::ConversionSession {
  public:
    void AppendLogLine(const std::u16string& text) override { lines.push_back(text); }
    std::vector<std::u16string> lines;
};

TEST(ConversionSessionTest, EachConversionEndsWithItsVerdict) {
    shell::InstallMessageLibrary(ShippedEnglishLibrary(u"VermutaRes.txt"));
    TempFolder temp;
    const fs::path project = temp.Path() / "P.mdpj";
    fixtures::MakeVersion4Project(project, 20);
    const std::u16string p = ToU16(project);
    RecordingConversion first;
    EXPECT_TRUE(first.Convert(p).succeeded);
    EXPECT_EQ(first.lines, (std::vector<std::u16string>{Text(300), p, Text(301)}));

    RecordingConversion again;
    EXPECT_TRUE(again.Convert(p).succeeded);
    EXPECT_EQ(again.lines,
              (std::vector<std::u16string>{basics::FormatString(Text(305), p), Text(301)}));

    RecordingConversion empty;
    const RunOutcome outcome = empty.Convert(u"");
    EXPECT_FALSE(outcome.succeeded);
    ASSERT_GE(empty.lines.size(), 2u);
    EXPECT_NE(empty.lines.front().find(Text(253)), std::u16string::npos) << "the error's report";
    EXPECT_EQ(empty.lines.back(), Text(302));
    shell::InstallMessageLibrary(nullptr);
}

}  // namespace
