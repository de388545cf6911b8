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
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "basics/MessageText.h"
#include "basics/XeException.h"
#include "chooser/ChooserTexts.h"
#include "chooser/PlaceWindow.h"
#include "chooser/QtText.h"
#include "shell/RegBase.h"
#include "storage/UtilFile.h"

namespace chooser {

namespace {

// Where the dialog raises its error 256; users quote the lines to support.
constexpr int kNamesWhileOpenLine = 300;
constexpr int kPathOfSeveralLine = 349;
constexpr int kNameBoxClosedLine = 386;
constexpr int kFolderClosedLine = 420;
constexpr int kSetNameClosedLine = 448;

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

// Qt's dialog, telling its owner when it first shows and when a name is accepted.
class FileDialog::Window : public QFileDialog {
  public:
    Window(FileDialog& owner, QWidget* parent, const QString& title)
        : QFileDialog(parent, title), owner_(owner) {}

  protected:
    void showEvent(QShowEvent* event) override {
        QFileDialog::showEvent(event);
        if (!initialised_) {
            initialised_ = true;
            if (owner_.OnInitDialog() == 0) {
                QTimer::singleShot(0, this, &QFileDialog::reject);
                return;
            }
            KeepAcceptText();
        }
    }

    void accept() override {
        // A typed name of a folder opens the folder, as the platform's dialog did. Qt's
        // own would first give the name the default extension when it does not find the
        // folder, for it looks for it in the process's current folder.
        const QLineEdit* box = NameBox(*this);
        const QString typed = box == nullptr ? QString() : box->text();
        if (!typed.isEmpty() && !typed.contains(u'"')) {
            const QFileInfo entry(QDir(directory()).absoluteFilePath(typed));
            if (entry.isDir()) {
                setDirectory(entry.absoluteFilePath());
                return;
            }
        }
        owner_.OnFileNameOK();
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
        const QString text = accept->text();
        const auto putBack = [accept, text] { accept->setText(text); };
        connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this, putBack);
        connect(NameBox(*this), &QLineEdit::textChanged, this, putBack);
    }

