#include "chooser/FileDialogWindow.h"

#include <QAbstractFileIconProvider>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>
#include <QTreeView>

#include "chooser/PlaceWindow.h"
#include "chooser/QtText.h"

namespace chooser {

namespace {

// The detail view's name column takes the room the others leave; Qt's fixed widths would
// cut the dates short.
void FitDetailColumns(QFileDialog& dialog) {
    if (auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(QHeaderView::ResizeToContents);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
    }
}

bool IsPattern(const QString& name) {
    return name.contains(u'*') || name.contains(u'?');
}

}  // namespace

std::u16string FromQtPath(const QString& path) {
    return FromQt(QDir::toNativeSeparators(path));
}

FileDialog::Window::Window(FileDialog& chooser, QWidget* parent, const QString& title,
                           const DialogLabels& labels, QAbstractFileIconProvider& icons)
    : QFileDialog(parent, title), chooser_(chooser) {
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::AnyFile);
    FitDetailColumns(*this);
    KeepIcons(icons);
    for (const auto& [label, text] : labels) {
        setLabelText(label, text);
        if (label == QFileDialog::Accept) {
            acceptText_ = text;
        }
    }
}

QLineEdit* FileDialog::Window::NameBox() const {
    return findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

void FileDialog::Window::showEvent(QShowEvent* event) {
    QFileDialog::showEvent(event);
    if (!shown_) {
        shown_ = true;
        PlaceWindowNearCursor(this);
        KeepAcceptText();
    }
}

void FileDialog::Window::accept() {
    // A typed name of a folder opens the folder. Qt's own accept would first give the name
    // the default extension when it does not find the folder, for it looks for it in the
    // process's current folder.
    const QLineEdit* box = NameBox();
    const QString typed = box == nullptr ? QString() : box->text();
    if (!typed.isEmpty() && !typed.contains(u'"')) {
        const QFileInfo entry(QDir(directory()).absoluteFilePath(typed));
        if (entry.isDir()) {
            OpenFolder(entry.absoluteFilePath());
            return;
        }
        if (IsPattern(entry.fileName()) && QFileInfo(entry.absolutePath()).isDir()) {
            ShowMatching(entry);
            return;
        }
        // The name typed is the choice, whatever the list still shows selected: Qt would
        // take the selected entry instead.
        QString path = entry.absoluteFilePath();
        if (!QFileInfo::exists(path) && entry.suffix().isEmpty() && !defaultSuffix().isEmpty()) {
            path += u'.' + defaultSuffix();
        }
        if (QFileInfo::exists(path)) {
            chooser_.EndWithChoice(FromQtPath(path));
            return;
        }
        // Qt may have resolved the name elsewhere (a path typed whole); its choice stands
        // when it is the entry the name names.
        const QStringList chosen = selectedFiles();
        if (chosen.isEmpty() || !QFileInfo::exists(chosen.front()) ||
            QFileInfo(chosen.front()).fileName() != QFileInfo(path).fileName()) {
            ShowNotFound(QFileInfo(path).fileName());
            return;
        }
    }
    QFileDialog::accept();
}

// Qt names the Open button "&Open" in its own words whenever a folder is selected; the
// text the language library gave it is put back each time.
void FileDialog::Window::KeepAcceptText() {
    auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QPushButton* accept = buttons == nullptr ? nullptr : buttons->button(QDialogButtonBox::Open);
    auto* list = findChild<QListView*>(QStringLiteral("listView"));
    if (accept == nullptr || list == nullptr || NameBox() == nullptr) {
        return;
    }
    const auto putBack = [accept, text = acceptText_] { accept->setText(text); };
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, putBack);
    connect(NameBox(), &QLineEdit::textChanged, this, putBack);
}

void FileDialog::Window::KeepIcons(QAbstractFileIconProvider& icons) {
    setIconProvider(&icons);
    auto* model = findChild<QFileSystemModel*>();
    if (model == nullptr) {
        return;
    }
    // Qt's constructor began listing its first folder with Qt's icons; the entries of that
    // listing still on their way get these icons once it is complete.
    const QString first = model->rootPath();
    connect(model, &QFileSystemModel::directoryLoaded, this,
            [model, first, provider = &icons](const QString& path) {
                if (path == first) {
                    model->setIconProvider(provider);
                }
            });
}

bool FileDialog::Window::OpenFolder(const QString& path) {
    if (!chooser_.MayOpenFolder(FromQtPath(path))) {
        return false;
    }
    setDirectory(path);
    return true;
}

// A typed pattern ("*.txt", "plain/*.mdpj") narrows the list of the folder it names to the
// entries it matches, until another file type is chosen. The file type box stays as it is.
void FileDialog::Window::ShowMatching(const QFileInfo& pattern) {
    if (QDir(pattern.absolutePath()) != directory() && !OpenFolder(pattern.absolutePath())) {
        return;
    }
    if (auto* model = findChild<QFileSystemModel*>()) {
        model->setNameFilters({pattern.fileName()});
    }
}

// In Qt's own words, so that Qt's translations, once loaded, give them in the user's
// language.
void FileDialog::Window::ShowNotFound(const QString& name) {
    const QString text = QCoreApplication::translate(
        "QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.");
    QMessageBox::warning(this, windowTitle(), text.arg(name));
}

}  // namespace chooser
