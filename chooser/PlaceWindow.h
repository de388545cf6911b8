// Placing a window near the mouse cursor on the screens Qt knows.
#pragma once

class QWidget;

namespace chooser {

// Moves the top-level window so that its frame is centred on the cursor and lies on one
// screen's available area (WindowPlacement.h). Where the window system ignores moves, as
// on Wayland, the window stays where the system puts it.
void PlaceWindowNearCursor(QWidget* window);

}  // namespace chooser
