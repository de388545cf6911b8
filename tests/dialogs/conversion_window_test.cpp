// The converter's window: its log lines with their prefix, the chooser behind Browse with
// both markers, and a conversion of a big project that works while the window answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "basics/FormatString.h"
#include "chooser/QtText.h"
#include "dialogs/ConversionWindow.h"
#include "dialogs_fixture.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;

using chooser::FromQt;
using chooser::ToQt;
using dialogs::ConversionWindow;

namespace {

using Lines = std::vector<std::u16string>;

// Every line the window logs carries this prefix, as the console output does.
std::u16string Logged(const std::u16string& text) {
    return u"> " + text;
}

class ConversionWindowTest : public ::testing::Test {
  protected:
    // Each test starts with a 20-record version 4 project, Notes.mdpj, in its own folder; texts_
    // makes Text give the English texts of VermutaRes.txt.
    ConversionWindowTest() { fixtures::MakeVersion4Project(Project(), 20); }

    fs::path Project() const { return temp_.Path() / "Notes.mdpj"; }
    // Sets the path, clicks Convert and waits for the run to end, so runs made through it follow
    // one another and the log is complete when it returns.
    void Convert(ConversionWindow& window, const std::u16string& path) {
        window.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(path));
        Click(window, "startButton");
        WaitForRunEnd(window);
    }

    TempFolder temp_;
    EnglishTexts texts_{u"VermutaRes.txt"};
};

TEST_F(ConversionWindowTest, EachConversionAddsItsLinesWithThePrefix) {
    ConversionWindow window;
    window.show();
    EXPECT_EQ(FromQt(window.windowTitle()), u"Vermuta - Quorvel project converter");
    // The '&' marks the button's shortcut letter.
    EXPECT_EQ(FromQt(window.findChild<QPushButton*>(QStringLiteral("startButton"))->text()),
              u"&Convert");
    const std::u16string p = ToU16(Project());
    Convert(window, p);
    // The log is never cleared: each run's lines are added after the earlier ones, so expected
    // grows.
    Lines expected = {Logged(Text(300)), Logged(p), Logged(Text(301))};
    EXPECT_EQ(LogLines(window), expected);

    SCOPED_TRACE("a converted project");
    Convert(window, p);
    expected.push_back(Logged(basics::FormatString(Text(305), p)));
    expected.push_back(Logged(Text(301)));
    EXPECT_EQ(LogLines(window), expected);

    SCOPED_TRACE("no project there: the error's report, then the failure");
    Convert(window, ToU16(temp_.Path() / "Missing.mdpj"));
    const Lines lines = LogLines(window);
    // A missing project adds two lines: the error report, which holds text 253, then text 302.
    ASSERT_EQ(lines.size(), expected.size() + 2);
    EXPECT_NE(lines[expected.size()].find(Text(253)), std::u16string::npos);
    EXPECT_EQ(lines.back(), Logged(Text(302)));
}

TEST_F(ConversionWindowTest, BrowseOffersProjectsOfBothVersions) {
    // Old.mdpj is a version 4 project, and New.mdpj a folder holding only a 0.vhpt file; the
    // chooser must accept both.
    fixtures::MakeVersion4Project(temp_.Path() / "Old.mdpj", 3);
    fs::create_directories(temp_.Path() / "New.mdpj");
    fixtures::WriteFile(temp_.Path() / "New.mdpj" / "0.vhpt", fixtures::MakeBytes(8, 1));
    const fs::path before = fs::current_path();
    // The current folder is set inside Notes.mdpj, and the chooser is expected to open in the
    // folder that holds it, the test folder.
    fs::current_path(Project());
    ConversionWindow window;
    window.show();
    for (const char* project : {"Old.mdpj", "New.mdpj"}) {
        SCOPED_TRACE(project);
        QString shown;
        // The handler is set before the click, since the chooser appears during it; it types the
        // name and presses Return.
        WhenShows<QFileDialog>([&](QFileDialog& chooser) {
            shown = chooser.directory().absolutePath();
            auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(project);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Click(window, "browseButton");
        EXPECT_EQ(QDir::toNativeSeparators(shown).toStdString(), temp_.Path().string());
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("pathField"))->text().toStdString(),
                  (temp_.Path() / project).string());
    }
    // Restores the current folder for the tests that follow.
    fs::current_path(before);
}

