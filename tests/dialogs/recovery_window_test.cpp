// The recovery tool's window: its three modes, the start button, the error box of a replay
// failure, the about button, the chooser behind Browse, and a run that works on its own
// thread while the window answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <string>
#include <vector>

#include "basics/FormatString.h"
#include "chooser/QtText.h"
#include "dialogs/RecoveryWindow.h"
#include "dialogs/TextDialog.h"
#include "dialogs_fixture.h"
#include "platform/native_text.h"
#include "platform/testing/fault.h"
#include "recovery/Recovery.h"
#include "support/damaged_project.h"
#include "support/env_guard.h"
#include "support/fault_guard.h"
#include "support/log_recorder.h"
#include "support/temp_folder.h"
#include "support/tree_snapshot.h"
#include "tools/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;

using chooser::FromQt;
using chooser::ToQt;
using dialogs::RecoveryWindow;

namespace {

using Lines = std::vector<std::u16string>;

// Each test gets a damaged project in a temporary folder, HOME and XDG_CONFIG_HOME inside it, and
// the English Salvane library with texts 111.0 and 112.0 replaced. Members are built in
// declaration order: env_, then project_, then texts_. They are destroyed in reverse, so the
// library is removed first and the environment is restored last.
class RecoveryWindowTest : public ::testing::Test {
  protected:
    RecoveryWindowTest() {
        // Desktop mode copies the project into this folder, so the folder exists before any window
        // starts.
        fs::create_directories(Desktop());
        // HOME is pointed inside the temporary folder, so that the desktop a window uses is
        // Desktop().
        env_.Set("HOME", (project_.Temp().Path() / "home").string());
        env_.Set("XDG_CONFIG_HOME", (project_.Temp().Path() / "config").string());
    }

    fs::path Desktop() const { return project_.Temp().Path() / "home" / "Desktop"; }
    // Requires a child line edit named pathField.
    static QString PathField(const QWidget& window) {
        return window.findChild<QLineEdit*>(QStringLiteral("pathField"))->text();
    }

    EnvGuard env_;
    DamagedProject project_;
    // The two templates' titles told apart.
    EnglishTexts texts_{u"SalvaneRes.txt", {{"111.0", u"Manual"}, {"112.0", u"Automatic"}}};
};

// With autoStart 0 the title is the manual template's and nothing runs until Start is pressed. A
// later press appends its lines to the log.
TEST_F(RecoveryWindowTest, ManualModeWaitsForTheStartButton) {
    RecoveryWindow window(0, u"", 0);
    window.show();
    // Gives a start, were there one, time to log its first line before the log is checked.
    QTest::qWait(50);
    EXPECT_EQ(window.windowTitle(), "Manual");
    EXPECT_TRUE(LogLines(window).empty()) << "nothing is started by itself";
    EXPECT_FALSE(window.IsRunning());

    window.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(project_.P()));
    Click(window, "startButton");
    WaitForRunEnd(window);
    // A successful run logs text 300, the project path, then text 301.
    EXPECT_EQ(LogLines(window), (Lines{Text(300), project_.P(), Text(301)}));
    EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(project_.Path())), RecoveredTree());

    SCOPED_TRACE("each press adds its lines after the earlier ones");
    const std::u16string missing = ToU16(project_.Temp().Path() / "Missing.mdpj");
    window.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(missing));
    Click(window, "startButton");
    WaitForRunEnd(window);
    EXPECT_EQ(LogLines(window), (Lines{Text(300), project_.P(), Text(301), Text(253), missing}));
}

