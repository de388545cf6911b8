// The project chooser: the Open dialog (FileDialog.h) turned into a chooser of project
// folders. A project folder is a folder whose extension is a filter's (".mdpj", case
// counted) and that holds the marker file (or the second marker). The user browses as
// usual; selecting a project folder puts its name into the name box, and opening it, by a
// double click or with Open, ends the dialog with that folder as the path chosen. A dialog
// given a name inside a project folder starts in the folder that holds the project.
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

  private:
    // A run never starts inside a project: it starts in the folder that holds it.
    std::u16string StartFolder(const std::u16string& folder) const override;
    // A selected project folder puts its name into the name box.
    void OnSelectionChanged() override;
    // Entering a project folder chooses it.
    void OnFolderChanged() override;

    // The folder that holds the project folder `path` names, past every project folder
    // that holds it in turn; `path` itself when it names none, or is not a valid path.
    std::u16string ProjectHolder(const std::u16string& path) const;
    bool IsProjectFolder(const std::u16string& path) const;

    std::u16string marker_;
    std::u16string secondMarker_;
};

}  // namespace chooser
