// Where a window opens: centred on the mouse cursor, then pushed onto the nearest display
// work area, so that no part of it hides under a task bar or off screen. Windows opened in
// quick succession keep the offset of the first. Plain geometry, without a window system:
// PlaceWindow.h applies it to a window.
#pragma once

#include <cstdint>
#include <vector>

namespace chooser {

// A rectangle in screen pixels; right and bottom are exclusive.
struct Rect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;

    std::int32_t Width() const { return right - left; }
    std::int32_t Height() const { return bottom - top; }
    bool operator==(const Rect&) const = default;
};

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;
};

struct PointF {
    double x = 0;
    double y = 0;
};

struct Offset {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    bool operator==(const Offset&) const = default;
};

// The tolerance under which a squared segment length counts as zero: 10000 × 2^-52.
inline constexpr double kNearZero = 10000.0 * 2.220446049250313e-16;

bool IsNearZero(double value);
// The point of the segment A-B nearest to P; `lengthSquared` is |B - A|².
PointF NearestPointOnSegment(PointF p, PointF a, PointF b, double lengthSquared);
// The squared distance from P to the segment A-B.
double SegmentDistanceSquared(PointF p, PointF a, PointF b);

// The offset that brings `rect` onto one of the work areas (in the order the displays are
// enumerated): the one it overlaps most, else the nearest; areas smaller than `rect` are
// left out, and when all are, their union is used.
Offset FitRectToMonitors(const Rect& rect, std::vector<Rect> workAreas);

// What placements remember of each other, for the whole process.
struct PlacementMemory {
    std::int32_t lastTime = 0;  // calendar seconds of the last placement
    std::int32_t savedDx = 0;   // its offset before fitting
    std::int32_t savedDy = 0;
};

// Where the window `frame` goes: centred on `cursor` (or, within 3 seconds of the last
// placement, moved by that placement's offset), then fitted onto the work areas.
Rect PlaceRectNearCursor(const Rect& frame, Point cursor, std::int64_t now,
                         const std::vector<Rect>& workAreas, PlacementMemory& memory);

}  // namespace chooser
