// The Open dialog under the project chooser, driven through its widgets: where a run
// starts, what a typed name chooses, a language library without one of its texts, its
// owner, and where it opens.
#include "chooser/FileDialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>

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
        FileDialog dialog(tree.U16(c.start).c_str(), nullptr, nullptr);
        QString folder;
        QString box;
        WhenShown([&](QFileDialog& shown) {
            folder = ShownFolder(shown);
            box = NameBoxText(shown);
            shown.reject();
        });
        EXPECT_EQ(dialog.DoModal(), 2);
        EXPECT_EQ(folder.toStdString(),
                  c.folder.empty() ? tree.Root().string() : tree.Path(c.folder).string());
        EXPECT_EQ(box, c.box);
        EXPECT_EQ(dialog.GetPathName(), tree.U16(c.start)) << "cancelled: the name it was given";
    }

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

TEST(FileDialogTest, AnEnteredNameIsChosenWithTheProjectExtensionWhenItHasNone) {
    ChooserMessages messages;
    ChooserTree tree;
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
        EXPECT_EQ(platform::ToUtf8(dialog.GetPathName()),
                  tree.Path(c.chosen).make_preferred().string());
    }
}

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

TEST(FileDialogTest, ALibraryWithoutOneOfItsTextsStopsTheRunBeforeItShows) {
    for (const unsigned missing : {4001u, 4002u, 4003u, 4004u, 4008u}) {
        SCOPED_TRACE(missing);
        ChooserMessages messages(missing);
        FileDialog dialog(nullptr, nullptr, nullptr);
        // A dialog that shows after all is closed again, so that the test ends.
        bool shown = false;
        QTimer guard;
        QObject::connect(&guard, &QTimer::timeout, [&] {
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                shown = true;
                open->reject();
            }
        });
        guard.start(10);
        EXPECT_TRUE(ThrowsMissingText([&] { dialog.DoModal(); }));
        EXPECT_FALSE(shown);
    }
}

TEST(FileDialogTest, WithoutAnOwnerTheActiveWindowOwnsIt) {
    ChooserMessages messages;
    QWidget active;
    active.show();
    active.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&active));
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

TEST(FileDialogTest, ItOpensCentredOnTheCursorAndKeepsTheOffsetForAWhile) {
    ChooserMessages messages;
    ChooserTree tree;
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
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
    EXPECT_LE(std::abs(frames[0].center().x() - cursors[0].x()), 1);
    EXPECT_LE(std::abs(frames[0].center().y() - cursors[0].y()), 1);
    EXPECT_TRUE(screen.contains(frames[0]));
    EXPECT_EQ(frames[1].topLeft(), frames[0].topLeft()) << "opened within 3 seconds";
}

}  // namespace