TEST_F(RecoveryWindowTest, TheAutomaticStartRecoversWhatTheCommandLineNamed) {
    struct Case {
        const char* name;
        std::u16string path;
        int desktop;
        Lines lines;
        std::u16string field;  // the path field once the run ended
    };
    // Untitled.mdpj and Untitled_0.mdpj are taken, so the desktop copy lands at Untitled_1.mdpj.
    // Text 303, formatted with that name, is logged before the run starts on the copy.
    fs::create_directories(Desktop() / "Untitled.mdpj");
    fs::create_directories(Desktop() / "Untitled_0.mdpj");
    const std::u16string copy = ToU16(Desktop() / "Untitled_1.mdpj");
    const std::u16string copyLine = basics::FormatString(Text(303), u"Untitled_1.mdpj");
    // A relative missing path logs 253 and clears the field. The sample logs as a manual run and
    // keeps its path. Desktop mode logs the copy line first, runs on the copy, and leaves the
    // copy's path in the field.
    const std::vector<Case> cases = {
        {"a path that is no folder", u"missing.mdpj", 0, {Text(253), u"missing.mdpj"}, u""},
        {"the damaged sample", project_.P(), 0, {Text(300), project_.P(), Text(301)}, project_.P()},
        {"desktop mode", project_.P(), 1, {copyLine, Text(300), copy, Text(301)}, copy},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same damaged tree, and "before" is taken after the reset.
        project_.Reset();
        const TreeSnapshot before = SnapshotTree(project_.Path());
        RecoveryWindow window(1, c.path, c.desktop);
        window.show();
        EXPECT_EQ(window.windowTitle(), "Automatic");
        // The automatic start may not have begun when the window shows; without this wait,
        // WaitForRunEnd could return at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !LogLines(window).empty(); }));
        WaitForRunEnd(window);
        EXPECT_EQ(LogLines(window), c.lines);
        EXPECT_EQ(FromQt(PathField(window)), c.field);
        EXPECT_TRUE(window.isVisible()) << "the user closes the window";
        if (c.desktop != 0) {
            // In desktop mode only the copy is recovered; the original tree must equal its
            // snapshot.
            EXPECT_EQ(SnapshotTree(project_.Path()), before) << "the project given stays as it was";
            EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(Desktop() / "Untitled_1.mdpj")),
                      RecoveredTree());
        }
    }
}

TEST_F(RecoveryWindowTest, AReplayFailureShowsItsErrorInABoxAndTheWindowStays) {
    const std::u16string x = project_.P("notes/4.vhpt");
    const std::u16string error = basics::FormatString(Text(260), x);
    struct Case {
        const char* name;
        int autoStart;
        Lines lines;
    };
    // The automatic start ends its log with text 302; a run from the button does not add it.
    const std::vector<Case> cases = {
        {"the automatic start adds the failure line",
         1,
         {Text(300), project_.P(), Text(253), x + u".old", Text(302)}},
        {"the start button leaves the verdict to the run",
         0,
         {Text(300), project_.P(), Text(253), x + u".old"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project_.Reset();
        // Removing 4.vhpt.old makes the replay fail. The log names that file after text 253, and
        // the box shows text 260 formatted with the path of 4.vhpt.
        fs::remove(project_.Path() / "notes" / "4.vhpt.old");
        RecoveryWindow window(c.autoStart, project_.P(), 0);
        window.show();
        if (c.autoStart == 0) {
            window.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText(ToQt(project_.P()));
            Click(window, "startButton");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !LogLines(window).empty(); }));
        WaitForRunEnd(window);
        EXPECT_EQ(LogLines(window), c.lines);
        auto* box = window.findChild<QMessageBox*>(QStringLiteral("errorBox"));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->isVisible());
        EXPECT_EQ(FromQt(box->text()), error);
        // The box's only button is the English "OK" with its mnemonic on O.
        EXPECT_EQ(box->buttons().value(0)->text(), "&OK");
        box->buttons().value(0)->click();
        EXPECT_TRUE(window.isVisible());
    }
}

TEST_F(RecoveryWindowTest, TheAboutButtonIsThereWhenItHasAText) {
    {
        RecoveryWindow window(0, u"", 0);
        window.show();
        auto* about = window.findChild<QPushButton*>(QStringLiteral("aboutButton"));
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(FromQt(about->text()), Text(240));
        // The handler is registered before each open, because the about box is modal and the click
        // or F1 returns only after the box closes.
        for (const bool byKey : {false, true}) {
            SCOPED_TRACE(byKey ? "F1" : "the button");
            QString title;
            WhenShows<dialogs::AboutBox>([&](dialogs::AboutBox& box) {
                title = box.windowTitle();
                Click(box, "okButton");
            });
            if (byKey) {
                // F1 goes to the active window, so the window is made active first.
                QApplication::setActiveWindow(&window);
                QTest::keyClick(&window, Qt::Key_F1);
            } else {
                about->click();
            }
            // The title was taken inside the modal loop and is checked once it has returned.
            EXPECT_EQ(title, "About Salvane");
        }
    }
    // The braces ended the first window before this library, with text 240 empty, replaces the
    // texts. The window then has no about button.
    EnglishTexts without(u"SalvaneRes.txt", {{"240", u""}});
    RecoveryWindow window(0, u"", 0);
    window.show();
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("aboutButton")), nullptr);
}

