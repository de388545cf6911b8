// The project chooser as the main windows open it: where it starts, and which projects the
// window's program takes.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace dialogs {

// The files that mark a project for a program's chooser; null: none.
struct ProjectMarkers {
    const char16_t* marker = nullptr;
    const char16_t* secondMarker = nullptr;
    // A project holding this one (and neither of the others) is not entered: the chooser
    // says that it must be converted first.
    const char16_t* refusedMarker = nullptr;
};

// Runs the chooser over `owner`. It starts at the project in `field` (the path field) when
// the folder of that path exists, and shows the folder that holds it; else in the current
// folder, or in the folder that holds the project the current folder is in. Gives the
// project chosen; nothing when the user cancelled.
// Failure: a text the language library lacks raises the missing-text error.
std::optional<std::u16string> ChooseProjectFrom(const std::u16string& field,
                                                const ProjectMarkers& markers, QWidget* owner);

}  // namespace dialogs
