// The converter dialog: its log lines with their prefix, the chooser behind Browse with
// both markers, and a conversion of a big project that works while the window answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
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
#include "dialogs/VermutaDlg.h"
#include "dialogs_fixture.h"
#include "platform/testing/fault.h"
#include "support/fault_guard.h"
#include "support/temp_folder.h"
#include "tools/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;

using chooser::FromQt;
using chooser::ToQt;
using dialogs::CVermutaDlg;

namespace {

using Lines = std::vector<std::u16string>;

// Every log line carries the prefix '> ', e.g. Logged(u"x") gives "> x".
std::u16string Logged(const std::u16string& text) {
    return u"> " + text;
}

// Each test starts with a version 4 project, Notes.mdpj, in its own temporary folder; temp_ is
// built before the constructor body runs, so its path exists to write into, and texts_ keeps the
// English VermutaRes.txt texts in place for the whole test.
class VermutaDialogTest : public ::testing::Test {
  protected:
    VermutaDialogTest() { fixtures::MakeVersion4Project(Project(), 20); }

    fs::path Project() const { return temp_.Path() / "Notes.mdpj"; }
    // Returns only after the run has ended, so all of its lines are already in the log.
    void Convert(CVermutaDlg& dialog, const std::u16string& path) {
        dialog.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(path));
        Click(dialog, "startButton");
        WaitForRunEnd(dialog);
    }

    TempFolder temp_;
    EnglishTexts texts_{u"VermutaRes.txt"};
};

// A first conversion logs text 300, the path and text 301; the same project, now converted, logs
// text 305 with the path in it and then 301 again, with no path line of its own. An empty path
// adds two lines: one holding text 253 somewhere within it, then 302.
TEST_F(VermutaDialogTest, EachConversionAddsItsLinesWithThePrefix) {
    CVermutaDlg dialog;
    dialog.show();
    EXPECT_EQ(FromQt(dialog.windowTitle()), u"Vermuta - Quorvel project converter");
    EXPECT_EQ(FromQt(dialog.findChild<QPushButton*>(QStringLiteral("startButton"))->text()),
              u"Convert");
    const std::u16string p = ToU16(Project());
    Convert(dialog, p);
    Lines expected = {Logged(Text(300)), Logged(p), Logged(Text(301))};
    EXPECT_EQ(LogLines(dialog), expected);

    SCOPED_TRACE("a converted project");
    Convert(dialog, p);
    expected.push_back(Logged(basics::FormatString(Text(305), p)));
    expected.push_back(Logged(Text(301)));
    EXPECT_EQ(LogLines(dialog), expected);

    SCOPED_TRACE("an empty path: the error's report, then the failure");
    Convert(dialog, u"");
    const Lines lines = LogLines(dialog);
    ASSERT_EQ(lines.size(), expected.size() + 2);
    EXPECT_NE(lines[expected.size()].find(Text(253)), std::u16string::npos);
    EXPECT_EQ(lines.back(), Logged(Text(302)));
}

// Old is a version 4 project and New a folder with one 0.vhpt file, and the chooser must accept
// both. With the current folder set inside Notes.mdpj, the chooser is expected to open in the
// temporary folder holding it; typing a name and Enter accepts, and the field gets the full path.
// The current folder is restored at the end.
TEST_F(VermutaDialogTest, BrowseOffersProjectsOfBothVersions) {
    fixtures::MakeVersion4Project(temp_.Path() / "Old.mdpj", 3);
    fs::create_directories(temp_.Path() / "New.mdpj");
    fixtures::WriteFile(temp_.Path() / "New.mdpj" / "0.vhpt", fixtures::MakeBytes(8, 1));
    const fs::path before = fs::current_path();
    fs::current_path(Project());
    CVermutaDlg dialog;
    dialog.show();
    for (const char* project : {"Old.mdpj", "New.mdpj"}) {
        SCOPED_TRACE(project);
        QString shown;
        WhenShows<QFileDialog>([&](QFileDialog& chooser) {
            shown = chooser.directory().absolutePath();
            auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText(project);
            QTest::keyClick(name, Qt::Key_Return);
        });
        Click(dialog, "browseButton");
        EXPECT_EQ(QDir::toNativeSeparators(shown).toStdString(), temp_.Path().string());
        EXPECT_EQ(dialog.findChild<QLineEdit*>(QStringLiteral("pathField"))->text().toStdString(),
                  (temp_.Path() / project).string());
    }
    fs::current_path(before);
}

// The first check waits because the run's first two lines may arrive only after it has started;
// while the run is held, start is off and the busy bar shows, and a timer that fires proves the
// window still handles events. After Resume the run ends with text 301 and both controls return.
TEST_F(VermutaDialogTest, ABigConversionShowsItsLinesWhileItWorks) {
    const fs::path big = temp_.Path() / "Big.mdpj";
    fixtures::MakeVersion4Project(big, 20000);
    CVermutaDlg dialog;
    FaultGuard faults;  // ends before the dialog, so that a held run goes on and ends
    // The run stands still at its first rename: the first table goes to its backup.
    platform::fault::PauseAtCall(platform::Call::Rename, 1);
    dialog.show();
    dialog.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(ToU16(big)));
    Click(dialog, "startButton");
    ASSERT_TRUE(WaitUntilRunPaused());
    EXPECT_TRUE(QTest::qWaitFor([&] { return LogLines(dialog).size() >= 2; }));
    EXPECT_EQ(LogLines(dialog), (Lines{Logged(Text(300)), Logged(ToU16(big))}));
    EXPECT_FALSE(dialog.findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled());
    EXPECT_TRUE(dialog.findChild<QProgressBar*>(QStringLiteral("busyBar"))->isVisible());
    bool answered = false;
    QTimer::singleShot(10, [&] { answered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; })) << "the window's events go on";

    platform::fault::Resume();
    WaitForRunEnd(dialog);
    EXPECT_EQ(LogLines(dialog).back(), Logged(Text(301)));
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled());
    EXPECT_FALSE(dialog.findChild<QProgressBar*>(QStringLiteral("busyBar"))->isVisible());
}

}  // namespace
