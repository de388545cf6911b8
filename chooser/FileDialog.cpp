#include "chooser/FileDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShowEvent>
#include <QString>
#include <QStringList>
#include <QTreeView>

#include <algorithm>
#include <utility>
#include <vector>

#include "basics/MessageText.h"
#include "chooser/ChooserTexts.h"
#include "chooser/PlaceWindow.h"
#include "chooser/QtText.h"
#include "storage/UtilFile.h"

namespace chooser {

namespace {

// Which of Qt's labels shows which text of the language library.
struct LabelText {
    QFileDialog::DialogLabel label;
    unsigned text;
};
constexpr LabelText kLabelTexts[] = {
    {QFileDialog::Accept, text::kOpen},        {QFileDialog::FileType, text::kTypeLabel},
    {QFileDialog::FileName, text::kNameLabel}, {QFileDialog::Reject, text::kCancel},
    {QFileDialog::LookIn, text::kFolderLabel},
};

using Labels = std::vector<std::pair<QFileDialog::DialogLabel, QString>>;

// The labels' texts. A library that lacks one ends the run before anything shows, so that
// the error never has to pass through Qt's event handling.
Labels LoadLabels() {
    Labels labels;
    for (const LabelText& label : kLabelTexts) {
        labels.emplace_back(label.label, ToQt(basics::LoadMessageText(label.text)));
    }
    return labels;
}

// Qt spells a path with '/' on every system; the runs take the system's own spelling.
std::u16string FromQtPath(const QString& path) {
    return FromQt(QDir::toNativeSeparators(path));
}

std::u16string FromNullable(const char16_t* text) {
    return text == nullptr ? std::u16string() : std::u16string(text);
}

// The name box of Qt's own dialog.
QLineEdit* NameBox(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// A filter as Qt takes it: the description, with the patterns in parentheses unless the
// description ends with them already, as "Quorvel Projects (*.mdpj)" does.
QString QtFilter(const std::pair<std::u16string, std::u16string>& pair) {
    std::u16string patterns = pair.second;
    std::replace(patterns.begin(), patterns.end(), u';', u' ');
    const std::u16string shown = u"(" + patterns + u")";
    if (pair.first.ends_with(shown)) {
        return ToQt(pair.first);
    }
    return ToQt(pair.first + u" " + shown);
}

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

}  // namespace

// Qt's dialog with the given labels, placed near the cursor when it first shows, opening a
// folder whose name is typed, and keeping the Open button's text.
class FileDialog::Window : public QFileDialog {
  public:
    Window(QWidget* parent, const QString& title, const Labels& labels)
        : QFileDialog(parent, title) {
        setOption(QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptOpen);
        setFileMode(QFileDialog::AnyFile);
        FitDetailColumns(*this);
        for (const auto& [label, text] : labels) {
            setLabelText(label, text);
            if (label == QFileDialog::Accept) {
                acceptText_ = text;
            }
        }
    }

  protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (!shown_) {
            shown_ = true;
            PlaceWindowNearCursor(this);
            KeepAcceptText();
        }
    }

    void accept() override {
        // A typed name of a folder opens the folder. Qt's own accept would first give the
        // name the default extension when it does not find the folder, for it looks for it
        // in the process's current folder.
        const QLineEdit* box = NameBox(*this);
        const QString typed = box == nullptr ? QString() : box->text();
        if (!typed.isEmpty() && !typed.contains(u'"')) {
            const QFileInfo entry(QDir(directory()).absoluteFilePath(typed));
            if (entry.isDir()) {
                setDirectory(entry.absoluteFilePath());
                return;
            }
        }
        QFileDialog::accept();
    }

  private:
    // Qt names the Open button "&Open" in its own words whenever a folder is selected;
    // the text the language library gave it is put back each time.
    void KeepAcceptText() {
        auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QPushButton* accept =
            buttons == nullptr ? nullptr : buttons->button(QDialogButtonBox::Open);
        auto* list = findChild<QListView*>(QStringLiteral("listView"));
        if (accept == nullptr || list == nullptr || NameBox(*this) == nullptr) {
            return;
        }
        const auto putBack = [accept, text = acceptText_] { accept->setText(text); };
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, putBack);
        connect(NameBox(*this), &QLineEdit::textChanged, this, putBack);
    }

