#include "chooser/ProjectDialog.h"

#include <optional>

#include "basics/Trace.h"
#include "platform/files.h"
#include "storage/UtilFile.h"

namespace chooser {

namespace {

// A marker is a file of the folder's own, not a folder and not a link elsewhere.
bool HoldsMarker(const std::u16string& folder, const std::u16string& marker) {
    if (marker.empty()) {
        return false;
    }
    const std::optional<platform::EntryInfo> entry =
        platform::GetEntryInfo(storage::JoinPath(folder, marker));
    return entry && !entry->isFolder && !entry->isLink;
}

}  // namespace

ProjectDialog::ProjectDialog(const char16_t* initialFileName, const char16_t* marker,
                             QWidget* owner, const char16_t* title)
    : FileDialog(initialFileName, owner, title), marker_(marker == nullptr ? u"" : marker) {}

void ProjectDialog::SetSecondMarker(const char16_t* marker) {
    secondMarker_ = marker == nullptr ? u"" : marker;
}

std::u16string ProjectDialog::StartFolder(const std::u16string& folder) const {
    return ProjectHolder(folder);
}

void ProjectDialog::OnSelectionChanged() {
    const std::u16string path = SelectedPath();
    if (ProjectHolder(path) != path) {
        SetNameBoxText(storage::GetPathFileName(path));
    }
}

void ProjectDialog::OnFolderChanged() {
    basics::TraceMessage(u"ProjectDialog::OnFolderChanged %s %s %s\n", ShownFolder(), NameBoxText(),
                         SelectedPath());
    const std::u16string folder = ShownFolder();
    if (ProjectHolder(folder) == folder) {
        return;  // an ordinary folder
    }
    // The user entered a project folder: that is the choice. Qt's dialog can be ended
    // with it directly; no name needs to be made up for it to accept. A link to a project
    // elsewhere chooses that project: the runs take no link for a project folder.
    const std::optional<platform::EntryInfo> entry = platform::GetEntryInfo(folder);
    EndWithChoice(entry && entry->isLink ? RealPathOf(folder) : folder);
}

std::u16string ProjectDialog::ProjectHolder(const std::u16string& path) const {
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
    for (int filter = 0; !filtered && Filters().GetFilterExtension(filterExtension, filter);
         ++filter) {
        filtered = extension == filterExtension;
    }
    return filtered && (HoldsMarker(path, marker_) || HoldsMarker(path, secondMarker_));
}

}  // namespace chooser
