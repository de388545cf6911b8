#include "chooser/PlaceWindow.h"

#include <QCursor>
#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

#include <chrono>
#include <vector>

#include "chooser/WindowPlacement.h"

namespace chooser {

namespace {

// QRect's right and bottom are inclusive; ours are not.
Rect FromQt(const QRect& rect) {
    return {rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

// Lives as long as the process: windows opened in quick succession keep one offset.
PlacementMemory& Memory() {
    static PlacementMemory memory;
    return memory;
}

}  // namespace

void PlaceWindowNearCursor(QWidget* window) {
    std::vector<Rect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) {
        areas.push_back(FromQt(screen->availableGeometry()));
    }
    const QPoint cursor = QCursor::pos();
    const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const Rect frame = FromQt(window->frameGeometry());
    const Rect placed = PlaceRectNearCursor(frame, {cursor.x(), cursor.y()}, now, areas, Memory());
    window->move(placed.left, placed.top);
}

}  // namespace chooser
