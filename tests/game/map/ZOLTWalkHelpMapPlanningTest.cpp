// Route planning (FindRegionPath) and local detours (FindCellPath) of CZOLTWalkHelpMap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <random>
#include <vector>

#include "game/map/ZOLTWalkHelpMap.h"
#include "tests/game/map/MapTestSupport.h"

namespace {

using MapTest::Centre;
using MapTest::MapFromArt;
using MapTest::OpenArt;
using MapTest::TestRole;
using MapTest::kWallArt;
using VyLib::IntPos;
using VyLib::IntRect;

const IntRect kNoBounds(-1, -1, -1, -1);

std::vector<IntPos> Points(const WaypointList& list)
{
    return std::vector<IntPos>(list.begin(), list.end());
}

class RegionPathTest : public ::testing::Test {
protected:
    bool Plan(IntPos from, IntPos to, bool straightOnly = false, IntRect bounds = kNoBounds)
    {
        role.SetPosition(from);
        list.clear();
        return help.FindRegionPath(&role, to, list, bounds, straightOnly);
    }

    std::unique_ptr<CZOLTMap> map = MapFromArt(kWallArt);
    CZOLTWalkHelpMap help{map.get()};
    TestRole role;
    WaypointList list;
};

TEST_F(RegionPathTest, TargetInStraightLineIsTheOnlyWaypoint)
{
    EXPECT_TRUE(Plan(IntPos(33, 64), IntPos(61, 37)));
    EXPECT_EQ((std::vector<IntPos>{IntPos(61, 37)}), Points(list));
    EXPECT_TRUE(Plan(IntPos(33, 64), IntPos(33, 64))) << "start equals goal";
    EXPECT_EQ((std::vector<IntPos>{IntPos(33, 64)}), Points(list));
}

TEST_F(RegionPathTest, BlockedTargetGivesLastCellTowardItAndFalse)
{
    EXPECT_FALSE(Plan(Centre(3, 6), Centre(8, 6)));
    EXPECT_EQ((std::vector<IntPos>{Centre(7, 6)}), Points(list));
    EXPECT_FALSE(Plan(Centre(7, 6), Centre(8, 6)));
    EXPECT_TRUE(list.empty()) << "not a single straight step";
}

TEST_F(RegionPathTest, StraightOnlyStopsAtTheWall)
{
    EXPECT_TRUE(Plan(Centre(3, 6), Centre(13, 6), true));
    EXPECT_EQ((std::vector<IntPos>{Centre(7, 6)}), Points(list));
}

TEST_F(RegionPathTest, RoleWithoutAFreeCellUnderItGetsNothing)
{
    EXPECT_FALSE(Plan(Centre(9, 5), Centre(3, 3)));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(Plan(IntPos(-5, 30), Centre(3, 3))) << "outside the picture";
    EXPECT_FALSE(Plan(Centre(3, 3), IntPos(500, 30))) << "target outside the grid";
    EXPECT_FALSE(help.FindRegionPath(nullptr, Centre(3, 3), list, kNoBounds, false));
}

TEST_F(RegionPathTest, RouteThroughSeveralRegionsKeepsOnlyTheGatesItNeeds)
{
    // Left room -> region above the wall -> right regions: the line from the
    // start reaches the portal at (8, 2), and from there the target.
    EXPECT_TRUE(Plan(Centre(3, 6), Centre(13, 6)));
    EXPECT_EQ((std::vector<IntPos>{Centre(8, 2), Centre(13, 6)}), Points(list));
}

// The line toward a target on the grid's outer ring ends at (18, 8); the
// straight walk from the start to (18, 8) is another line, which runs into
// the rock at (15, 12). The partial walk ends where the walk to it is clear.
TEST(PartialWalkTest, AWalkTowardAnUnreachableTargetNeverCrossesARock)
{
    auto map = MapFromArt({
        "........................",
        "....#...................",
        "........................",
        "........................",
        "........................",
        "........................",
        ".#......................",
        "...................#....",
        "........................",
        "........................",
        "........................",
        "......................#.",
        "...............#........",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        "........................",
        ".......................#",
    });
    CZOLTWalkHelpMap help(map.get());
    const IntPos s(3, 18), t(23, 4);
    ASSERT_EQ(IntPos(18, 8), help.StraightLineEnd(s, t, 1));
    ASSERT_FALSE(help.CanReachStraight(s, IntPos(18, 8), 1)) << "the map shows what it is meant to";
    auto roomy = [&help](int x, int y) { return help.IsPassable(x, y, 1); };
    for (bool tighten : {true, false})
        for (bool straightOnly : {false, true}) {
            SCOPED_TRACE(testing::Message() << "tighten " << tighten << ", straight only " << straightOnly);
            help.SetRouteTightening(tighten);
            TestRole role(Centre(s.x, s.y));
            WaypointList list;
            EXPECT_EQ(straightOnly, help.FindRegionPath(&role, Centre(t.x, t.y), list, kNoBounds, straightOnly));
            ASSERT_EQ(1u, list.size());
            const IntPos end = help.PixelToCell(list.front());
            EXPECT_TRUE(help.CanReachStraight(s, end, 1)) << end.x << "," << end.y;
            EXPECT_TRUE(MapTest::LegKeepsClear(roomy, s, end)) << end.x << "," << end.y;
            EXPECT_GT(end.x, 12) << "most of the way is still walked";
        }
    EXPECT_EQ(help.WalkableLineEnd(s, IntPos(20, 18), 1), IntPos(20, 18)) << "a clear line ends at its end";
    EXPECT_EQ(help.WalkableLineEnd(IntPos(15, 12), t, 1), IntPos(-1, -1)) << "from a rock";
}

TEST_F(RegionPathTest, BoundsMustHoldTheTarget)
{
    EXPECT_FALSE(Plan(Centre(3, 6), Centre(13, 6), false, IntRect(0, 0, 100, 100)));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(Plan(Centre(3, 6), Centre(13, 6), false, IntRect(200, 0, 300, 100))) << "no overlap";
    EXPECT_TRUE(Plan(Centre(3, 6), Centre(13, 6), false, IntRect(0, 0, 160, 100)));
}

// Start and target in one region give the region route no portal cell; with
// cells of that region taken for the moment the straight line can be cut,
// and the planner turns one corner of the rectangle spanned by start and target.
TEST(RegionPathCornerTest, SharedRegionWithTheStraightLineCutTurnsOneCorner)
{
    struct Case {
        const char* what;
        std::vector<IntRect> taken;
        IntPos from, to;
        bool reached;
        std::vector<IntPos> waypoints;
    };
    // From (2, 2) to (12, 7) the line runs into the cells (5..9, 4..5); so
    // does the one from (4, 1) to (9, 8) into (5..7, 4..5).
    const std::vector<Case> cases = {
        {"both corners free, wider than high: the corner below the start",
         {IntRect(5, 4, 9, 5)}, IntPos(2, 2), IntPos(12, 7), true, {Centre(2, 7), Centre(12, 7)}},
        {"both corners free, higher than wide: the corner beside the start",
         {IntRect(5, 4, 7, 5)}, IntPos(4, 1), IntPos(9, 8), true, {Centre(9, 1), Centre(9, 8)}},
        {"only the corner beside the start free",
         {IntRect(5, 4, 9, 5), IntRect(1, 6, 3, 6)}, IntPos(2, 2), IntPos(12, 7), true, {Centre(12, 2), Centre(12, 7)}},
        {"only the corner below the start free",
         {IntRect(5, 4, 9, 5), IntRect(11, 4, 13, 4)}, IntPos(2, 2), IntPos(12, 7), true, {Centre(2, 7), Centre(12, 7)}},
        {"neither corner free: the last cell of the straight line",
         {IntRect(5, 4, 9, 5), IntRect(1, 6, 3, 6), IntRect(11, 4, 13, 4)}, IntPos(2, 2), IntPos(12, 7), false,
         {Centre(5, 3)}},
    };
    auto map = MapFromArt(OpenArt(16, 10));
    CZOLTWalkHelpMap help(map.get());
    ASSERT_EQ(1, help.GetRegionCount());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const IntRect& r : c.taken)
            help.SetCellsBlocked(r, true);
        TestRole role(Centre(c.from.x, c.from.y));
        WaypointList list;
        EXPECT_EQ(c.reached, help.FindRegionPath(&role, Centre(c.to.x, c.to.y), list, kNoBounds, false));
        EXPECT_EQ(c.waypoints, Points(list));
        for (const IntRect& r : c.taken)
            help.SetCellsBlocked(r, false);
    }
}

