// The programs' Open dialog: Qt's own file dialog widget (never the desktop's, so that its
// signals come on every desktop) offering Quorvel projects, its labels and its file type
// from the program's language library, opened near the mouse cursor. It hands back only a
// path that is there: a typed name that is not is refused in the dialog, in Qt's words.
// ProjectDialog builds the project chooser on it through the protected part: the folder a
// run starts in, notifications (the selection changed, another folder shows), which
// folders show the project icon, and the operations they need.
//
// Failure: a text the language library lacks raises the missing-text error before the
// dialog shows. DoModal gives 2 for a cancelled dialog.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "chooser/FileFilters.h"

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
    // Loads what the hooks show, before the dialog shows: a text the language library
    // lacks raises the missing-text error there.
    virtual void LoadTexts() {}
    // A typed name asks to open `folder`: whether the dialog goes there. A hook that
    // refuses tells the user why.
    virtual bool MayOpenFolder(const std::u16string& /*folder*/) { return true; }
    // Whether the entry of `folder` shows the project icon. Qt asks from its
    // file-information thread too: the hook may read only what stays the same during a run.
    virtual bool ShowsProjectIcon(const std::u16string& /*folder*/) const { return false; }

    // While the dialog runs: the path of the selected entry, else the shown folder joined
    // with the name in the name box.
    std::u16string SelectedPath() const;
    // While the dialog runs: the folder it shows, and the text of its name box.
    std::u16string ShownFolder() const;
    std::u16string NameBoxText() const;
    void SetNameBoxText(std::u16string_view text);
    // Ends the running dialog as the Open button would, with `path` as the path chosen.
    void EndWithChoice(const std::u16string& path);
    // Runs `action` once the dialog has done with the event it handles now (a hook cannot
    // change the folder while Qt is changing it); nothing when the run ends first.
    void Later(std::function<void()> action);
    // Shows `folder` in the running dialog.
    void ShowFolder(const std::u16string& folder);
    // Shows `text` in a message box over the running dialog until the user closes it.
    void ShowMessage(const std::u16string& text);
    // The file types of the running dialog: the project filter.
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
    Window* dialog_ = nullptr;
};

}  // namespace chooser
