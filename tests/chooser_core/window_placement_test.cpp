// Where a window opens: centred on the cursor, then fitted onto one work area. Plain
// geometry, without a window system.
#include "chooser/WindowPlacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

using namespace chooser;

namespace chooser {
// Declared in namespace chooser so GoogleTest finds it by argument-dependent lookup and prints a
// mismatched Rect as its four edges.
std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
}  // namespace chooser

namespace {

// Serves as the current time. A fresh PlacementMemory has lastTime 0, so this gap is far past
// three seconds and each placement centres anew.
constexpr std::int64_t kLongAgo = 1'000'000;  // far from any earlier placement

Rect Sized(std::int32_t left, std::int32_t top, std::int32_t width, std::int32_t height) {
    return {left, top, left + width, top + height};
}

TEST(WindowPlacementTest, CentresOnTheCursorThenFitsOntoAWorkArea) {
    const Rect screen = Sized(0, 0, 1920, 1040);
    // The two areas meet at x 1000. A window spanning x 900 to 1300 overlaps left by 100 and right
    // by 300, so right wins. Centred on x 1000, it overlaps each by 200, and the first area listed
    // takes it, moving it to x 600.
    const Rect left = Sized(0, 0, 1000, 800);
    const Rect right = Sized(1000, 0, 1000, 800);
    struct Case {
        const char* name;
        Rect window;
        Point cursor;
        std::vector<Rect> areas;
        Rect expected;
    };
    // In the first case, a 400 by 300 window centred on (100, 100) starts at (-100, -50) and is
    // pushed to (0, 0). In the second, centring on (1900, 1000) gives right 2100 and bottom 1150,
    // so it moves by -180 and -110.
    const std::vector<Case> cases = {
        {"centred, then pushed right and down into the area",
         Sized(500, 500, 400, 300),
         {100, 100},
         {screen},
         Sized(0, 0, 400, 300)},
        {"centred, then pushed left and up",
         Sized(0, 0, 400, 300),
         {1900, 1000},
         {screen},
         Sized(1520, 740, 400, 300)},
        {"centred where it fits, nothing to push",
         Sized(0, 0, 400, 300),
         {960, 520},
         {screen},
         Sized(760, 370, 400, 300)},
        {"odd sizes: the halves are cut toward zero",
         Sized(0, 0, 401, 301),
         {960, 520},
         {screen},
         Sized(760, 370, 401, 301)},
        {"the larger overlap wins",
         Sized(0, 0, 400, 300),
         {1100, 400},
         {left, right},
         Sized(1000, 250, 400, 300)},
        {"equal overlaps: the area enumerated first",
         Sized(0, 0, 400, 300),
         {1000, 400},
         {left, right},
         Sized(600, 250, 400, 300)},
        {"outside every area: the one with the nearest edge",
         Sized(0, 0, 400, 300),
         {1500, 1200},
         {left, right},
         Sized(1300, 500, 400, 300)},
        {"areas too small are left out",
         Sized(0, 0, 600, 500),
         {500, 300},
         {Sized(0, 0, 500, 400), Sized(2000, 0, 1000, 800)},
         Sized(2000, 50, 600, 500)},
        {"wider than every area: their union, the top-left corner inside",
         Sized(0, 0, 2500, 500),
         {1000, 400},
         {left, right},
         Sized(0, 150, 2500, 500)},
        {"a work area that does not start at zero",
         Sized(0, 0, 400, 300),
         {10, 10},
         {Sized(-1920, 40, 1920, 1000)},
         Sized(-400, 40, 400, 300)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh memory per case, so no earlier offset carries over.
        PlacementMemory memory;
        EXPECT_EQ(PlaceRectNearCursor(c.window, c.cursor, kLongAgo, c.areas, memory), c.expected);
    }
}

TEST(WindowPlacementTest, PlacementsWithinThreeSecondsKeepTheFirstOffset) {
    const std::vector<Rect> screen = {Sized(0, 0, 1920, 1040)};
    const Rect window = Sized(100, 100, 400, 300);  // centre (300, 250)
    PlacementMemory memory;
    // Cursor (800, 600) less the centre (300, 250) gives the saved offset (500, 350) and a rect at
    // (600, 450).
    EXPECT_EQ(PlaceRectNearCursor(window, {800, 600}, kLongAgo, screen, memory),
              Sized(600, 450, 400, 300));
    EXPECT_EQ(memory.savedDx, 500);
    EXPECT_EQ(memory.savedDy, 350);
    struct Case {
        std::int64_t later;
        Rect expected;
    };
    // The cursor has moved; within 3 seconds the first offset holds, from 3 on it does not.
    const std::vector<Case> cases = {
        {0, Sized(600, 450, 400, 300)},
        {2, Sized(600, 450, 400, 300)},
        {3, Sized(1500, 740, 400, 300)},
    };
    // Before 3 the saved offset puts the window where it was despite the new cursor. At 3 it
    // centres on (1700, 900), its bottom of 1050 passes 1040, and it moves up to top 740.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.later);
        // Each case copies the memory left by the first placement, so one case cannot change what
        // the next case starts from.
        PlacementMemory copy = memory;
        EXPECT_EQ(PlaceRectNearCursor(window, {1700, 900}, kLongAgo + c.later, screen, copy),
                  c.expected);
    }
    PlacementMemory fresh;
    EXPECT_EQ(fresh.lastTime, 0) << "the first placement of a process always centres";
}

TEST(WindowPlacementTest, FitReturnsTheOffsetOntoTheChosenArea) {
    const std::vector<Rect> areas = {Sized(0, 0, 1920, 1040)};
    // Only the shift is returned, such as (100, 50) for a rect starting at (-100, -50). With no
    // areas nothing is shifted.
    EXPECT_EQ(FitRectToMonitors(Sized(-100, -50, 400, 300), areas), (Offset{100, 50}));
    EXPECT_EQ(FitRectToMonitors(Sized(1700, 900, 400, 300), areas), (Offset{-180, -160}));
    EXPECT_EQ(FitRectToMonitors(Sized(10, 10, 400, 300), areas), (Offset{0, 0}));
    EXPECT_EQ(FitRectToMonitors(Sized(10, 10, 400, 300), {}), (Offset{0, 0}));
}

TEST(WindowPlacementTest, SegmentDistances) {
    struct Case {
        const char* name;
        PointF p, a, b;
        double expected;
    };
    // Values are squared. Beyond B, (14, 3) against (10, 0) gives 16 + 9 = 25. On the slanted
    // segment the foot of (0, 10) is (5, 5), giving 25 + 25 = 50.
    const std::vector<Case> cases = {
        {"the foot of the perpendicular", {5, 3}, {0, 0}, {10, 0}, 9},
        {"beyond B", {14, 3}, {0, 0}, {10, 0}, 25},
        {"before A", {-3, 4}, {0, 0}, {10, 0}, 25},
        {"a segment of no length", {3, 4}, {1, 1}, {1, 1}, 13},
        {"a slanted segment", {0, 10}, {0, 0}, {10, 10}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_DOUBLE_EQ(SegmentDistanceSquared(c.p, c.a, c.b), c.expected);
    }
    const PointF foot = NearestPointOnSegment({5, 3}, {0, 0}, {10, 0}, 100);
    EXPECT_DOUBLE_EQ(foot.x, 5);
    EXPECT_DOUBLE_EQ(foot.y, 0);
}

TEST(WindowPlacementTest, NearZeroIsTenThousandTimesTheEpsilonOfADouble) {
    // The bounds are inclusive: kNearZero itself counts as near zero, while twice its value does
    // not.
    EXPECT_DOUBLE_EQ(kNearZero, 2.220446049250313e-12);
    EXPECT_TRUE(IsNearZero(0));
    EXPECT_TRUE(IsNearZero(kNearZero));
    EXPECT_TRUE(IsNearZero(-kNearZero));
    EXPECT_FALSE(IsNearZero(2 * kNearZero));
    EXPECT_FALSE(IsNearZero(-2 * kNearZero));
}

}  // namespace
