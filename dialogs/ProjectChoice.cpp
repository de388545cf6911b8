#include "dialogs/ProjectChoice.h"

#include "chooser/ChooserTexts.h"
#include "chooser/ProjectDialog.h"
#include "shell/ResourceLibrary.h"
#include "storage/UtilFile.h"

namespace dialogs {

namespace {

// The project pattern in the current folder, or in the folder that holds the project the
// current folder is in.
std::u16string CurrentFolderStart() {
    std::u16string folder = storage::GetCurrentFolder();
    while (storage::EndsWithNoCase(folder, u".mdpj")) {
        const std::u16string holder = storage::GetPathFolder(folder, true);
        if (holder == folder) {
            break;
        }
        folder = holder;
    }
    return folder.empty() ? u"*.mdpj" : storage::JoinPath(folder, u"*.mdpj");
}

// Where the chooser starts: at the project in the path field when its folder exists (the
// chooser shows the folder that holds it); else as CurrentFolderStart.
std::u16string ChooserStart(const std::u16string& field) {
    const std::u16string folder = storage::GetPathFolder(field, true);
    if (!folder.empty() && storage::GetPathKind(folder) == storage::PathFolder) {
        return field;
    }
    return CurrentFolderStart();
}

}  // namespace

std::optional<std::u16string> ChooseProjectFrom(const std::u16string& field,
                                                const ProjectMarkers& markers, QWidget* owner) {
    const std::u16string start = ChooserStart(field);
    const std::u16string title = shell::LoadWindowMessage(chooser::text::kTitle);
    chooser::ProjectDialog dialog(start.c_str(), markers.marker, owner, title.c_str());
    dialog.SetSecondMarker(markers.secondMarker);
    if (markers.refusedMarker != nullptr) {
        dialog.RefuseProjectsMarkedBy(markers.refusedMarker, chooser::text::kVersion4Project);
    }
    if (dialog.DoModal() != 1) {
        return std::nullopt;
    }
    return dialog.GetPathName();
}

}  // namespace dialogs
