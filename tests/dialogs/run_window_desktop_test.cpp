// The main windows as a desktop user works them: the start button waits for a path, a
// folder dropped from a file manager fills the path field, a button opens the folder of a
// project once its run succeeded, the window shrinks, and a text the user's library lacks
// shows in English.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "chooser/QtText.h"
#include "dialogs/ConversionWindow.h"
#include "dialogs/LogBox.h"
#include "dialogs/RecoveryWindow.h"
#include "dialogs_fixture.h"
#include "shell/ResourceLibrary.h"
#include "support/damaged_project.h"
#include "support/env_guard.h"
#include "support/temp_folder.h"
#include "tools/fixtures/StoreBuilder.h"

namespace fs = std::filesystem;

using chooser::ToQt;
using dialogs::ConversionWindow;
using dialogs::RecoveryWindow;

// Takes the URLs the desktop services are asked to open, instead of a file manager.
class OpenedUrls : public QObject {
    Q_OBJECT
  public:
    // Registering for the file scheme makes QDesktopServices::openUrl call the slot named Open
    // rather than a file manager; the call goes by name through the meta-object system, hence
    // Q_OBJECT and the moc include at the end of the file. The destructor removes the handler
    // again.
    OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
    ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }

    // Each URL handed over, in the order the handler was called.
    std::vector<QUrl> urls;

  public slots:
    void Open(const QUrl& url) { urls.push_back(url); }
};

namespace {

// findChild gives null when no child has that object name, and the callers use the result
// directly, so each window tested here must name its field pathField.
QLineEdit* PathField(const QWidget& window) {
    return window.findChild<QLineEdit*>(QStringLiteral("pathField"));
}
QPushButton* Button(const QWidget& window, const char* name) {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
}

// HOME and XDG_CONFIG_HOME point into the temporary folder for every test. temp_ is built before
// the constructor body runs, so its path is ready; members are destroyed in reverse order, temp_
// before env_.
class RunWindowDesktopTest : public ::testing::Test {
  protected:
    RunWindowDesktopTest() {
        env_.Set("HOME", (temp_.Path() / "home").string());
        env_.Set("XDG_CONFIG_HOME", (temp_.Path() / "config").string());
    }

    EnvGuard env_;
    TempFolder temp_;
};

// Blanks and tabs alone count as no path, while a path with blanks around it enables the button;
// the last empty case checks that the button goes off again after being on.
TEST_F(RunWindowDesktopTest, TheStartButtonWaitsForAPath) {
    EnglishTexts texts(u"SalvaneRes.txt");
    RecoveryWindow window(0, u"", 0);
    window.show();
    struct Case {
        QString path;
        bool enabled;
    };
    const std::vector<Case> cases = {
        {"", false}, {" ", false}, {"\t  ", false}, {"a", true}, {" /x.mdpj ", true}, {"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        PathField(window)->setText(c.path);
        EXPECT_EQ(Button(window, "startButton")->isEnabled(), c.enabled);
        // Enter in the path field presses the default button only when it can be pressed.
        QTest::keyClick(PathField(window), Qt::Key_Return);
        // The pause lets Enter start a run if it did, and the check fails only for a run whose
        // button was off. Waiting for the run's end keeps the next case's text from landing while
        // a run is still working.
        QTest::qWait(20);
        EXPECT_FALSE(window.IsRunning() && !c.enabled);
        WaitForRunEnd(window);
    }
    // Only 'a' and ' /x.mdpj ' enable the button, so a run from any other case would push the
    // count past four.
    EXPECT_EQ(LogLines(window).size(), 4U) << "two runs, of two lines each";
}

// Each case gets a fresh window with 'before' in the field, so a refused drop shows as unchanged
// text and nothing carries over from an earlier case. Only an existing local folder is taken; in a
// drop of a file and then a folder, the folder wins.
TEST_F(RunWindowDesktopTest, AFolderDroppedFillsThePathFieldAndStartsNothing) {
    EnglishTexts texts(u"VermutaRes.txt");
    const fs::path folder = temp_.Path() / "Dropped.mdpj";
    const fs::path file = temp_.Path() / "notes.txt";
    fs::create_directories(folder);
    std::ofstream(file) << "x";
    const QUrl folderUrl = QUrl::fromLocalFile(QString::fromStdString(folder.string()));
    const QUrl fileUrl = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    // This URL keeps its trailing slash, yet the field is expected to read the folder's path
    // without it.
    const QUrl slashUrl = QUrl::fromLocalFile(QString::fromStdString(folder.string()) + "/");
    struct Case {
        const char* name;
        QList<QUrl> urls;
        bool taken;
    };
    const std::vector<Case> cases = {
        {"a folder", {folderUrl}, true},
        {"a folder with its slash", {slashUrl}, true},
        {"a file", {fileUrl}, false},
        {"a web address", {QUrl(QStringLiteral("https://example.org/a.mdpj"))}, false},
        {"a missing folder", {QUrl::fromLocalFile(QStringLiteral("/nowhere/x.mdpj"))}, false},
        {"a file, then a folder", {fileUrl, folderUrl}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConversionWindow window;
        window.show();
        PathField(window)->setText(QStringLiteral("before"));
        QMimeData data;
        data.setUrls(c.urls);
        const QPoint centre = window.rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &enter);
        EXPECT_EQ(enter.isAccepted(), c.taken);
        // The drop is sent even after a refused enter, so a window that acted on the drop alone
        // would still change the field and fail the check.
        QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&window, &drop);
        EXPECT_EQ(PathField(window)->text().toStdString(),
                  c.taken ? folder.string() : std::string("before"));
        QTest::qWait(20);
        EXPECT_FALSE(window.IsRunning());
        EXPECT_TRUE(LogLines(window).empty());
    }
}

// The button must hand the desktop the project's own path as a file URL, not the folder holding
// it. opened is declared before the window, so the window is destroyed first while the handler is
// still set.
TEST_F(RunWindowDesktopTest, AfterASuccessfulRunAButtonOpensTheProjectsFolder) {
    EnglishTexts texts(u"VermutaRes.txt");
    const fs::path project = temp_.Path() / "Notes.mdpj";
    fixtures::MakeVersion4Project(project, 3);
    OpenedUrls opened;
    ConversionWindow window(ToU16(project));
    window.show();
    QPushButton* open = Button(window, "openFolderButton");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->isVisible()) << "no run yet";