// The route leaves the start's room (1..7 x 1..7) through a door two cells
// wide; the line from the start to the door cell clips the wall beside the
// door, so the route first turns at the cell above the door.
TEST(RegionPathCornerTest, UnreachableDoorIsApproachedAroundACorner)
{
    auto map = MapFromArt({
        ".................",
        ".................",
        ".................",
        ".................",
        ".................",
        ".................",
        ".................",
        ".................",
        "####..###########",
        "####..###########",
        ".................",
        ".................",
        ".................",
        ".................",
        ".................",
        ".................",
        ".................",
    });
    CZOLTWalkHelpMap help(map.get());
    // The route as planned; tightening would move the corner afterwards.
    help.SetRouteTightening(false);
    TestRole role(Centre(2, 3));
    WaypointList list;
    EXPECT_TRUE(help.FindRegionPath(&role, Centre(12, 13), list, kNoBounds, false));
    EXPECT_EQ((std::vector<IntPos>{Centre(4, 3), Centre(4, 12), Centre(12, 13)}), Points(list))
        << "corner above the door, then the farthest door cell straight below it, then the target";
}

TEST(RegionPathRouteTest, EveryLegOfARouteThroughRoomsIsAStraightWalk)
{
    // Rooms joined by doors; walls are two cells thick so the doors stay open.
    auto map = MapFromArt({
        "................................",
        "................................",
        "..........##....................",
        "..........##......##############",
        "..........##......##............",
        "..........##......##............",
        "..........##....................",
        "..........##....................",
        "######....####..##..............",
        "######....####..##..............",
        "..........##......##............",
        "..........##......##....##......",
        "........................##......",
        "........................##......",
        "..........##......##............",
        "................................",
    });
    CZOLTWalkHelpMap help(map.get());
    TestRole role(Centre(3, 12));
    WaypointList list;
    const IntPos target = Centre(28, 6);
    ASSERT_TRUE(help.FindRegionPath(&role, target, list, kNoBounds, false));
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(target, list.back());
    IntPos from = help.PixelToCell(role.GetPosition());
    for (const IntPos& p : list) {
        const IntPos to = help.PixelToCell(p);
        EXPECT_TRUE(help.CanReachStraight(from, to, 1)) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
        from = to;
    }
}

