// The Open dialog under the project chooser, driven through its widgets: where a run
// starts, what a typed name chooses or refuses, its file type, a language library without
// one of its texts, its owner, and where it opens.
#include "chooser/FileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <fstream>
#include <string>
#include <vector>

#include "chooser_fixture.h"
#include "platform/native_text.h"
#include "support/error_capture.h"

using namespace chooser;

namespace {

// Puts `name` into the name box at once (typing it would let the box's completer in) and
// presses Enter.
void EnterName(QFileDialog& dialog, const QString& name) {
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    box->setText(name);
    QTest::keyClick(box, Qt::Key_Return);
}

// Each case starts the dialog from one absolute name and expects the name's folder to be shown
// with its last part in the name box, unless that part has a wildcard. For example,
// "plain/x?.mdpj" opens in plain with an empty box, because the '?' makes it a pattern.
TEST(FileDialogTest, ARunStartsInTheFolderOfItsNameWithTheNameInTheBox) {
    ChooserMessages messages;
    ChooserTree tree;
    struct Case {
        std::string start;
        std::string folder;  // relative to the tree
        QString box;
    };
    const std::vector<Case> cases = {
        {"*.mdpj", "", ""},  // a pattern stays out of the box
        {"notes.txt", "", "notes.txt"},
        {"plain/x.mdpj", "plain", "x.mdpj"},
        {"plain/x?.mdpj", "plain", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        // U16 gives the absolute path in the tree as UTF-16, and c_str passes it as the
        // null-terminated name the constructor takes.
        FileDialog dialog(tree.U16(c.start).c_str(), nullptr, nullptr);
        QString folder;
        QString box;
        // The action has to be registered before DoModal, because DoModal blocks in the modal
        // loop; the action then runs inside that loop once the dialog shows.
        WhenShown([&](QFileDialog& shown) {
            folder = ShownFolder(shown);
            box = NameBoxText(shown);
            // Rejecting ends the modal loop, which is what lets DoModal below return.
            shown.reject();
        });
        // A run that was cancelled gives 2; the accepted runs later in this file give 1.
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_EQ(folder.toStdString(),
                  c.folder.empty() ? tree.Root().string() : tree.Path(c.folder).string());
        EXPECT_EQ(box, c.box);
        // Cancelling leaves the path as it was given, pattern included, rather than clearing it or
        // taking the shown folder.
        EXPECT_EQ(dialog.GetPathName(), tree.U16(c.start)) << "cancelled: the name it was given";
    }

    // With a null name there is nothing to take a folder from, so the process's current folder is
    // shown and the path stays empty.
    FileDialog unnamed(nullptr, nullptr, nullptr);
    QString folder;
    WhenShown([&](QFileDialog& shown) {
        folder = ShownFolder(shown);
        shown.reject();
    });
    EXPECT_EQ(unnamed.DoModal(), 2);
    EXPECT_EQ(folder, QDir::toNativeSeparators(QDir::currentPath()))
        << "no name: the current folder";
    EXPECT_EQ(unnamed.GetPathName(), u"");
}

// The entered names cover a relative name with an extension, one without ("report" becomes
// report.mdpj, taken from the project filter) and an absolute path.
TEST(FileDialogTest, AnEnteredNameIsChosenWithTheProjectExtensionWhenItHasNone) {
    ChooserMessages messages;
    ChooserTree tree;
    for (const char* file : {"report.mdpj", "plain/x.mdpj"}) {
        // These files must exist, because a name that is not there is refused instead of chosen,
        // as the next test shows.
        std::ofstream(tree.Path(file)) << "a file";
    }
    struct Case {
        QString entered;
        std::string chosen;  // relative to the tree
    };
    const std::vector<Case> cases = {
        {"notes.txt", "notes.txt"},
        {"report", "report.mdpj"},
        {QString::fromStdString(tree.Path("plain/x.mdpj").make_preferred().string()),
         "plain/x.mdpj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered.toStdString());
        FileDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, nullptr);
        WhenShown([&](QFileDialog& shown) { EnterName(shown, c.entered); });
        EXPECT_EQ(dialog.DoModal(), 1);
        // The chosen path comes back with native separators, so the expected path is made
        // preferred before the two UTF-8 strings are compared.
        EXPECT_EQ(platform::ToUtf8(dialog.GetPathName()),
                  tree.Path(c.chosen).make_preferred().string());
    }
}

// A missing name keeps the dialog open and shows Qt's not-found box. The box names only the last
// part of the name, with the default extension added: "nowhere/x.mdpj" is named as x.mdpj, and
// "report" as report.mdpj.
TEST(FileDialogTest, AnEnteredNameThatIsNotThereIsRefusedInTheDialog) {
    ChooserMessages messages;
    ChooserTree tree;
    struct Case {
        QString entered;
        QString named;     // in the message
        QString selected;  // an entry clicked before the name is typed; empty: none
    };
    const std::vector<Case> cases = {
        {"Beta.mdpj", "Beta.mdpj", ""},
        {"report", "report.mdpj", ""},  // with the default extension, as it would be chosen
        {QString::fromStdString(tree.Path("plain/x.mdpj").make_preferred().string()), "x.mdpj", ""},
        {"nowhere/x.mdpj", "x.mdpj", ""},
        // The name typed counts, not an entry the list still shows selected.
        {"Beta.mdpj", "Beta.mdpj", "a.mdpj"},
        {"Beta.mdpj", "Beta.mdpj", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered.toStdString() + " after " + c.selected.toStdString());
        // The third argument, "Choose", is the title the not-found box is expected to carry.
        FileDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, u"Choose");
        // The box handler must exist before the run, because the box shows inside the modal loop;
        // closing it lets the Enter key press return.
        MessageBoxes boxes;
        bool open = false;
        QString folder;
        const QFileDialog* owner = nullptr;
        WhenShown([&](QFileDialog& shown) {
            owner = &shown;
            // The case clicks an entry first, then replaces the box's text by typing. This checks
            // that the typed text, and not the still-selected entry, decides what is looked up.
            if (!c.selected.isEmpty()) {
                ClickEntry(shown, c.selected);
                auto* box = shown.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                box->selectAll();
                QTest::keyClicks(box, c.entered);
                QTest::keyClick(box, Qt::Key_Return);
            } else {
                EnterName(shown, c.entered);
            }
            // This is read right after the refused Enter, so a visible dialog shows that the
            // refusal did not close it.
            open = shown.isVisible();
            folder = ShownFolder(shown);
            // The user corrects the name.
            EnterName(shown, "notes.txt");
        });
        // The corrected name, notes.txt, exists, so that second Enter accepts and the run gives 1.
        EXPECT_EQ(dialog.DoModal(), 1);
        EXPECT_TRUE(open) << "the dialog stays open";
        EXPECT_EQ(folder.toStdString(), tree.Root().string());
        // The assertion stops the case before Shown()[0] is read when no box or more than one box
        // came.
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].text,
                  c.named + "\nFile not found.\nPlease verify the correct file name was given.");
        EXPECT_EQ(boxes.Shown()[0].title, "Choose");
        EXPECT_EQ(boxes.Shown()[0].owner, owner) << "the message shows over the dialog";
        EXPECT_EQ(platform::ToUtf8(dialog.GetPathName()),
                  tree.Path("notes.txt").make_preferred().string());
    }
}

