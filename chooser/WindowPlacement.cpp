#include "chooser/WindowPlacement.h"

#include <algorithm>
#include <array>
#include <limits>

namespace chooser {

namespace {

double SquaredLength(PointF from, PointF to) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return dx * dx + dy * dy;
}

Rect Offsetted(Rect rect, std::int32_t dx, std::int32_t dy) {
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
    return rect;
}

// The overlap of two rectangles; all zeros when they do not meet.
Rect Intersection(const Rect& a, const Rect& b) {
    const Rect overlap{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom)};
    if (overlap.left >= overlap.right || overlap.top >= overlap.bottom) {
        return {};
    }
    return overlap;
}

// The smallest squared distance from `centre` to the four edges of `area`, in the order
// top, right, bottom, left; a later edge wins only when strictly nearer.
double EdgeDistanceSquared(PointF centre, const Rect& area) {
    const PointF topLeft{double(area.left), double(area.top)};
    const PointF topRight{double(area.right), double(area.top)};
    const PointF bottomRight{double(area.right), double(area.bottom)};
    const PointF bottomLeft{double(area.left), double(area.bottom)};
    const std::array<std::array<PointF, 2>, 4> edges = {{{topLeft, topRight},
                                                         {topRight, bottomRight},
                                                         {bottomRight, bottomLeft},
                                                         {bottomLeft, topLeft}}};
    double nearest = std::numeric_limits<double>::max();
    for (const auto& [from, to] : edges) {
        nearest = std::min(nearest, SegmentDistanceSquared(centre, from, to));
    }
    return nearest;
}

// The area `rect` overlaps most (a later one only when strictly more, none when nothing
// overlaps); else the one whose nearest edge is nearest to the centre of `rect`.
const Rect& ChooseArea(const Rect& rect, const std::vector<Rect>& areas) {
    std::size_t best = 0;
    std::int64_t bestArea = 0;
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const Rect overlap = Intersection(areas[i], rect);
        const std::int64_t area = std::int64_t{overlap.Width()} * overlap.Height();
        if (area > bestArea) {
            best = i;
            bestArea = area;
        }
    }
    if (bestArea > 0) {
        return areas[best];
    }
    const PointF centre{double((rect.left + rect.right) / 2), double((rect.top + rect.bottom) / 2)};
    double bestDistance = std::numeric_limits<double>::max();
    for (std::size_t i = 0; i < areas.size(); ++i) {
        const double distance = EdgeDistanceSquared(centre, areas[i]);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return areas[best];
}

}  // namespace

bool IsNearZero(double value) {
    return value >= -kNearZero && value <= kNearZero;
}

PointF NearestPointOnSegment(PointF p, PointF a, PointF b, double lengthSquared) {
    if (IsNearZero(lengthSquared)) {
        return a;
    }
    const double d1 = SquaredLength(p, a);
    const double d2 = SquaredLength(p, b);
    if (d1 >= d2 + lengthSquared) {
        return b;
    }
    if (d2 >= d1 + lengthSquared) {
        return a;
    }
    // The foot of the perpendicular from P, reached from B.
    const double t = (d1 - d2 - lengthSquared) / (2 * lengthSquared);
    return {b.x + (b.x - a.x) * t, b.y + (b.y - a.y) * t};
}

double SegmentDistanceSquared(PointF p, PointF a, PointF b) {
    return SquaredLength(p, NearestPointOnSegment(p, a, b, SquaredLength(a, b)));
}

Offset FitRectToMonitors(const Rect& rect, std::vector<Rect> workAreas) {
    if (workAreas.empty()) {
        return {};
    }
    Rect all = workAreas.front();
    std::erase_if(workAreas, [&](const Rect& area) {
        all = {std::min(all.left, area.left), std::min(all.top, area.top),
               std::max(all.right, area.right), std::max(all.bottom, area.bottom)};
        return area.Width() < rect.Width() || area.Height() < rect.Height();
    });
    if (workAreas.empty()) {
        workAreas.push_back(all);
    }
    const Rect& area = ChooseArea(rect, workAreas);
    // Bottom and right first, then top and left: a window larger than the area keeps its
    // top-left corner inside.
    Rect moved = rect;
    if (area.bottom < moved.bottom) {
        moved = Offsetted(moved, 0, area.bottom - moved.bottom);
    }
    if (area.right < moved.right) {
        moved = Offsetted(moved, area.right - moved.right, 0);
    }
    if (moved.top < area.top) {
        moved = Offsetted(moved, 0, area.top - moved.top);
    }
    if (moved.left < area.left) {
        moved = Offsetted(moved, area.left - moved.left, 0);
    }
    return {moved.left - rect.left, moved.top - rect.top};
}

Rect PlaceRectNearCursor(const Rect& frame, Point cursor, std::int64_t now,
                         const std::vector<Rect>& workAreas, PlacementMemory& memory) {
    std::int32_t dx = cursor.x - (frame.left + frame.right) / 2;
    std::int32_t dy = cursor.y - (frame.top + frame.bottom) / 2;
    const auto seconds = static_cast<std::int32_t>(now);
    if (std::int64_t{seconds} - memory.lastTime < 3) {
        dx = memory.savedDx;
        dy = memory.savedDy;
    }
    memory = {seconds, dx, dy};
    const Rect centred = Offsetted(frame, dx, dy);
    const Offset fit = FitRectToMonitors(centred, workAreas);
    return Offsetted(centred, fit.dx, fit.dy);
}

}  // namespace chooser