    FileDialog& owner_;
    bool initialised_ = false;
};

FileDialog::FileDialog(const char16_t* initialFileName, QWidget* owner, const char16_t* title) {
    SetFileName(initialFileName);
    SetFilter(kProjectFilter);
    SetTitle(title);
    SetOwner(owner != nullptr ? owner : QApplication::activeWindow());
}

FileDialog::~FileDialog() = default;

int FileDialog::DoModal() {
    const RunStart start = ChooseRunStart(fileName_, filters_, filterIndex_);
    filterIndex_ = start.filterIndex;
    defaultExtension_ = start.defaultExtension;

    Window window(*this, owner_, ToQt(title_));
    window.setOption(QFileDialog::DontUseNativeDialog);
    window.setAcceptMode(QFileDialog::AcceptOpen);
    FitDetailColumns(window);
    window.setFileMode((flags_ & kFlagAllowMultiSelect) != 0 ? QFileDialog::ExistingFiles
                                                             : QFileDialog::AnyFile);
    QStringList filters;
    for (const auto& pair : filters_.Pairs()) {
        filters.append(QtFilter(pair));
    }
    window.setNameFilters(filters);
    if (filterIndex_ - 1 < filters.size()) {
        window.selectNameFilter(filters.at(filterIndex_ - 1));
    }
    window.setDefaultSuffix(ToQt(defaultExtension_));
    // The dialog starts in the folder of the name it was given, or in the current one,
    // with the name in its name box unless the name is a pattern.
    const std::u16string folder = storage::GetPathFolder(fileName_, true);
    const std::u16string name = storage::GetPathFileName(fileName_);
    window.setDirectory(folder.empty() ? QDir::currentPath() : ToQt(folder));
    if (!name.empty() && name.find_first_of(u"*?") == std::u16string::npos) {
        window.selectFile(ToQt(name));
    }

    QObject::connect(&window, &QFileDialog::currentChanged, [this](const QString& path) {
        currentPath_ = FromQtPath(path);
        OnSelChanged();
    });
    // The model's root is the folder shown, however the user got there: a double click,
    // a name typed and opened, the folder list, the back and parent buttons, the side bar.
    if (auto* model = window.findChild<QFileSystemModel*>()) {
        QObject::connect(model, &QFileSystemModel::rootPathChanged, [this](const QString&) {
            currentPath_.clear();
            OnFolderChanged();
        });
    }
    QObject::connect(&window, &QFileDialog::filterSelected, [this, filters](const QString& f) {
        TypeSelected(static_cast<int>(filters.indexOf(f)));
    });
    if (QLineEdit* box = NameBox(window)) {
        QObject::connect(box, &QLineEdit::textEdited, [this] { OnFileNameChanged(); });
    }
    QObject::connect(&window, &QDialog::finished, [this] { OnDestroy(); });

    dialog_ = &window;
    currentPath_.clear();
    const int result = window.exec();
    dialog_ = nullptr;
    if (result != QDialog::Accepted) {
        return 2;
    }
    chosen_.clear();
    for (const QString& file : window.selectedFiles()) {
        chosen_.push_back(FromQtPath(file));
    }
    if (!chosen_.empty()) {
        SetFileName(chosen_.front().c_str());
    }
    return 1;
}

std::u16string FileDialog::GetPathName() const {
    if ((flags_ & kFlagAllowMultiSelect) != 0) {
        basics::RaiseInternalError({"DbFileDialog", kPathOfSeveralLine});
    }
    if (dialog_ == nullptr) {
        return fileName_;
    }
    if (!currentPath_.empty()) {
        return currentPath_;
    }
    return storage::JoinPath(GetFolderPath(), GetFileSpec());
}

void FileDialog::GetFileNames(std::vector<std::u16string>& names) const {
    if ((flags_ & kFlagAllowMultiSelect) == 0) {
        names.push_back(GetPathName());
        return;
    }
    RequireClosed(kNamesWhileOpenLine);
    names.insert(names.end(), chosen_.begin(), chosen_.end());
}

std::u16string FileDialog::GetFileSpec() const {
    RequireOpen(kNameBoxClosedLine);
    const QLineEdit* box = NameBox(*dialog_);
    return box == nullptr ? std::u16string() : FromQt(box->text());
}

std::u16string FileDialog::GetFolderPath() const {
    RequireOpen(kFolderClosedLine);
    return FromQtPath(dialog_->directory().absolutePath());
}

void FileDialog::SetFileNameText(const char16_t* text) {
    RequireOpen(kSetNameClosedLine);
    std::u16string name = FromNullable(text);
    // Wine's dialog keeps its old text when given an empty one.
    if (name.empty() && shell::IsRunningOnWine() != 0) {
        name = u" ";
    }
    if (QLineEdit* box = NameBox(*dialog_)) {
        box->setText(ToQt(name));
    }
}

int FileDialog::GetFilterIndex() const {
    return filterIndex_ - 1;
}

bool FileDialog::GetFilterExtension(std::u16string& extension, int filter) const {
    return filters_.GetFilterExtension(extension, filter);
}

void FileDialog::FindFiltersForExtension(std::set<int>& filters,
                                         std::u16string_view extension) const {
    filters_.FindFiltersForExtension(filters, extension);
}

void FileDialog::SetOwner(QWidget* owner) {
    owner_ = owner;
}

void FileDialog::SetFilter(const char16_t* filter) {
    filters_.Set(FromNullable(filter));
}

void FileDialog::SetFileName(const char16_t* name) {
    fileName_ = FromNullable(name).substr(0, kFileNameCapacity - 1);
}

std::uint32_t FileDialog::GetFlags() const {
    return flags_;
}

void FileDialog::SetFlags(std::uint32_t flags) {
    flags_ = flags;
}

void FileDialog::SetTitle(const char16_t* title) {
    title_ = FromNullable(title);
}

int FileDialog::OnInitDialog() {
    // Every text is loaded, the help button's too, although Qt's dialog has none: a
    // library that lacks one fails here as it would have on the original platform.
    const QString open = ToQt(GetControlText(kControlOpen));
    const QString type = ToQt(GetControlText(kControlTypeLabel));
    const QString name = ToQt(GetControlText(kControlNameLabel));
    const QString cancel = ToQt(GetControlText(kControlCancel));
    GetControlText(kControlHelp);
    const QString folder = ToQt(GetControlText(kControlFolderLabel));
    dialog_->setLabelText(QFileDialog::Accept, open);
    dialog_->setLabelText(QFileDialog::FileType, type);
    dialog_->setLabelText(QFileDialog::FileName, name);
    dialog_->setLabelText(QFileDialog::Reject, cancel);
    dialog_->setLabelText(QFileDialog::LookIn, folder);
    if (placeNearCursor_) {
        PlaceWindowNearCursor(dialog_);
    }
    return 1;
}

void FileDialog::OnFileNameOK() {}

void FileDialog::OnDestroy() {}

void FileDialog::OnSelChanged() {}

void FileDialog::OnFileNameChanged() {}

void FileDialog::OnTypeChanged(int filter) {
    std::u16string stem;
    std::u16string extension;
    storage::SplitAtLastDot(&stem, &extension, GetFileSpec());
    if (extension.empty()) {
        return;
    }
    std::set<int> matching;
    FindFiltersForExtension(matching, extension);
    if (matching.empty() || matching.contains(filter)) {
        return;
    }
    std::u16string replacement;
    GetFilterExtension(replacement, filter);
    if (!replacement.empty() && replacement.find(u'*') == std::u16string::npos) {
        SetFileNameText((stem + replacement).c_str());
    }
}

void FileDialog::OnFolderChanged() {}

std::u16string FileDialog::GetControlText(int control) const {
    switch (control) {
        case kControlOpen:
            return basics::LoadMessageText(text::kOpen);
        case kControlCancel:
            return basics::LoadMessageText(text::kCancel);
        case kControlHelp:
            return basics::LoadMessageText(text::kHelp);
        case kControlTypeLabel:
            return basics::LoadMessageText(text::kTypeLabel);
        case kControlNameLabel:
            return basics::LoadMessageText(text::kNameLabel);
        case kControlFolderLabel:
            return basics::LoadMessageText(text::kFolderLabel);
        default:
            return {};
    }
}

void FileDialog::EndWithOpen() {
    if (dialog_ != nullptr) {
        static_cast<QDialog*>(dialog_)->done(QDialog::Accepted);
    }
}

std::u16string FileDialog::RealPathOf(const std::u16string& path) {
    const QString real = QFileInfo(ToQt(path)).canonicalFilePath();
    return real.isEmpty() ? path : FromQtPath(real);
}

void FileDialog::RequireOpen(int line) const {
    if (dialog_ == nullptr) {
        basics::RaiseInternalError({"DbFileDialog", line});
    }
}

void FileDialog::RequireClosed(int line) const {
    if (dialog_ != nullptr) {
        basics::RaiseInternalError({"DbFileDialog", line});
    }
}

void FileDialog::TypeSelected(int filter) {
    filterIndex_ = filter + 1;
    if (filterIndex_ != lastFilterIndex_) {
        OnTypeChanged(filter);
        lastFilterIndex_ = filterIndex_;
    }
}

}  // namespace chooser