TEST_F(RecoveryWindowTest, BrowseStartsInTheFolderThatHoldsTheCurrentProject) {
    const fs::path before = fs::current_path();
    // The working folder is the project itself, so the chooser should open in its parent, the
    // temporary folder.
    fs::current_path(project_.Path());
    RecoveryWindow window(0, u"", 0);
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("pathField"))->setText("kept");
    for (const bool choose : {false, true}) {
        SCOPED_TRACE(choose ? "a project opened" : "cancelled");
        QString shown;
        WhenShows<QFileDialog>([&](QFileDialog& chooser) {
            shown = chooser.directory().absolutePath();
            if (!choose) {
                chooser.reject();
                return;
            }
            auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            name->setText("Damaged.mdpj");
            // Return accepts the typed name, and the field gets the project's full path;
            // cancelling leaves "kept".
            QTest::keyClick(name, Qt::Key_Return);
        });
        Click(window, "browseButton");
        EXPECT_EQ(QDir::toNativeSeparators(shown).toStdString(), project_.Temp().Path().string());
        EXPECT_EQ(PathField(window).toStdString(), choose ? project_.Path().string() : "kept");
    }
    // Restores the working folder so that later tests resolve relative paths as before.
    fs::current_path(before);
}

TEST_F(RecoveryWindowTest, BrowseStartsWhereThePathFieldPoints) {
    const fs::path before = fs::current_path();
    const fs::path elsewhere = project_.Temp().Path() / "elsewhere";
    fs::create_directories(elsewhere);
    fs::current_path(elsewhere);
    struct Case {
        const char* name;
        std::string field;
        fs::path shown;
        QString selected;  // the name box
    };
    // When the field's folder exists, the chooser opens there and puts the file name in the name
    // box. A missing folder, a bare name or blanks open it in the working folder with an empty
    // name box.
    const std::vector<Case> cases = {
        {"the project", project_.Path().string(), project_.Temp().Path(), "Damaged.mdpj"},
        {"a missing project in a folder that exists",
         (project_.Temp().Path() / "Gone.mdpj").string(), project_.Temp().Path(), "Gone.mdpj"},
        {"a path whose folder is missing", "/nowhere/at/all/P.mdpj", elsewhere, ""},
        {"a name alone", "Damaged.mdpj", elsewhere, ""},
        {"blanks", "   ", elsewhere, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecoveryWindow window(0, u"", 0);
        window.show();
        window.findChild<QLineEdit*>(QStringLiteral("pathField"))
            ->setText(QString::fromStdString(c.field));
        QString shown;
        QString selected;
        WhenShows<QFileDialog>([&](QFileDialog& chooser) {
            shown = chooser.directory().absolutePath();
            selected = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            chooser.reject();
        });
        Click(window, "browseButton");
        EXPECT_EQ(QDir::toNativeSeparators(shown).toStdString(), c.shown.string());
        EXPECT_EQ(selected, c.selected);
    }
    fs::current_path(before);
}

TEST_F(RecoveryWindowTest, BrowseRefusesAProjectThatMustBeConvertedFirst) {
    // Makes a version 4 project in the temporary folder that the recovery chooser must refuse.
    fixtures::MakeVersion4Project(project_.Temp().Path() / "Old.mdpj", 2);
    RecoveryWindow window(0, u"", 0);
    window.show();
    window.findChild<QLineEdit*>(QStringLiteral("pathField"))
        ->setText(ToQt(ToU16(project_.Temp().Path() / "Old.mdpj")));
    QString said;
    bool stayed = false;
    WhenShows<QFileDialog>([&](QFileDialog& chooser) {
        // Registered inside the chooser's handler, because the refusal box opens over the chooser
        // within its modal loop.
        WhenShows<QMessageBox>([&](QMessageBox& box) {
            said = box.text();
            box.close();
        });
        auto* name = chooser.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->setText("Old.mdpj");
        QTest::keyClick(name, Qt::Key_Return);
        // qWaitFor keeps events going, so the inner handler can run while this handler still holds
        // the chooser open.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !said.isEmpty(); }));
        stayed = chooser.isVisible() &&
                 QDir::toNativeSeparators(chooser.directory().absolutePath()).toStdString() ==
                     project_.Temp().Path().string();
        chooser.reject();
    });
    Click(window, "browseButton");
    EXPECT_EQ(FromQt(said), Text(4011));
    EXPECT_TRUE(stayed) << "the chooser stays in the folder that holds the project";
    // The field still holds the path set before Browse; the refusal did not replace it.
    EXPECT_EQ(PathField(window).toStdString(), (project_.Temp().Path() / "Old.mdpj").string());
}

TEST_F(RecoveryWindowTest, ARunWorksWhileTheWindowAnswersAndClosingAsksWhetherToStopIt) {
    const TreeSnapshot before = SnapshotTree(project_.Path());
    RecoveryWindow window(1, project_.P(), 0);
    FaultGuard faults;  // ends before the window, so that a held run goes on and ends
    // The run stands still at its first open, of the project's owner lock, after its first
    // lines.
    platform::fault::PauseAtCall(platform::Call::Open, 1);
    // With autoStart 1, showing the window starts the run, which then stops at the planned pause.
    window.show();
    ASSERT_TRUE(WaitUntilRunPaused());
    // The run logged text 300 and the path before it reached the paused open.
    EXPECT_TRUE(QTest::qWaitFor([&] { return LogLines(window).size() >= 2; }));
    EXPECT_EQ(LogLines(window), (Lines{Text(300), project_.P()})) << "lines show as they come";
    EXPECT_TRUE(window.IsRunning());
    EXPECT_FALSE(window.findChild<QLineEdit*>(QStringLiteral("pathField"))->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("browseButton"))->isEnabled());
    EXPECT_FALSE(window.findChild<QPushButton*>(QStringLiteral("startButton"))->isEnabled());
    EXPECT_TRUE(window.findChild<QProgressBar*>(QStringLiteral("busyBar"))->isVisible());
    bool answered = false;
    // The timer can only fire if the window's event loop runs while the run is held on its own
    // thread.
    QTimer::singleShot(10, [&] { answered = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return answered; })) << "the window's events go on";

    // Closing asks first; going on changes nothing.
    window.close();
    auto* question = window.findChild<QMessageBox*>(QStringLiteral("stopQuestion"));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(FromQt(question->text()), Text(310));
    question->findChild<QPushButton*>(QStringLiteral("goOnButton"))->click();
    // Once answered, the question is gone from the window's children.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.findChild<QMessageBox*>(QStringLiteral("stopQuestion")) == nullptr; }));
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsRunning());

    // Stopping: the run stops at its next safe point, the window says how it ended, and
    // goes once that has been read.
    window.close();
    question = window.findChild<QMessageBox*>(QStringLiteral("stopQuestion"));
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
    auto* status = window.findChild<QLabel*>(QStringLiteral("statusLabel"));
    // Text 308 shows while the held run has not yet reached a point where it can stop.
    EXPECT_EQ(FromQt(status->text()), Text(308));
    // Lets the held run go on to its stop point and end.
    platform::fault::Resume();
    WaitForRunEnd(window);
    QMessageBox* end = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (end = window.findChild<QMessageBox*>(QStringLiteral("endBox"))); }));
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(FromQt(end->text()), Text(309));
    EXPECT_TRUE(window.isVisible()) << "not before the end was read";
    end->buttons().front()->click();
    // The window closes only after the end box has been dismissed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
    EXPECT_EQ(LogLines(window), (Lines{Text(300), project_.P(), Text(309)}));
    // The stop came before the run's first change, so the tree equals its first snapshot.
    EXPECT_EQ(SnapshotTree(project_.Path()), before) << "stopped before its first change";

    LogRecorder next;
    // A new recovery of the same project still succeeds and gives the recovered tree, so the
    // stopped run left the project recoverable.
    EXPECT_TRUE(recovery::RecoverProject(project_.P(), next).Succeeded());
    EXPECT_EQ(WithoutKeyIdentifiers(SnapshotTree(project_.Path())), RecoveredTree());
}

}  // namespace
