/*
 * Test helpers for the file chooser under Qt: ChooserMessages installs a message library for a
 * test's lifetime, ChooserTree builds a temporary folder of project-like entries, and the rest
 * drive the QFileDialog that the code shows. The dialog runs its own modal loop, so WhenShown,
 * MessageBoxes and StopsBeforeItShows act from timers that poll every 10 ms for the active modal
 * widget. Entry helpers find rows of the dialog's list view by their shown name, and main starts
 * an offscreen QApplication before running the tests.
 */
#include "chooser_fixture.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <optional>
#include <utility>

#include "chooser/FileDialog.h"
#include "shell/ResourceLibrary.h"
#include "support/error_capture.h"

namespace fs = std::filesystem;

namespace {

// The message numbers and texts that ChooserMessages installs, one line each.
constexpr std::pair<unsigned, const char*> kChooserTexts[] = {
    {4001, "T-Cancel"}, {4002, "T-Type"},     {4003, "T-Name"},    {4004, "T-Folder"},
    {4008, "T-Open"},   {4010, "T-Projects"}, {4011, "T-Convert"},
};

void Write(const fs::path& file, const std::string& bytes) {
    // Parent folders are made first, so any nested path is written in one call.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

QAbstractItemView* ListOf(QFileDialog& dialog) {
    return dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
}

}  // namespace

ChooserMessages::ChooserMessages(unsigned leftOut) {
    std::string text;
    for (const auto& [number, message] : kChooserTexts) {
        // leftOut drops one text so that a test can run with it missing; a number not in the table
        // keeps them all.
        if (number != leftOut) {
            text += std::to_string(number) + '\t' + message + '\n';
        }
    }
    std::string problem;
    std::optional<shell::ResourceLibrary> library = shell::ResourceLibrary::Parse(text, &problem);
    // A text that does not parse fails the test and installs nothing.
    if (!library) {
        ADD_FAILURE() << "the chooser's texts form no library: " << problem;
        return;
    }
    shell::InstallMessageLibrary(std::make_shared<const shell::ResourceLibrary>(*library));
}

ChooserMessages::~ChooserMessages() {
    // Removing the library keeps one test's texts from reaching the next test.
    shell::InstallMessageLibrary(nullptr);
}

// The entries cover markers of either version, upper-case suffixes, a project inside a project, a
// folder without a marker, a marker that is a folder, a version-4 project with a data folder, both
// markers together, links to an outside file and project, and a plain folder and file.
ChooserTree::ChooserTree() : root_(temp_.Path() / "projects") {
    Write(root_ / "a.mdpj" / "0.vhpt", "marker");
    Write(root_ / "a.mdpj" / "inner.mdpj" / "0.vhpt", "marker");
    fs::create_directories(root_ / "b.mdpj");
    Write(root_ / "c.MDPJ" / "0.vhpt", "marker");
    fs::create_directories(root_ / "d.mdpj" / "0.vhpt");
    Write(root_ / "e.mdpj" / "0.vhtb", "marker");
    fs::create_directories(root_ / "e.mdpj" / "data");
    Write(temp_.Path() / "elsewhere" / "marker", "marker");
    fs::create_directories(root_ / "f.mdpj");
    Write(temp_.Path() / "elsewhere" / "p.mdpj" / "0.vhpt", "marker");
#ifndef _WIN32
    // Wine makes no links that it can see afterwards: the Windows tree has none.
    fs::create_symlink(temp_.Path() / "elsewhere" / "marker", root_ / "f.mdpj" / "0.vhpt");
    fs::create_directory_symlink(temp_.Path() / "elsewhere" / "p.mdpj", root_ / "l.mdpj");
#endif
    Write(root_ / "g.mdpj" / "0.vhtb", "marker");
    Write(root_ / "g.mdpj" / "0.vhpt", "marker");
    Write(root_ / "h.MDPJ" / "0.vhtb", "marker");
    fs::create_directories(root_ / "plain");
    Write(root_ / "notes.txt", "notes");
}

std::u16string ChooserTree::U16(const std::string& relative) const {
    return ToU16(relative.empty() ? root_ : root_ / relative);
}

void WhenShown(const std::function<void(QFileDialog&)>& action) {
    auto* timer = new QTimer;
    // Lets the action run only once.
    auto started = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, started, action] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || *started) {
            return;
        }
        *started = true;
        timer->stop();
        timer->deleteLater();
        // A dialog that the action left open is closed, so that no test hangs; the guard
        // goes with its dialog, so that it never closes a later test's.
        QTimer::singleShot(8000, dialog, [dialog] {
            if (!dialog->isVisible()) {
                return;
            }
            ADD_FAILURE() << "the dialog was still open";
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                box->reject();
            }
            dialog->reject();
        });
        action(*dialog);
    });
    timer->start(10);
}

