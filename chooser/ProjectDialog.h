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

class ProjectDialog : public FileDialog {
  public:
    // `marker`: the file that marks a project folder ("0.vhpt" for Salvane); null: none.
    ProjectDialog(const char16_t* initialFileName, const char16_t* marker, QWidget* owner,
                  const char16_t* title);

    int DoModal() override;
    // Once closed, the project folder that ended the dialog, if one did.
    std::u16string GetPathName() const override;
    void OnSelChanged() override;
    void OnFolderChanged() override;

    // A further file that marks a project folder (Vermuta accepts "0.vhpt" beside its
    // "0.vhtb"); null: none.
    virtual void SetSecondMarker(const char16_t* marker);
    // The folder that holds the project folder `path` names, past every project folder
    // that holds it in turn; `path` itself when it names none, or is not a valid path.
    virtual std::u16string GetProjectHolder(const std::u16string& path) const;

  private:
    bool IsProjectFolder(const std::u16string& path) const;
    bool HoldsMarker(const std::u16string& folder, const std::u16string& marker) const;

    std::u16string marker_;
    std::u16string secondMarker_;
    std::u16string chosenProject_;
};

}  // namespace chooser
