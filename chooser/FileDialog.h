// The programs' Open dialog: Qt's own file dialog widget (never the desktop's, so that its
// signals come on every desktop) offering Quorvel projects, its labels from the program's
// language library, opened near the mouse cursor. ProjectDialog builds the project
// chooser on it through the protected part: the folder a run starts in, two notifications
// (the selection changed, another folder shows) and the operations they need.
//
// Failure: a text the language library lacks raises the missing-text error before the
// dialog shows. DoModal gives 2 for a cancelled dialog.
#pragma once

#include <string>
#include <string_view>

#include "chooser/FileFilters.h"

class QFileDialog;
class QWidget;

namespace chooser {

class FileDialog {
  public:
    // `initialFileName` (a path, a name or a pattern such as /home/ann/*.mdpj) sets where
    // the dialog starts; without an owner the active window owns it; null texts are empty.
    FileDialog(const char16_t* initialFileName, QWidget* owner, const char16_t* title);
    virtual ~FileDialog();
    FileDialog(const FileDialog&) = delete;
    FileDialog& operator=(const FileDialog&) = delete;

    // Runs the dialog: 1 when the user chose, 2 when the dialog was cancelled.
    int DoModal();
    // The path the last run chose; the name the dialog was given until a run chooses one.
    const std::u16string& GetPathName() const { return fileName_; }

  protected:
    // The folder a run starts in, given the folder of the name the dialog was given.
    virtual std::u16string StartFolder(const std::u16string& folder) const { return folder; }
    // The selected entry changed; SelectedPath() tells which.
    virtual void OnSelectionChanged() {}
    // The dialog shows another folder, however the user got there.
    virtual void OnFolderChanged() {}

    // While the dialog runs: the path of the selected entry, else the shown folder joined
    // with the name in the name box.
    std::u16string SelectedPath() const;
    // While the dialog runs: the folder it shows, and the text of its name box.
    std::u16string ShownFolder() const;
    std::u16string NameBoxText() const;
    void SetNameBoxText(std::u16string_view text);
    // Ends the running dialog as the Open button would, with `path` as the path chosen.
    void EndWithChoice(const std::u16string& path);
    const FileFilters& Filters() const { return filters_; }
    // The path with every symbolic link on it resolved; the path itself when it cannot be.
    static std::u16string RealPathOf(const std::u16string& path);

  private:
    class Window;

    std::u16string fileName_;  // the name in, the path chosen out
    FileFilters filters_;
    std::u16string title_;
    QWidget* owner_ = nullptr;
    std::u16string currentPath_;  // of the entry last reported as selected
    std::u16string endedWith_;    // the path EndWithChoice gave
    QFileDialog* dialog_ = nullptr;
};

}  // namespace chooser