TEST_F(ConversionWindowTest, ABigConversionShowsItsLinesWhileItWorks) {
    const fs::path big = temp_.Path() / "Big.mdpj";
    // A 20000-record project keeps the run long enough to be held part-way.
    fixtures::MakeVersion4Project(big, 20000);
    ConversionWindow window;
    FaultGuard faults;  // ends before the window, so that a held run goes on and ends
    // The run stands still at its first rename: the first table goes to its backup.
    platform::fault::PauseAtCall(platform::Call::Rename, 1);
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(ToU16(big)));
    Click(window, "startButton");
    ASSERT_TRUE(WaitUntilRunPaused());
    // The first two lines may arrive after the run is held, so the test waits for them.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LogLines(window).size() >= 2; }));
    EXPECT_EQ(LogLines(window), (Lines{Logged(Text(300)), Logged(ToU16(big))}));
    // While a run is going, Convert is disabled and the busy bar is shown.
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled());
    EXPECT_TRUE(window.findChild<QProgressBar*>(QStringLiteral("busyBar"))->isVisible());
    bool answered = false;
    // A timer firing 10 ms later shows that the window's event loop still runs while the run is
    // held.
    QTimer::singleShot(10, [&] { answered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; })) << "the window's events go on";

    // Resumed, the run finishes: its last line is text 301, Convert is enabled again and the bar
    // is hidden.
    platform::fault::Resume();
    WaitForRunEnd(window);
    EXPECT_EQ(LogLines(window).back(), Logged(Text(301)));
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled());
    EXPECT_FALSE(window.findChild<QProgressBar*>(QStringLiteral("busyBar"))->isVisible());
}

// Held at the backup of its second table, a run shows that step and a bar that has moved.
TEST_F(ConversionWindowTest, ARunShowsItsStepAndHowFarItIs) {
    const fs::path big = temp_.Path() / "Big.mdpj";
    fixtures::MakeVersion4Project(big, 20000);
    ConversionWindow window;
    FaultGuard faults;
    // Held at its second rename, the run is in its second table.
    platform::fault::PauseAtCall(platform::Call::Rename, 2);
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(ToU16(big)));
    Click(window, "startButton");
    ASSERT_TRUE(WaitUntilRunPaused());
    auto* bar = window.findChild<QProgressBar*>(QStringLiteral("busyBar"));
    auto* status = window.findChild<QLabel*>(QStringLiteral("statusLabel"));
    // The status line names the table and the table count; the wait covers text that arrives after
    // the pause.
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->text().startsWith(u"Table 2 of "); }))
        << status->text().toStdString();
    EXPECT_TRUE(status->isVisible());
    // A maximum above 0 makes the bar show progress, with a value strictly between its ends,
    // rather than run as a busy indicator.
    EXPECT_GT(bar->maximum(), 0) << "the run knows its work: the bar is not busy";
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), bar->maximum());
    EXPECT_TRUE(bar->isTextVisible());

    platform::fault::Resume();
    WaitForRunEnd(window);
    // Once the run ends, both the status and the bar are hidden.
    EXPECT_FALSE(status->isVisible());
    EXPECT_FALSE(bar->isVisible());
}

// Cancel stops the run at its next safe point: its changes are undone, the log says so,
// and the window is ready for the next run.
TEST_F(ConversionWindowTest, CancelStopsTheRunAndLeavesTheProjectAsItWas) {
    const fs::path big = temp_.Path() / "Big.mdpj";
    fixtures::MakeVersion4Project(big, 20000);
    const TreeSnapshot before = SnapshotTree(big);
    ConversionWindow window;
    FaultGuard faults;
    platform::fault::PauseAtCall(platform::Call::Rename, 2);  // in its second table
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(ToU16(big)));
    auto* cancel = window.findChild<QPushButton*>(QStringLiteral("cancelButton"));
    // Cancel shows only while a run is going.
    EXPECT_FALSE(cancel->isVisible());
    Click(window, "startButton");
    ASSERT_TRUE(WaitUntilRunPaused());
    EXPECT_TRUE(cancel->isVisible());
    Click(window, "cancelButton");
    // After one click Cancel is disabled, so a stop is asked for only once.
    EXPECT_FALSE(cancel->isEnabled()) << "asked once";

    // The stop takes effect once the held run resumes and reaches its next point to stop.
    platform::fault::Resume();
    WaitForRunEnd(window);
    // The log ends with text 309, and the tree matches the snapshot taken before the run.
    EXPECT_EQ(LogLines(window).back(), Logged(Text(309)));
    EXPECT_EQ(SnapshotTree(big), before);
    EXPECT_TRUE(window.isVisible());
    // The window stays open, with Cancel hidden and Convert enabled for the next run.
    EXPECT_FALSE(cancel->isVisible());
    EXPECT_TRUE(window.findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled());
}

}  // namespace
