#include "chooser/FileDialog.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <utility>

#include "chooser/ChooserTexts.h"
#include "chooser/FileDialogWindow.h"
#include "chooser/ProjectIcon.h"
#include "chooser/QtText.h"
#include "shell/ResourceLibrary.h"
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

// The labels' texts. A library that lacks one ends the run before anything shows, so that
// the error never has to pass through Qt's event handling.
DialogLabels LoadLabels() {
    DialogLabels labels;
    for (const LabelText& label : kLabelTexts) {
        labels.emplace_back(label.label, ToQt(shell::LoadWindowMessage(label.text)));
    }
    return labels;
}

std::u16string FromNullable(const char16_t* text) {
    return text == nullptr ? std::u16string() : std::u16string(text);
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

}  // namespace

FileDialog::FileDialog(const char16_t* initialFileName, QWidget* owner, const char16_t* title)
    : fileName_(FromNullable(initialFileName)),
      title_(FromNullable(title)),
      owner_(owner != nullptr ? owner : QApplication::activeWindow()) {}

FileDialog::~FileDialog() = default;

int FileDialog::DoModal() {
    const DialogLabels labels = LoadLabels();
    filters_.Set(ProjectFilter(shell::LoadWindowMessage(text::kFilterDescription)));
    LoadTexts();
    // Declared before the window: Qt's file-information thread uses it until the window's
    // model has gone.
    ProjectIconProvider icons(
        [this](const QString& path) { return ShowsProjectIcon(FromQtPath(path)); });
    Window window(*this, owner_, ToQt(title_), labels, icons);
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
    const QLineEdit* box = dialog_ == nullptr ? nullptr : dialog_->NameBox();
    return box == nullptr ? std::u16string() : FromQt(box->text());
}

void FileDialog::SetNameBoxText(std::u16string_view text) {
    if (QLineEdit* box = dialog_ == nullptr ? nullptr : dialog_->NameBox()) {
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

void FileDialog::Later(std::function<void()> action) {
    if (dialog_ == nullptr) {
        return;
    }
    // Queued to the window: should the window go before the action runs, so does the
    // action. A run that has ended but whose window is still there runs none.
    Window* window = dialog_;
    QMetaObject::invokeMethod(
        window,
        [this, window, action = std::move(action)] {
            if (dialog_ == window && window->isVisible()) {
                action();
            }
        },
        Qt::QueuedConnection);
}

void FileDialog::ShowFolder(const std::u16string& folder) {
    if (dialog_ != nullptr) {
        dialog_->setDirectory(ToQt(folder));
    }
}

void FileDialog::ShowMessage(const std::u16string& text) {
    if (dialog_ != nullptr) {
        QMessageBox::information(dialog_, dialog_->windowTitle(), ToQt(text));
    }
}

std::u16string FileDialog::RealPathOf(const std::u16string& path) {
    const QString real = QFileInfo(ToQt(path)).canonicalFilePath();
    return real.isEmpty() ? path : FromQtPath(real);
}

}  // namespace chooser
