// The project chooser: the Open dialog (FileDialog.h) turned into a chooser of project
// folders. A project folder is a folder whose extension is a filter's (".mdpj", case
// counted) and that holds the marker file (or the second marker); it shows with the
// project icon. The user browses as usual; selecting a project folder puts its name into
// the name box, and opening it, by a double click or with Open, ends the dialog with that
// folder as the path chosen. A dialog given a name inside a project folder starts in the
// folder that holds the project.
//
// A chooser may refuse projects of another kind (Salvane those of the version-4 store):
// it neither chooses nor enters them, and says why in a message box over the dialog.
#pragma once

#include <string>

#include "chooser/FileDialog.h"

namespace chooser {

class ProjectDialog final : public FileDialog {
  public:
    // `marker`: the file that marks a project folder ("0.vhpt" for Salvane); null: none.
    ProjectDialog(const char16_t* initialFileName, const char16_t* marker, QWidget* owner,
                  const char16_t* title);

    // A further file that marks a project folder (Vermuta accepts "0.vhpt" beside its
    // "0.vhtb"); null: none.
    void SetSecondMarker(const char16_t* marker);
    // Refuses the folders named like a project that hold `marker` but neither of the
    // markers above (Salvane: "0.vhtb", text 4011): the dialog does not go into them, nor
    // into any folder inside them, and shows text `textNumber` of the language library
    // instead; a run never starts there either. A library that lacks the text raises the
    // missing-text error before the dialog shows. Null: none refused. Not during a run.
    void RefuseProjectsMarkedBy(const char16_t* marker, unsigned textNumber);

  private:
    // A run never starts inside a project, nor inside a refused folder: it starts in the
    // folder that holds it.
    std::u16string StartFolder(const std::u16string& folder) const override;
    // A selected project folder puts its name into the name box.
    void OnSelectionChanged() override;
    // Entering a project folder chooses it; entering a refused folder goes back out.
    void OnFolderChanged() override;
    void LoadTexts() override;
    // A typed name of a refused folder, or of a folder inside one, is refused.
    bool MayOpenFolder(const std::u16string& folder) override;
    bool ShowsProjectIcon(const std::u16string& folder) const override;

    // The folder that holds the project folder `path` names, past every project folder
    // that holds it in turn; `path` itself when it names none, or is not a valid path.
    std::u16string ProjectHolder(const std::u16string& path) const;
    bool HasProjectExtension(const std::u16string& path) const;
    bool IsProjectFolder(const std::u16string& path) const;
    bool IsRefusedFolder(const std::u16string& path) const;
    // The outermost refused folder on `path`: the path itself or a folder that holds it;
    // empty when there is none.
    std::u16string RefusedFolderOn(const std::u16string& path) const;
    // Where the dialog goes instead of into the refused folder `refused`.
    std::u16string OutsideOf(const std::u16string& refused) const;

    std::u16string marker_;
    std::u16string secondMarker_;
    std::u16string refusedMarker_;
    unsigned refusalNumber_ = 0;
    std::u16string refusal_;  // the text of refusalNumber_, loaded when a run starts
};

}  // namespace chooser
