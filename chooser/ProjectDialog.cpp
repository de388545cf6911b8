#include "chooser/ProjectDialog.h"

#include <optional>

#include "basics/Trace.h"
#include "platform/files.h"
#include "shell/ResourceLibrary.h"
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

// The folder that holds `path`; a root keeps its separator ("/", "C:\"), so that a root
// is its own parent.
std::u16string ParentFolder(const std::u16string& path) {
    const std::u16string dropped = storage::GetPathFolder(path, true);
    return storage::GetPathFileName(dropped).empty() ? storage::GetPathFolder(path, false)
                                                     : dropped;
}

}  // namespace

ProjectDialog::ProjectDialog(const char16_t* initialFileName, const char16_t* marker,
                             QWidget* owner, const char16_t* title)
    : FileDialog(initialFileName, owner, title), marker_(marker == nullptr ? u"" : marker) {}

void ProjectDialog::SetSecondMarker(const char16_t* marker) {
    secondMarker_ = marker == nullptr ? u"" : marker;
}

void ProjectDialog::RefuseProjectsMarkedBy(const char16_t* marker, unsigned textNumber) {
    refusedMarker_ = marker == nullptr ? u"" : marker;
    refusalNumber_ = textNumber;
}

std::u16string ProjectDialog::StartFolder(const std::u16string& folder) const {
    const std::u16string refused = RefusedFolderOn(folder);
    return refused.empty() ? ProjectHolder(folder) : OutsideOf(refused);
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
    if (const std::u16string refused = RefusedFolderOn(folder); !refused.empty()) {
        // Qt went in by a way that asks nobody first (a double click, the folder list, the
        // back button): the dialog goes back out once Qt is done, then says why.
        Later([this, outside = OutsideOf(refused)] {
            ShowFolder(outside);
            ShowMessage(refusal_);
        });
        return;
    }
    if (ProjectHolder(folder) == folder) {
        return;  // an ordinary folder
    }
    // The user entered a project folder: that is the choice. Qt's dialog can be ended
    // with it directly; no name needs to be made up for it to accept. A link to a project
    // elsewhere chooses that project: the runs take no link for a project folder.
    const std::optional<platform::EntryInfo> entry = platform::GetEntryInfo(folder);
    EndWithChoice(entry && entry->isLink ? RealPathOf(folder) : folder);
}

void ProjectDialog::LoadTexts() {
    refusal_ = refusedMarker_.empty() ? std::u16string() : shell::LoadWindowMessage(refusalNumber_);
}

bool ProjectDialog::MayOpenFolder(const std::u16string& folder) {
    if (RefusedFolderOn(folder).empty()) {
        return true;
    }
    ShowMessage(refusal_);
    return false;
}

bool ProjectDialog::ShowsProjectIcon(const std::u16string& folder) const {
    return IsProjectFolder(folder);
}

std::u16string ProjectDialog::ProjectHolder(const std::u16string& path) const {
    if (!storage::IsValidPath(path)) {
        return path;
    }
    std::u16string holder = path;
    while (IsProjectFolder(holder)) {
        holder = ParentFolder(holder);
    }
    return holder;
}

bool ProjectDialog::HasProjectExtension(const std::u16string& path) const {
    const std::u16string extension = storage::GetPathExtension(path);
    std::u16string filterExtension;
    for (int filter = 0; Filters().GetFilterExtension(filterExtension, filter); ++filter) {
        if (extension == filterExtension) {
            return true;
        }
    }
    return false;
}

bool ProjectDialog::IsProjectFolder(const std::u16string& path) const {
    return HasProjectExtension(path) &&
           (HoldsMarker(path, marker_) || HoldsMarker(path, secondMarker_));
}

bool ProjectDialog::IsRefusedFolder(const std::u16string& path) const {
    return !refusedMarker_.empty() && HasProjectExtension(path) &&
           HoldsMarker(path, refusedMarker_) && !HoldsMarker(path, marker_) &&
           !HoldsMarker(path, secondMarker_);
}

std::u16string ProjectDialog::RefusedFolderOn(const std::u16string& path) const {
    std::u16string outermost;
    if (refusedMarker_.empty() || !storage::IsValidPath(path)) {
        return outermost;
    }
    for (std::u16string folder = path;;) {
        if (IsRefusedFolder(folder)) {
            outermost = folder;
        }
        const std::u16string parent = ParentFolder(folder);
        if (parent.size() >= folder.size()) {
            return outermost;
        }
        folder = parent;
    }
}

std::u16string ProjectDialog::OutsideOf(const std::u16string& refused) const {
    return ProjectHolder(ParentFolder(refused));
}

}  // namespace chooser
