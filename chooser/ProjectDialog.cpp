#include "chooser/ProjectDialog.h"

#include <optional>

#include "basics/XeException.h"
#include "platform/files.h"
#include "storage/UtilFile.h"

namespace chooser {

ProjectDialog::ProjectDialog(const char16_t* initialFileName, const char16_t* marker,
                             QWidget* owner, const char16_t* title)
    : FileDialog(initialFileName, owner, title), marker_(marker == nullptr ? u"" : marker) {}

int ProjectDialog::DoModal() {
    chosenProject_.clear();
    // A run never starts inside a project: it starts in the folder that holds it.
    const std::u16string name = FileDialog::GetPathName();
    const std::u16string folder = storage::GetPathFolder(name, true);
    const std::u16string holder = GetProjectHolder(folder);
    if (holder != folder) {
        SetFileName(storage::JoinPath(holder, storage::GetPathFileName(name)).c_str());
    }
    return FileDialog::DoModal();
}

std::u16string ProjectDialog::GetPathName() const {
    if (GetDialogWindow() == nullptr && !chosenProject_.empty()) {
        return chosenProject_;
    }
    return FileDialog::GetPathName();
}

void ProjectDialog::OnSelChanged() {
    const std::u16string path = GetPathName();
    if (GetProjectHolder(path) != path) {
        SetFileNameText(storage::GetPathFileName(path).c_str());
    }
}

void ProjectDialog::OnFolderChanged() {
    basics::TraceMessage(u"ProjectDialog::OnFolderChanged %s %s %s\n", GetFolderPath(),
                         GetFileSpec(), GetPathName());
    const std::u16string folder = GetFolderPath();
    if (GetProjectHolder(folder) == folder) {
        return;  // an ordinary folder
    }
    // The user entered a project folder: that is the choice. Qt's dialog can be ended
    // with it directly; no name needs to be made up for it to accept. A link to a project
    // elsewhere chooses that project: the runs take no link for a project folder.
    chosenProject_ = folder;
    const std::optional<platform::EntryInfo> entry = platform::GetEntryInfo(folder);
    if (entry && entry->isLink) {
        chosenProject_ = RealPathOf(folder);
    }
    EndWithOpen();
}

void ProjectDialog::SetSecondMarker(const char16_t* marker) {
    secondMarker_ = marker == nullptr ? u"" : marker;
}

std::u16string ProjectDialog::GetProjectHolder(const std::u16string& path) const {
    if (!storage::IsValidPath(path)) {
        return path;
    }
    std::u16string holder = path;
    while (IsProjectFolder(holder)) {
        holder = storage::GetPathFolder(holder, true);
    }
    return holder;
}

bool ProjectDialog::IsProjectFolder(const std::u16string& path) const {
    const std::u16string extension = storage::GetPathExtension(path);
    bool filtered = false;
    std::u16string filterExtension;
    for (int filter = 0; !filtered && GetFilterExtension(filterExtension, filter); ++filter) {
        filtered = extension == filterExtension;
    }
    return filtered && (HoldsMarker(path, marker_) || HoldsMarker(path, secondMarker_));
}

bool ProjectDialog::HoldsMarker(const std::u16string& folder, const std::u16string& marker) const {
    if (marker.empty()) {
        return false;
    }
    // A marker is a file of the folder's own, not a folder and not a link elsewhere.
    const std::optional<platform::EntryInfo> entry =
        platform::GetEntryInfo(storage::JoinPath(folder, marker));
    return entry && !entry->isFolder && !entry->isLink;
}

}  // namespace chooser