    QString acceptText_;
    bool shown_ = false;
};

FileDialog::FileDialog(const char16_t* initialFileName, QWidget* owner, const char16_t* title)
    : fileName_(FromNullable(initialFileName)),
      title_(FromNullable(title)),
      owner_(owner != nullptr ? owner : QApplication::activeWindow()) {
    filters_.Set(kProjectFilter);
}

FileDialog::~FileDialog() = default;

int FileDialog::DoModal() {
    Window window(owner_, ToQt(title_), LoadLabels());
    const RunStart start = ChooseRunStart(fileName_, filters_);
    QStringList filters;
    for (const auto& pair : filters_.Pairs()) {
        filters.append(QtFilter(pair));
    }
    window.setNameFilters(filters);
    if (start.filterIndex - 1 < filters.size()) {
        window.selectNameFilter(filters.at(start.filterIndex - 1));
    }
    window.setDefaultSuffix(ToQt(start.defaultExtension));
    // The dialog starts in the folder of the name it was given, or in the current one,
    // with the name in its name box unless the name is a pattern.
    const std::u16string folder = StartFolder(storage::GetPathFolder(fileName_, true));
    const std::u16string name = storage::GetPathFileName(fileName_);
    window.setDirectory(folder.empty() ? QDir::currentPath() : ToQt(folder));
    if (!name.empty() && name.find_first_of(u"*?") == std::u16string::npos) {
        window.selectFile(ToQt(name));
    }

    QObject::connect(&window, &QFileDialog::currentChanged, [this](const QString& path) {
        currentPath_ = FromQtPath(path);
        OnSelectionChanged();
    });
    // The model's root is the folder shown, however the user got there: a double click,
    // a name typed and opened, the folder list, the back and parent buttons, the side bar.
    if (auto* model = window.findChild<QFileSystemModel*>()) {
        QObject::connect(model, &QFileSystemModel::rootPathChanged, [this](const QString&) {
            currentPath_.clear();
            OnFolderChanged();
        });
    }

    dialog_ = &window;
    currentPath_.clear();
    endedWith_.clear();
    const int result = window.exec();
    dialog_ = nullptr;
    if (result != QDialog::Accepted) {
        return 2;
    }
    if (!endedWith_.empty()) {
        fileName_ = endedWith_;
    } else if (const QStringList chosen = window.selectedFiles(); !chosen.isEmpty()) {
        fileName_ = FromQtPath(chosen.front());
    }
    return 1;
}

std::u16string FileDialog::SelectedPath() const {
    if (!currentPath_.empty()) {
        return currentPath_;
    }
    return storage::JoinPath(ShownFolder(), NameBoxText());
}

std::u16string FileDialog::ShownFolder() const {
    return dialog_ == nullptr ? std::u16string() : FromQtPath(dialog_->directory().absolutePath());
}

std::u16string FileDialog::NameBoxText() const {
    const QLineEdit* box = dialog_ == nullptr ? nullptr : NameBox(*dialog_);
    return box == nullptr ? std::u16string() : FromQt(box->text());
}

void FileDialog::SetNameBoxText(std::u16string_view text) {
    if (QLineEdit* box = dialog_ == nullptr ? nullptr : NameBox(*dialog_)) {
        box->setText(ToQt(text));
    }
}

void FileDialog::EndWithChoice(const std::u16string& path) {
    if (dialog_ != nullptr) {
        endedWith_ = path;
        // QFileDialog hides done(); QDialog's is the one that ends the modal loop.
        static_cast<QDialog*>(dialog_)->done(QDialog::Accepted);
    }
}

std::u16string FileDialog::RealPathOf(const std::u16string& path) {
    const QString real = QFileInfo(ToQt(path)).canonicalFilePath();
    return real.isEmpty() ? path : FromQtPath(real);
}

}  // namespace chooser