// Rooms of 16 cells behind walls 2 thick with doors 4 wide, strewn with
// rocks of 2 x 2 cells; the same for a given seed.
std::vector<std::string> RoomsWithRocksArt(int size, unsigned seed)
{
    std::vector<std::string> art = OpenArt(size, size);
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto fill = [&](int x0, int y0, int x1, int y1, char c) {
        for (int y = std::max(0, y0); y < std::min(size, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(size, x1); ++x)
                art[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
    };
    for (int w = 16; w < size; w += 16) {
        fill(w, 0, w + 2, size, '#');
        fill(0, w, size, w + 2, '#');
    }
    for (int ry = 0; ry < size; ry += 16)
        for (int rx = 0; rx < size; rx += 16) {
            const int dx = rx + 2 + pick(0, 5) * 2;
            const int dy = ry + 2 + pick(0, 5) * 2;
            fill(dx, ry + 16, dx + 4, ry + 18, '.');
            fill(rx + 16, dy, rx + 18, dy + 4, '.');
        }
    for (int i = 0; i < size * size / 80; ++i) {
        const int x = pick(0, size - 2), y = pick(0, size - 2);
        fill(x, y, x + 2, y + 2, '#');
    }
    return art;
}

double RouteLength(const IntPos& from, const std::vector<IntPos>& cells)
{
    double length = 0;
    IntPos at = from;
    for (const IntPos& c : cells) {
        length += std::hypot(c.x - at.x, c.y - at.y);
        at = c;
    }
    return length;
}

// The default planner against the plain one (tightening off): both reach the
// same targets, every tightened leg is a straight walk over roomy cells, and
// the tightened routes are shorter on the whole (a single route may take
// other doors than the plain planner's, so it is not compared alone).
TEST(RouteTighteningTest, TightenedRoutesAreStraightWalksOverRoomyCellsAndShorterOnTheWhole)
{
    auto map = MapFromArt(RoomsWithRocksArt(96, 11));
    CZOLTWalkHelpMap help(map.get());
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> coord(0, 95);
    auto freeCell = [&]() {
        for (;;) {
            const IntPos c(coord(rng), coord(rng));
            if (help.IsPassable(c, 1))
                return c;
        }
    };
    TestRole role;
    int shortened = 0;
    double plainTotal = 0, tightenedTotal = 0;
    for (int i = 0; i < 300; ++i) {
        const IntPos s = freeCell(), t = freeCell();
        role.SetPosition(Centre(s.x, s.y));
        WaypointList planned, tightened;
        help.SetRouteTightening(false);
        const bool plannedReached = help.FindRegionPath(&role, Centre(t.x, t.y), planned, kNoBounds, false);
        help.SetRouteTightening(true);
        const bool reached = help.FindRegionPath(&role, Centre(t.x, t.y), tightened, kNoBounds, false);
        SCOPED_TRACE(testing::Message() << "from " << s.x << "," << s.y << " to " << t.x << "," << t.y);

        ASSERT_EQ(plannedReached, reached);
        ASSERT_EQ(planned.empty(), tightened.empty());
        if (planned.empty())
            continue;
        if (reached) {
            EXPECT_EQ(Centre(t.x, t.y), planned.back());
            EXPECT_EQ(Centre(t.x, t.y), tightened.back());
        }
        std::vector<IntPos> cells, plannedCells;
        for (const IntPos& p : tightened) {
            cells.push_back(help.PixelToCell(p));
            if (&p != &tightened.back()) {
                EXPECT_EQ(help.CellCentre(cells.back()), p) << "waypoints are cell centres";
            }
        }
        for (const IntPos& p : planned)
            plannedCells.push_back(help.PixelToCell(p));
        // Neither route enters a cell without room or cuts one of its
        // corners, let alone a wall's.
        auto roomy = [&help](int x, int y) { return help.IsPassable(x, y, 1); };
        for (const std::vector<IntPos>* route : {&plannedCells, &cells}) {
            IntPos at = s;
            for (const IntPos& to : *route) {
                EXPECT_TRUE(MapTest::LegKeepsClear(roomy, at, to)) << at.x << "," << at.y << " -> " << to.x << "," << to.y;
                at = to;
            }
        }
        const double before = RouteLength(s, plannedCells), after = RouteLength(s, cells);
        plainTotal += before;
        tightenedTotal += after;
        shortened += after < before - 1e-9;

        IntPos from = s;
        for (const IntPos& to : cells) {
            EXPECT_TRUE(help.CanReachStraight(from, to, 1)) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
            // The cells the leg runs over all leave the role room to stand.
            const int dx = to.x - from.x, dy = to.y - from.y;
            const int n = std::max(std::abs(dx), std::abs(dy));
            for (int k = 0; k <= n && n > 0; ++k)
                EXPECT_GE(help.GetClearance(from.x + dx * k / n, from.y + dy * k / n), 1);
            from = to;
        }
    }
    EXPECT_GT(shortened, 30) << "tightening takes effect on routes through rooms";
    EXPECT_LT(tightenedTotal, 0.97 * plainTotal);
}

// Two walls, two cells thick, with the way round them over the top rows:
// the region route from the left room to the right one runs through some
// thirty regions along row 1.
const std::vector<std::string> kTwoWallsArt = {
    "................................",
    "................................",
    "................................",
    "..........##..........##........",
    "..........##..........##........",
    "..........##..........##........",
    "..........##..........##........",
    "..........##..........##........",
    "..........##..........##........",
    "..........##..........##........",
    "..........##..........##........",
    "..........##..........##........",
    "................................",
    "................................",
    "................................",
    "................................",
};

// The plain planner (tightening off): the region distance as the search's
// estimate, every remaining gate looked at, the route as the gates give it.
TEST(PlainPlannerTest, RoutesAreTheGatesTheStraightLineCannotSkip)
{
    struct Case {
        const char* what;
        const std::vector<std::string>* art;
        IntPos from, to;   // pixels
        bool straightOnly;
        bool reached;
        std::vector<IntPos> waypoints;
    };
    const Case cases[] = {
        {"target in the own region in a straight line", &kWallArt, IntPos(33, 64), IntPos(61, 37), false, true,
         {IntPos(61, 37)}},
        {"target cell blocked: the last cell toward it", &kWallArt, Centre(3, 6), Centre(8, 6), false, false,
         {Centre(7, 6)}},
        {"target cell blocked, not a single step", &kWallArt, Centre(7, 6), Centre(8, 6), false, false, {}},
        {"straight only, wall halfway", &kWallArt, Centre(3, 6), Centre(13, 6), true, true, {Centre(7, 6)}},
        {"no free cell under the role", &kWallArt, Centre(9, 5), Centre(3, 3), false, false, {}},
        {"round a wall: one gate, then the target", &kWallArt, Centre(3, 6), Centre(13, 6), false, true,
         {Centre(8, 2), Centre(13, 6)}},
        // Gates along row 1: (8, 1), (10, 1), (12, 1), (16, 2), (20, 1),
        // (22, 1), (24, 1). The start sees (8, 1) only ((10, 1) would take
        // the corner of the wall's top square); from there row 1 is free to
        // the last gate, and the last gate sees the target.
        {"through many regions: first and last gate", &kTwoWallsArt, Centre(4, 7), Centre(28, 7), false, true,
         {Centre(8, 1), Centre(24, 1), Centre(28, 7)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto map = MapFromArt(*c.art);
        CZOLTWalkHelpMap help(map.get());
        help.SetRouteTightening(false);
        TestRole role(c.from);
        WaypointList list;
        EXPECT_EQ(c.reached, help.FindRegionPath(&role, c.to, list, kNoBounds, c.straightOnly));
        EXPECT_EQ(c.waypoints, Points(list));
    }
}

// The same route in the default mode: the first gate slides toward the
// corner it turns round.
TEST(PlainPlannerTest, DefaultModeTightensTheSameRoute)
{
    auto map = MapFromArt(kTwoWallsArt);
    CZOLTWalkHelpMap help(map.get());
    TestRole role(Centre(4, 7));
    WaypointList list;
    EXPECT_TRUE(help.FindRegionPath(&role, Centre(28, 7), list, kNoBounds, false));
    EXPECT_EQ((std::vector<IntPos>{Centre(9, 1), Centre(24, 1), Centre(28, 7)}), Points(list));
}

TEST(PlainPlannerTest, CellDetoursAndSmoothingGiveExactWaypoints)
{
    auto map = MapFromArt(OpenArt(20, 12));
    CZOLTWalkHelpMap help(map.get());
    help.SetRouteTightening(false);
    const TestRole mover(Centre(7, 6), 0);
    const TestRole wide(Centre(10, 6), 1);   // takes the cells 9..11 x 5..7 for the mover
    {
        SCOPED_TRACE("the current waypoint and the next two covered");
        WaypointList list = {Centre(9, 6), Centre(10, 6), Centre(11, 6), Centre(15, 6), Centre(16, 6), Centre(17, 6)};
        const auto result = help.FindCellPath(&mover, Centre(8, 6), list.begin(), {&wide}, list);
        ASSERT_NE(list.end(), result);
        EXPECT_EQ(list.begin(), result) << "the step point";
        // Below the taken cells, then straight on: (15, 6) and (16, 6) lie
        // on the line from (14, 8) to (17, 6) and are smoothed away.
        EXPECT_EQ((std::vector<IntPos>{Centre(8, 6), Centre(8, 8), Centre(14, 8), Centre(17, 6)}), Points(list));
    }
    {
        SCOPED_TRACE("a later waypoint covered by a second role");
        const TestRole small(Centre(15, 8), 0);   // takes (15, 8) alone
        WaypointList list = {Centre(9, 6), Centre(15, 6), Centre(15, 8), Centre(17, 8)};
        const auto result = help.FindCellPath(&mover, Centre(8, 6), list.begin(), {&wide, &small}, list);
        ASSERT_NE(list.end(), result);
        EXPECT_EQ(list.begin(), result);
        // From (15, 6) the taken (15, 8) is out of reach but (17, 8) is not:
        // smoothing keeps (15, 6) and (17, 8) and drops what lies between.
        EXPECT_EQ((std::vector<IntPos>{Centre(8, 6), Centre(8, 8), Centre(14, 8), Centre(14, 7), Centre(15, 6),
                                       Centre(17, 8)}),
                  Points(list));
        EXPECT_EQ(3, help.GetClearance(15, 8)) << "restored (three rows above the bottom edge)";
    }
}

class CellPathTest : public ::testing::Test {
protected:
    std::unique_ptr<CZOLTMap> map = MapFromArt(OpenArt(20, 12));
    CZOLTWalkHelpMap help{map.get()};
    TestRole role{Centre(7, 6), 0};
};

TEST_F(CellPathTest, CoveredWaypointsAreReplacedByADetourFromTheStepPoint)
{
    TestRole other(Centre(10, 6), 1);
    WaypointList list = {Centre(9, 6), Centre(10, 6), Centre(11, 6), Centre(15, 6), Centre(16, 6), Centre(17, 6)};
    const auto result = help.FindCellPath(&role, Centre(8, 6), list.begin(), {&other}, list);
    ASSERT_NE(list.end(), result);
    EXPECT_EQ(list.begin(), result);
    EXPECT_EQ(Centre(8, 6), *result) << "the step point comes first";
    EXPECT_EQ(Centre(17, 6), list.back());

    const IntRect blocked = help.GetBlockingRect(role, other);
    EXPECT_EQ(IntRect(9, 5, 11, 7), blocked);
    EXPECT_EQ(4, help.GetClearance(10, 6)) << "restored";
    help.SetCellsBlocked(blocked, true);
    IntPos from = help.PixelToCell(*result);
    for (auto it = std::next(result); it != list.end(); ++it) {
        const IntPos to = help.PixelToCell(*it);
        EXPECT_FALSE(blocked.Contains(to));
        EXPECT_TRUE(help.CanReachStraight(from, to, 1)) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
        from = to;
    }
    help.SetCellsBlocked(blocked, false);
    EXPECT_LE(list.size(), 4u) << "the detour and the collinear waypoints are smoothed";
}

TEST_F(CellPathTest, StraightWayToTheNextFreeWaypointNeedsNoDetour)
{
    TestRole other(Centre(10, 3), 0);
    WaypointList list = {Centre(10, 3), Centre(12, 8)};
    const auto result = help.FindCellPath(&role, Centre(8, 6), list.begin(), {&other}, list);
    ASSERT_NE(list.end(), result);
    EXPECT_EQ((std::vector<IntPos>{Centre(8, 6), Centre(12, 8)}), Points(list));
}

TEST_F(CellPathTest, NoDetourLeavesTheListAndTheCurrentWaypointAlone)
{
    // The step cell is walled in on all four sides by other roles.
    TestRole right(Centre(8, 6), 1), left(Centre(4, 6), 1), up(Centre(6, 4), 1), down(Centre(6, 8), 1);
    role.SetPosition(Centre(5, 6));
    WaypointList list = {Centre(8, 6), Centre(15, 6)};
    const auto current = list.begin();
    const auto result = help.FindCellPath(&role, Centre(6, 6), current, {&right, &left, &up, &down}, list);
    EXPECT_EQ(list.end(), result);
    EXPECT_EQ((std::vector<IntPos>{Centre(8, 6), Centre(15, 6)}), Points(list));
    EXPECT_EQ(Centre(8, 6), *current) << "the caller's waypoint is still in the list";
    EXPECT_EQ(4, help.GetClearance(6, 4)) << "restored";
}

TEST_F(CellPathTest, EveryWaypointCoveredStepsAsideTowardTheCurrentOne)
{
    TestRole other(Centre(12, 6), 1);
    WaypointList list = {Centre(12, 6)};
    const auto result = help.FindCellPath(&role, Centre(8, 6), list.begin(), {&other}, list);
    ASSERT_NE(list.end(), result);
    EXPECT_EQ((std::vector<IntPos>{Centre(8, 6), Centre(10, 6), Centre(12, 6)}), Points(list));
}

TEST_F(CellPathTest, NothingToDoWithoutRoleOrWaypoint)
{
    WaypointList list;
    EXPECT_EQ(list.end(), help.FindCellPath(&role, Centre(8, 6), list.end(), {}, list));
    list = {Centre(9, 6)};
    EXPECT_EQ(list.end(), help.FindCellPath(nullptr, Centre(8, 6), list.begin(), {}, list));
    EXPECT_EQ(1u, list.size());
}

// ---- the plain planner against the planning steps written out --------------
//
// The region search and the route as the planning steps give them, written
// out here on their own over the walk help's public queries: a textbook
// A* with the standard heap algorithms (smallest f on top), a linear scan
// to improve an open node, closed nodes never reopened, and on a miss the
// visited node (not the start) with the smallest estimate, the lowest key
// among equals; then the gates of the region route, the straight-line
// look-ahead and the corners. One mend is written out too: a partial walk
// toward a target ends where the straight walk to it is clear
// (WalkableLineEnd), not at the end of the line toward the target.

struct StepRecord {
    int region = 0;
    int g = 0, h = 0;
    int parent = -1;   // -1: the start
    int state = 0;     // 0 unvisited, 1 open, 2 closed
};

// The region search: the regions from the start to the goal, or to the
// visited region closest to it; true when the goal was reached.
bool StepRegionSearch(const CZOLTWalkHelpMap& help, int start, int goal, std::vector<int>& out)
{
    out.clear();
    const int count = help.GetRegionCount();
    if (start < 0 || start >= count)
        return false;
    std::vector<StepRecord> records(static_cast<size_t>(count));
    struct Entry {
        int region;
        int f;
    };
    std::vector<Entry> open;
    auto greater = [](const Entry& a, const Entry& b) { return a.f > b.f; };
    const VyLib::IntPos goalCentre = help.GetRegionCentre(goal);
    auto estimate = [&](int r) { return RegionDistance(help.GetRegionCentre(r), goalCentre); };
    auto push = [&](const StepRecord& record) {
        records[static_cast<size_t>(record.region)] = record;
        records[static_cast<size_t>(record.region)].state = 1;
        open.push_back({record.region, record.g + record.h});
        std::push_heap(open.begin(), open.end(), greater);
    };
    push({start, 0, estimate(start), -1, 0});
    unsigned iterations = 0;
    bool found = false;
    StepRecord current;
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), greater);
        current = records[static_cast<size_t>(open.back().region)];
        open.pop_back();
        records[static_cast<size_t>(current.region)].state = 2;
        ++iterations;
        if (current.region == goal) {
            found = true;
            break;
        }
        if (iterations > CZOLTWalkHelpMap::kRegionIterationLimit)
            break;
        if (current.g > CZOLTWalkHelpMap::kRegionCostLimit)
            continue;
        for (int j = 0; j < help.GetPortalCount(current.region); ++j) {
            const int nb = help.GetPortalNeighbour(current.region, j);
            if (nb < 0 || nb >= count)
                continue;
            StepRecord& record = records[static_cast<size_t>(nb)];
            const int g = current.g + help.GetPortalCost(current.region, j);
            if (record.state == 0) {
                push({nb, g, estimate(nb), current.region, 0});
            } else if (record.state == 1 && g < record.g) {
                size_t at = 0;
                while (open[at].region != nb)
                    ++at;
                record.g = g;
                record.parent = current.region;
                open[at].f = g + record.h;
                std::push_heap(open.begin(), open.begin() + static_cast<std::ptrdiff_t>(at) + 1, greater);
            }
        }
    }
    int last = current.region;
    if (!found) {
        int bestH = current.h + 1;
        last = -1;
        for (const StepRecord& record : records)
            if (record.state != 0 && record.parent != -1 && record.h < bestH) {
                bestH = record.h;
                last = record.region;
            }
        if (last == -1)
            return false;
    }
    for (int r = last; r != -1; r = records[static_cast<size_t>(r)].parent)
        out.insert(out.begin(), r);
    return found;
}

// The route to the target as the planning steps give it (no bounds).
bool StepRoute(const CZOLTWalkHelpMap& help, const CWalkRole& role, const IntPos& target, bool straightOnly,
               std::vector<IntPos>& list)
{
    const CZOLTMap& map = *help.GetMap();
    const IntPos p = role.GetPosition();
    if (p.x < 0 || p.x >= map.GetPixelWidth() || p.y < 0 || p.y >= map.GetPixelHeight())
        return false;
    const IntPos t = help.PixelToCell(target);
    if (!help.IsInside(t))
        return false;
    const uint8_t need = help.GetRequiredClearance(role);
    const IntPos s = help.PixelToCell(p);
    if (!help.IsPassable(s, need))
        return false;
    const IntPos none(-1, -1);
    auto centre = [&help](const IntPos& c) { return help.CellCentre(c); };
    auto reach = [&](const IntPos& a, const IntPos& b) { return help.CanReachStraight(a, b, need); };
    if (straightOnly) {
        const IntPos l = help.WalkableLineEnd(s, t, need);
        if (l == none || l == s)
            return false;
        list.push_back(l == t ? target : centre(l));
        return true;
    }
    if (!help.IsPassable(t, need)) {
        const IntPos l = help.WalkableLineEnd(s, t, need);
        if (l == none || l == s)
            return false;
        list.push_back(centre(l));
        return false;
    }
    if (help.CanWalkStraight(role, target)) {
        list.push_back(target);
        return true;
    }
    std::vector<int> regions;
    bool found = false;
    const int startRegion = help.GetCellRegion(s.x, s.y), goalRegion = help.GetCellRegion(t.x, t.y);
    if (startRegion != -1 && goalRegion != -1)
        found = StepRegionSearch(help, startRegion, goalRegion, regions);
    std::vector<IntPos> gates;
    for (size_t i = 0; i + 1 < regions.size(); ++i)
        for (const RegionPortal& portal : help.GetRegion(regions[i]).portals)
            if (portal.neighbour == regions[i + 1]) {
                gates.push_back(portal.cell);
                break;
            }
    // The corner of the rectangle spanned by a and b that both legs reach,
    // the one beside a when both do and a and b lie wider than high.
    auto corner = [&](const IntPos& a, const IntPos& b, IntPos& out) {
        const IntPos beside(b.x, a.y), below(a.x, b.y);
        const bool besideWorks = reach(a, beside) && reach(beside, b);
        const bool belowWorks = reach(a, below) && reach(below, b);
        if (!besideWorks && !belowWorks)
            return false;
        out = besideWorks ? beside : below;
        if (besideWorks && belowWorks)
            out = std::abs(a.y - b.y) < std::abs(a.x - b.x) ? below : beside;
        return true;
    };
    if (gates.empty()) {
        const IntPos l = help.StraightLineEnd(s, t, need);
        if (l == none)
            return false;
        if (l == t) {
            list.push_back(target);
            return true;
        }
        if (l == s)
            return false;
        IntPos c;
        if (s.x != t.x && s.y != t.y && corner(s, t, c)) {
            list.push_back(centre(c));
            list.push_back(target);
            return true;
        }
        const IntPos w = help.WalkableLineEnd(s, t, need);
        if (w != none && w != s)
            list.push_back(centre(w));
        return false;
    }
    IntPos cur = s;
    size_t next = 0;
    while (cur != t) {
        size_t best = gates.size();
        for (size_t j = next; j < gates.size(); ++j)
            if (reach(cur, gates[j]))
                best = j;
        if (best == gates.size()) {
            const IntPos n = gates[next];
            IntPos c;
            if (cur.x == n.x || cur.y == n.y || !corner(cur, n, c)) {
                const IntPos l = help.WalkableLineEnd(cur, n, need);
                if (l != none && l != cur)
                    list.push_back(centre(l));
                return false;
            }
            gates.insert(gates.begin() + static_cast<std::ptrdiff_t>(next), c);
            list.push_back(centre(c));
            cur = c;
            continue;
        }
        if (best == gates.size() - 1) {
            if (reach(cur, t)) {
                list.push_back(target);
            } else {
                list.push_back(centre(gates[best]));
                if (reach(gates[best], t))
                    list.push_back(target);
            }
            return found;
        }
        list.push_back(centre(gates[best]));
        cur = gates[best];
        next = best + 1;
    }
    return found;
}

// Rooms, rocks and scattered single cells, the same for a seed; start and
// target anywhere, blocked cells and the outer ring included.
TEST(PlainPlannerTest, EveryRouteIsTheOneThePlanningStepsGive)
{
    int routes = 0, reached = 0, partial = 0, viaGates = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::vector<std::string> art = RoomsWithRocksArt(64, seed);
        std::mt19937 rng(seed * 7919u);
        std::uniform_int_distribution<int> coord(0, 63);
        for (int i = 0; i < 40; ++i)
            art[static_cast<size_t>(coord(rng))][static_cast<size_t>(coord(rng))] = '#';
        auto map = MapFromArt(art);
        CZOLTWalkHelpMap help(map.get());
        help.SetRouteTightening(false);
        for (int i = 0; i < 250; ++i) {
            const IntPos s(coord(rng), coord(rng)), t(coord(rng), coord(rng));
            const bool straightOnly = i % 10 == 0;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " from " << s.x << "," << s.y << " to " << t.x << ","
                                            << t.y << (straightOnly ? " straight only" : ""));
            TestRole role(Centre(s.x, s.y));
            WaypointList planned;
            const bool result = help.FindRegionPath(&role, Centre(t.x, t.y), planned, kNoBounds, straightOnly);
            std::vector<IntPos> expected;
            const bool expectedResult = StepRoute(help, role, Centre(t.x, t.y), straightOnly, expected);
            ASSERT_EQ(expectedResult, result);
            ASSERT_EQ(expected, Points(planned));
            ++routes;
            reached += result;
            partial += !result && !planned.empty();
            viaGates += planned.size() > 1;
        }
    }
    // The seeds reach every branch that matters: routes through doors,
    // reached targets and partial walks.
    EXPECT_GT(reached, routes / 4);
    EXPECT_GT(partial, 20);
    EXPECT_GT(viaGates, 50);
}

} // namespace