MessageBoxes::MessageBoxes() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr || !box->isVisible()) {
            return;
        }
        // Each box is recorded with its title, text and parent and then accepted, so the code
        // waiting on it carries on.
        shown_.push_back({box->windowTitle(), box->text(), box->parentWidget()});
        box->accept();
    });
    timer_.start(10);
}

bool MessageBoxes::WaitFor(std::size_t count) {
    // Processes events until count boxes have been seen, within QTest's default timeout.
    return QTest::qWaitFor([&] { return shown_.size() >= count; });
}

std::vector<QString> MessageBoxes::Texts() const {
    std::vector<QString> texts;
    for (const Box& box : shown_) {
        texts.push_back(box.text);
    }
    return texts;
}

namespace {

QModelIndex FindEntry(QFileDialog& dialog, const QString& name) {
    QAbstractItemView* list = ListOf(dialog);
    const QModelIndex root = list->rootIndex();
    // Compares only the rows under the list's current root, in column 0, by their shown text.
    for (int row = 0; row < list->model()->rowCount(root); ++row) {
        const QModelIndex index = list->model()->index(row, 0, root);
        if (index.data().toString() == name) {
            return index;
        }
    }
    return {};
}

}  // namespace

QModelIndex EntryIndex(QFileDialog& dialog, const QString& name) {
    QModelIndex found;
    // The list may fill after the dialog shows, so the search repeats until it finds the entry or
    // times out; a miss fails the test and returns an invalid index.
    const bool listed = QTest::qWaitFor([&] {
        found = FindEntry(dialog, name);
        return found.isValid();
    });
    EXPECT_TRUE(listed) << name.toStdString() << " is not listed";
    return found;
}

bool IsListed(QFileDialog& dialog, const QString& name) {
    // Unlike EntryIndex it does not wait.
    return FindEntry(dialog, name).isValid();
}

void DoubleClickEntry(QFileDialog& dialog, const QString& name) {
    QAbstractItemView* list = ListOf(dialog);
    const QModelIndex index = EntryIndex(dialog, name);
    // Scrolled into view first, so the point clicked lies inside the viewport.
    list->scrollTo(index);
    const QPoint at = list->visualRect(index).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

void ClickEntry(QFileDialog& dialog, const QString& name) {
    QAbstractItemView* list = ListOf(dialog);
    const QModelIndex index = EntryIndex(dialog, name);
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
}

QString NameBoxText(QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
}

void TypeNameAndEnter(QFileDialog& dialog, const QString& name) {
    auto* box = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    box->clear();
    QTest::keyClicks(box, name);
    QTest::keyClick(box, Qt::Key_Return);
}

QString OpenButtonText(QFileDialog& dialog) {
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    // When the box has no Open button, the first button's text is returned in its place.
    return buttons->button(QDialogButtonBox::Open) != nullptr
               ? buttons->button(QDialogButtonBox::Open)->text()
               : buttons->buttons().value(0)->text();
}

QString ShownFolder(QFileDialog& dialog) {
    // Absolute and with native separators, so it compares with native paths.
    return QDir::toNativeSeparators(dialog.directory().absolutePath());
}

int main(int argc, char** argv) {
    // The tests need no display: Qt draws into memory.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

bool StopsBeforeItShows(chooser::FileDialog& dialog) {
    bool shown = false;
    QTimer guard;
    // While DoModal runs, any modal dialog that appears is noted and rejected, so the call returns
    // instead of waiting.
    QObject::connect(&guard, &QTimer::timeout, [&] {
        if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            shown = true;
            open->reject();
        }
    });
    guard.start(10);
    const bool stopped = ThrowsMissingText([&] { dialog.DoModal(); });
    // True only when ThrowsMissingText holds for the call and no dialog was shown.
    return stopped && !shown;
}