    Click(window, "startButton");
    WaitForRunEnd(window);
    ASSERT_TRUE(open->isVisible());
    EXPECT_FALSE(open->text().isEmpty());
    open->click();
    ASSERT_EQ(opened.urls.size(), 1U);
    EXPECT_EQ(opened.urls[0], QUrl::fromLocalFile(QString::fromStdString(project.string())));

    SCOPED_TRACE("another path hides it");
    PathField(window)->setText(QStringLiteral("/elsewhere.mdpj"));
    EXPECT_FALSE(open->isVisible());

    SCOPED_TRACE("a run that failed shows none");
    PathField(window)->setText(ToQt(ToU16(temp_.Path() / "Missing.mdpj")));
    Click(window, "startButton");
    WaitForRunEnd(window);
    EXPECT_FALSE(open->isVisible());
}

// The smallest size must be under three quarters of the first size in both directions, and all the
// lost room must come out of the log box: a window going from 800×600 to 500×400 needs a log box
// 300 narrower and 200 lower.
TEST_F(RunWindowDesktopTest, TheWindowShrinksAndTheLogBoxTakesTheSpace) {
    EnglishTexts texts(u"SalvaneRes.txt");
    RecoveryWindow window(0, u"", 0);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QSize first = window.size();
    auto* log = window.findChild<dialogs::LogBox*>(QStringLiteral("logBox"));
    const QSize logFirst = log->size();
    const QSize smallest = window.minimumSizeHint();
    EXPECT_LT(smallest.width(), first.width() * 3 / 4);
    EXPECT_LT(smallest.height(), first.height() * 3 / 4);

    window.resize(smallest);
    QTest::qWait(20);
    EXPECT_EQ(window.size(), smallest);
    EXPECT_TRUE(Button(window, "startButton")->isVisible());
    const QSize shrunk = first - window.size();
    EXPECT_EQ(logFirst - log->size(), shrunk) << "only the log box gave up room";
}

// The lacking library drops three entries and replaces a fourth with a German text; the English
// library installed beside it fills in only the missing entries, so the browse button keeps the
// replacement. Each window lives in its own block, and installing nullptr at the end leaves no
// library for later tests.
TEST_F(RunWindowDesktopTest, AWindowTextTheLibraryLacksShowsInEnglish) {
    const auto english = ShippedEnglishLibrary(u"SalvaneRes.txt");
    const auto lacking =
        ShippedEnglishLibrary(u"SalvaneRes.txt", {{"111.132", std::nullopt},
                                                  {"313", std::nullopt},
                                                  {"4008", std::nullopt},
                                                  {"111.131", u"&Durchsuchen..."}});
    shell::InstallMessageLibrary(lacking, english);
    {
        RecoveryWindow window(0, u"", 0);
        EXPECT_EQ(Button(window, "startButton")->text(), "&Recover");
        EXPECT_EQ(Button(window, "cancelButton")->text(), "Ca&ncel");
        EXPECT_EQ(Button(window, "browseButton")->text(), "&Durchsuchen...");
        // The chooser's too.
        window.show();
        QString open;
        // Registered before the click that opens the chooser; reject closes it without a choice
        // once its Accept label is read.
        WhenShows<QFileDialog>([&](QFileDialog& chooser) {
            open = chooser.labelText(QFileDialog::Accept);
            chooser.reject();
        });
        Click(window, "browseButton");
        EXPECT_EQ(open, "Open");
    }
    shell::InstallMessageLibrary(lacking);
    {
        RecoveryWindow window(0, u"", 0);
        EXPECT_EQ(Button(window, "startButton")->text(), "") << "no English library: empty";
    }
    shell::InstallMessageLibrary(nullptr);
}

}  // namespace

#include "run_window_desktop_test.moc"