// The not-found text is expected to come from Qt's own catalogue and not from the chooser's texts.
// If Qt's German catalogue is missing, the test skips instead of failing.
TEST(FileDialogTest, TheNotFoundMessageIsQtsOwnAndComesInQtsTranslation) {
    QTranslator german;
    // The file looked for is Qt's qtbase catalogue for German, named with "_" between prefix and
    // locale, in Qt's installed translations folder.
    if (!german.load(QLocale(QLocale::German), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        GTEST_SKIP() << "Qt's German translations are not installed";
    }
    const char* source = "%1\nFile not found.\nPlease verify the correct file name was given.";
    // The lookup uses the QFileDialog context and the English source text. An empty result means
    // the catalogue lacks that text, and the assertion below then ends the test.
    const QString translated = german.translate("QFileDialog", source);
    ASSERT_FALSE(translated.isEmpty()) << "Qt's catalogue has the text";
    ChooserMessages messages;
    ChooserTree tree;
    // The translator is installed only around this run and removed after DoModal, so the tests
    // that follow see English again.
    QCoreApplication::installTranslator(&german);
    FileDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, nullptr);
    MessageBoxes boxes;
    WhenShown([](QFileDialog& shown) {
        EnterName(shown, "Beta.mdpj");
        shown.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    QCoreApplication::removeTranslator(&german);
    // arg puts the entered name in place of %1, which is how the expected German text is built.
    EXPECT_EQ(boxes.Texts(), (std::vector<QString>{translated.arg("Beta.mdpj")}));
}

// A pattern entered in the name box replaces the shown filter, and a folder part in it also
// changes the folder. No box shows, because a pattern is not a missing file.
TEST(FileDialogTest, AnEnteredPatternNarrowsTheListAndChoosesNothing) {
    ChooserMessages messages;
    ChooserTree tree;
    std::ofstream(tree.Path("plain/notes.txt")) << "notes";
    struct Case {
        QString entered;
        std::string folder;  // relative to the tree
    };
    const std::vector<Case> cases = {
        {"*.txt", ""},
        {"not?s.*", ""},
        {"plain/*.txt", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entered.toStdString());
        FileDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, nullptr);
        MessageBoxes boxes;
        bool listedBefore = true;
        bool open = false;
        QString folder;
        WhenShown([&](QFileDialog& shown) {
            // EntryIndex waits until plain is listed. Without that wait, the IsListed check below
            // could run on a list still being filled, and pass for the wrong reason.
            EntryIndex(shown, "plain");  // the list is there
            listedBefore = IsListed(shown, "notes.txt");
            EnterName(shown, c.entered);
            open = shown.isVisible();
            folder = ShownFolder(shown);
            // This waits until notes.txt shows under the new filter, in the root or in plain,
            // before the dialog is cancelled.
            EntryIndex(shown, "notes.txt");
            shown.reject();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_FALSE(listedBefore) << "the project filter hides other files";
        EXPECT_TRUE(open);
        EXPECT_EQ(folder.toStdString(),
                  c.folder.empty() ? tree.Root().string() : tree.Path(c.folder).string());
        EXPECT_TRUE(boxes.Shown().empty());
    }
}

TEST(FileDialogTest, TheFileTypeIsTheProjectFilterWithTheLibrarysDescription) {
    ChooserMessages messages;
    ChooserTree tree;
    FileDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, nullptr);
    QStringList filters;
    QString shownType;
    WhenShown([&](QFileDialog& shown) {
        filters = shown.nameFilters();
        shownType = shown.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
        shown.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    // "T-Projects" is the description the installed texts give, and the project pattern follows it
    // in brackets as the only filter.
    EXPECT_EQ(filters, QStringList{"T-Projects (*.mdpj)"});
    EXPECT_EQ(shownType, "T-Projects (*.mdpj)");
}

// A folder's name entered relative (plain) or absolute (b.mdpj) opens that folder instead of
// choosing it. In this plain dialog, b.mdpj is just a folder.
TEST(FileDialogTest, AnEnteredFolderNameOpensTheFolder) {
    ChooserMessages messages;
    ChooserTree tree;
    FileDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, nullptr);
    std::vector<QString> folders;
    WhenShown([&](QFileDialog& shown) {
        EnterName(shown, "plain");
        folders.push_back(ShownFolder(shown));
        EnterName(shown, QString::fromStdString(tree.Path("b.mdpj").string()));
        folders.push_back(ShownFolder(shown));
        shown.reject();
    });
    EXPECT_EQ(dialog.DoModal(), 2);
    EXPECT_EQ(folders,
              (std::vector<QString>{QString::fromStdString(tree.Path("plain").string()),
                                    QString::fromStdString(tree.Path("b.mdpj").string())}));
}

// Each number is a text ChooserMessages leaves out, and the absence of any one of them is expected
// to stop the run before the dialog shows.
TEST(FileDialogTest, ALibraryWithoutOneOfItsTextsStopsTheRunBeforeItShows) {
    for (const unsigned missing : {4001u, 4002u, 4003u, 4004u, 4008u, 4010u}) {
        SCOPED_TRACE(missing);
        ChooserMessages messages(missing);
        FileDialog dialog(nullptr, nullptr, nullptr);
        EXPECT_TRUE(StopsBeforeItShows(dialog));
    }
}

TEST(FileDialogTest, WithoutAnOwnerTheActiveWindowOwnsIt) {
    ChooserMessages messages;
    QWidget active;
    active.show();
    active.activateWindow();
    // The widget has to be active before the dialog is made, so that the ownerless case has an
    // active window to take.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
    // This widget is never shown; it only checks that an owner that is given is used as the
    // parent, even though another window is active.
    QWidget other;
    struct Case {
        const char* name;
        QWidget* owner;
        QWidget* expected;
    };
    const std::vector<Case> cases = {
        {"no owner", nullptr, &active},
        {"an owner", &other, &other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialog dialog(nullptr, c.owner, nullptr);
        QWidget* parent = nullptr;
        WhenShown([&](QFileDialog& shown) {
            parent = shown.parentWidget();
            shown.reject();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_EQ(parent, c.expected);
    }
}

// The first dialog is centred on the cursor. The second, opened within 3 seconds after the cursor
// moved, keeps the first one's top-left corner instead of following the cursor.
TEST(FileDialogTest, ItOpensCentredOnTheCursorAndKeepsTheOffsetForAWhile) {
    ChooserMessages messages;
    ChooserTree tree;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    // Waiting just over 3 seconds makes any placement kept from an earlier test run out, so the
    // first dialog here is centred afresh.
    QTest::qWait(3100);  // no placement of an earlier test counts any more
    std::vector<QRect> frames;
    std::vector<QPoint> cursors = {screen.center(), screen.center() + QPoint(60, 40)};
    for (const QPoint cursor : cursors) {
        QCursor::setPos(cursor);
        FileDialog dialog(tree.U16("*.mdpj").c_str(), nullptr, nullptr);
        WhenShown([&](QFileDialog& shown) {
            frames.push_back(shown.frameGeometry());
            shown.reject();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
    }
    ASSERT_EQ(frames.size(), 2u);
    // A tolerance of one pixel allows for centring a frame whose width or height is odd.
    EXPECT_LE(std::abs(frames[0].center().x() - cursors[0].x()), 1);
    EXPECT_LE(std::abs(frames[0].center().y() - cursors[0].y()), 1);
    EXPECT_TRUE(screen.contains(frames[0]));
    // The second cursor is 60 by 40 pixels away, so equal top-left corners show that the kept
    // offset was used rather than a new centring.
    EXPECT_EQ(frames[1].topLeft(), frames[0].topLeft()) << "opened within 3 seconds";
}

}  // namespace
