/*
 * Checks the cell grid that CZOLTWalkHelpMap derives from a map drawn as text, where '#' marks a
 * blocked cell. Its constructor does the preparation, so clearances, regions and portals can be
 * queried at once. The later tests build on those values: straight walks and stand positions
 * depend on clearance, and the region path must consist of legs that the straight-line test
 * accepts. Cell coordinates and pixel positions are both IntPos, so Centre and PixelToCell mark
 * where a test crosses from one to the other.
 */
#include "game/map/ZOLTWalkHelpMap.h"

#include <gtest/gtest.h>

#include "tests/game/map/MapTestSupport.h"

namespace {

using MapTest::Centre;
using MapTest::MapFromArt;
using MapTest::OpenArt;
using MapTest::TestRole;
using MapTest::kWallArt;
using VyLib::IntPos;
using VyLib::IntRect;

// Doubles as "no cell" and "no pixel position", since searches of both kinds report failure with
// it.
const IntPos kNone(-1, -1);

// Clearance is the distance in cells to the nearest obstacle, and the outer ring counts as one. In
// a map 12 wide, x = 8 lies 3 cells from the ring at x = 11, so it gets 3. The value stops at 4: a
// later test expects 4 at (6, 6) of a 14 x 14 map, 6 cells from the ring.
TEST(ZOLTWalkHelpMapTest, ClearanceIsZeroOnTheOuterRingAndGrowsInwardToFour)
{
    auto map = MapFromArt(OpenArt(12, 12));
    CZOLTWalkHelpMap help(map.get());
    EXPECT_EQ(0, help.GetClearance(0, 5));
    EXPECT_EQ(0, help.GetClearance(11, 5));
    EXPECT_EQ(1, help.GetClearance(1, 1));
    EXPECT_EQ(3, help.GetClearance(3, 5));
    EXPECT_EQ(4, help.GetClearance(4, 4));
    EXPECT_EQ(3, help.GetClearance(8, 5)) << "x = width - 4 has the same edge term as x = 3";
}

TEST(ZOLTWalkHelpMapTest, OpenMapIsOneRegionWithoutPortals)
{
    auto map = MapFromArt(OpenArt(12, 9));
    CZOLTWalkHelpMap help(map.get());
    ASSERT_EQ(1, help.GetRegionCount());
    // Rects include their right and bottom cells: without the outer ring, columns 1 to 10 and rows
    // 1 to 7 remain of the 12 x 9 map.
    EXPECT_EQ(IntRect(1, 1, 10, 7), help.GetRegion(0).rect);
    EXPECT_EQ(0, help.GetPortalCount(0));
    EXPECT_EQ(0, help.GetCellRegion(5, 5));
    EXPECT_EQ(-1, help.GetCellRegion(0, 0));
}

// Leaves are 2 x 2 cells starting at even coordinates, so blocking (6, 6) also costs (7, 6), (6,
// 7) and (7, 7) their clearance and region, although the art leaves them free.
TEST(ZOLTWalkHelpMapTest, BlockedCellTakesItsWholeLeafOutOfTheRegions)
{
    std::vector<std::string> art = OpenArt(16, 16);
    art[6][6] = '#';
    auto map = MapFromArt(art);
    CZOLTWalkHelpMap help(map.get());
    for (const IntPos c : {IntPos(7, 6), IntPos(6, 7), IntPos(7, 7)}) {
        EXPECT_EQ(0, help.GetClearance(c.x, c.y)) << c.x << "," << c.y;
        EXPECT_EQ(-1, help.GetCellRegion(c.x, c.y));
    }
    EXPECT_EQ(1, help.GetClearance(5, 6)) << "next to the blocked cell, in another leaf";
    // Measured from the blocked cell and not from its leaf: (8, 8) touches (7, 7), whose clearance
    // is 0, yet gets 2 because it is two diagonal steps from (6, 6).
    EXPECT_EQ(2, help.GetClearance(8, 8));
    EXPECT_NE(-1, help.GetCellRegion(5, 6));
}

TEST(ZOLTWalkHelpMapTest, OneColumnIsNeverARegionButOneRowIs)
{
    // Usable columns 1 and 2 are each one column of their 2 x 2 leaves.
    auto map = MapFromArt({
        "....",
        "....",
        "....",
        ".#..",
        "....",
        "....",
    });
    CZOLTWalkHelpMap help(map.get());
    ASSERT_EQ(1, help.GetRegionCount());
    // Row 4 is the only usable row of the bottom leaves, and it still forms a region two columns
    // wide and one row high.
    EXPECT_EQ(IntRect(1, 4, 2, 4), help.GetRegion(0).rect);
    // This cell is neither blocked nor on the outer ring. It loses its clearance because it
    // belongs to no region, so walking queries treat it like a wall.
    EXPECT_EQ(0, help.GetClearance(2, 1));
    EXPECT_EQ(-1, help.GetCellRegion(2, 2));
}

TEST(ZOLTWalkHelpMapTest, RegionsAndPortalsOfAWallMap)
{
    auto map = MapFromArt(kWallArt);
    CZOLTWalkHelpMap help(map.get());
    // The indices used below depend on the order in which regions are collected. A change to that
    // order breaks these expectations even if the regions themselves stay the same.
    ASSERT_EQ(8, help.GetRegionCount());
    // Children before their parents, depth first.
    EXPECT_EQ(IntRect(10, 4, 11, 5), help.GetRegion(0).rect);
    EXPECT_EQ(IntRect(1, 1, 7, 7), help.GetRegion(5).rect);
    EXPECT_EQ(IntRect(8, 8, 14, 8), help.GetRegion(7).rect);
    // The left room: one portal below (middle of the run of region 6) and
    // one to the right (middle of the run of region 2 before the gap).
    const WalkRegion& room = help.GetRegion(5);
    ASSERT_EQ(2u, room.portals.size());
    EXPECT_EQ(6, room.portals[0].neighbour);
    EXPECT_EQ(IntPos(4, 8), room.portals[0].cell);
    // Costs agree with the octile distance from the middle of the room, (4, 4), to the portal
    // cell. Four steps down to (4, 8) give 40; four across and two up to (8, 2) give 10 * 4 + 4 *
    // 2 = 48.
    EXPECT_EQ(40, room.portals[0].cost);
    EXPECT_EQ(2, room.portals[1].neighbour);
    EXPECT_EQ(IntPos(8, 2), room.portals[1].cell);
    EXPECT_EQ(48, room.portals[1].cost);

    // Holds for the whole graph: a portal's cell is the first one on the far side, so it lies
    // outside the region that owns the portal and inside the neighbour. A link known to one side
    // only would make routes depend on direction.
    for (int r = 0; r < help.GetRegionCount(); ++r)
        for (const RegionPortal& p : help.GetRegion(r).portals) {
            EXPECT_FALSE(help.GetRegion(r).rect.Contains(p.cell));
            EXPECT_EQ(p.neighbour, help.GetCellRegion(p.cell.x, p.cell.y));
            bool back = false;
            for (const RegionPortal& q : help.GetRegion(p.neighbour).portals)
                back = back || q.neighbour == r;
            EXPECT_TRUE(back) << "portals are symmetric: " << r << " and " << p.neighbour;
        }
}

TEST(ZOLTWalkHelpMapTest, TinyAndBlockedGridsHaveNoRegionsAndNoStandingPlace)
{
    // Grids under three cells in either direction have nothing inside the outer ring, the third is
    // solid, and the last has no cells at all, so even cell (0, 0) must be handled as outside.
    for (const auto& art : std::vector<std::vector<std::string>>{{".."}, {"..", ".."}, {"#####", "#####", "#####"}, {}}) {
        auto map = MapFromArt(art);
        CZOLTWalkHelpMap help(map.get());
        EXPECT_EQ(0, help.GetRegionCount());
        TestRole role(Centre(0, 0));
        EXPECT_FALSE(help.CanStandAt(role, Centre(0, 0)));
        EXPECT_EQ(kNone, help.FindStandPosition(role, Centre(0, 0), 10, false));
    }
}

// Walk sizes 0 and 3 both need clearance 1, so a large walker fits wherever a small one does. A
// negative size needs 0, which opens even the outer ring but not positions beyond the grid.
TEST(ZOLTWalkHelpMapTest, RequiredClearanceIgnoresTheWalkSizeUnlessNegative)
{
    auto map = MapFromArt(OpenArt(8, 8));
    CZOLTWalkHelpMap help(map.get());
    EXPECT_EQ(1, help.GetRequiredClearance(TestRole(IntPos(), 0)));
    EXPECT_EQ(1, help.GetRequiredClearance(TestRole(IntPos(), 3)));
    EXPECT_EQ(0, help.GetRequiredClearance(TestRole(IntPos(), -1)));
    EXPECT_FALSE(help.CanStandAt(TestRole(IntPos(), 0), Centre(0, 3)));
    EXPECT_TRUE(help.CanStandAt(TestRole(IntPos(), -1), Centre(0, 3)));
    EXPECT_FALSE(help.CanStandAt(TestRole(IntPos(), -1), Centre(8, 3))) << "outside the grid";
}

TEST(ZOLTWalkHelpMapTest, StraightLineEndStopsBeforeWallsAndCorners)
{
    auto map = MapFromArt(kWallArt);
    CZOLTWalkHelpMap help(map.get());
    struct Case {
        IntPos s, e, expected;
    };
    // The third argument of StraightLineEnd is the clearance that the cells of the walk need. The
    // result is the last cell reached before the first one that fails, or kNone if the start
    // itself fails. In the shallow case from (3, 7), the line has risen only 4 * 2 / 10 = 0.8 of a
    // row at x = 7, and the expected cell is still in row 7.
    const Case cases[] = {
        {IntPos(9, 5), IntPos(3, 3), kNone},            // blocked start
        {IntPos(3, 3), IntPos(3, 3), IntPos(3, 3)},     // start is the end
        {IntPos(3, 6), IntPos(13, 6), IntPos(7, 6)},    // along x into the wall
        {IntPos(3, 2), IntPos(3, 9), IntPos(3, 8)},     // along y onto the outer ring
        {IntPos(3, 6), IntPos(6, 3), IntPos(6, 3)},     // diagonal, free
        {IntPos(5, 3), IntPos(10, 8), IntPos(7, 5)},    // diagonal into the wall
        {IntPos(2, 2), IntPos(12, 3), IntPos(12, 3)},   // shallow line above the wall
        {IntPos(3, 7), IntPos(13, 5), IntPos(7, 7)},    // shallow line into the wall
        {IntPos(3, 2), IntPos(5, 8), IntPos(5, 8)},     // steep line
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, help.StraightLineEnd(c.s, c.e, 1))
            << "(" << c.s.x << "," << c.s.y << ") to (" << c.e.x << "," << c.e.y << ")";
        // A straight walk succeeds exactly when its end is the target, which also covers a start
        // equal to the end and a blocked start.
        EXPECT_EQ(c.expected == c.e, help.CanReachStraight(c.s, c.e, 1));
    }
}

// Two blocked squares touch at one corner; the free cells on either side of
// that corner are diagonal neighbours that no walk may join.
TEST(ZOLTWalkHelpMapTest, DiagonalWalkNeverSqueezesThroughATouchingCorner)
{
    auto map = MapFromArt({
        "............",
        "............",
        "............",
        "............",
        "............",
        ".....#......",
        "......#.....",
        "............",
        "............",
        "............",
        "............",
        "............",
    });
    CZOLTWalkHelpMap help(map.get());
    // The blocked cells sit at the facing corners of two leaves, 4..5 and 6..7 on both axes. The
    // other two leaves at that corner stay free, which leaves (6, 5) and (5, 6) as the diagonal
    // pair under test.
    ASSERT_EQ(0, help.GetClearance(5, 5));
    ASSERT_EQ(0, help.GetClearance(6, 6));
    ASSERT_GE(help.GetClearance(6, 5), 1);
    ASSERT_GE(help.GetClearance(5, 6), 1);
    struct Case {
        IntPos s, e, expected;
    };
    // From (2, 9) the walk passes (3, 8), (4, 7) and (5, 6). Only the step to (6, 5) crosses the
    // corner, so the walk ends one cell short although the target itself is free.
    const Case cases[] = {
        {IntPos(5, 6), IntPos(6, 5), IntPos(5, 6)},     // one step through the corner
        {IntPos(6, 5), IntPos(5, 6), IntPos(6, 5)},     // the same step back
        {IntPos(2, 9), IntPos(6, 5), IntPos(5, 6)},     // the corner on the last step
        {IntPos(9, 2), IntPos(5, 6), IntPos(6, 5)},
        {IntPos(2, 9), IntPos(5, 6), IntPos(5, 6)},     // stopping short of it is fine
        {IntPos(7, 4), IntPos(9, 2), IntPos(9, 2)},     // a free diagonal beside it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, help.StraightLineEnd(c.s, c.e, 1))
            << "(" << c.s.x << "," << c.s.y << ") to (" << c.e.x << "," << c.e.y << ")";
    }
    // The planner does not take the gap either: the route goes round a square.
    TestRole role(Centre(5, 6));
    WaypointList list;
    ASSERT_TRUE(help.FindRegionPath(&role, Centre(6, 5), list, IntRect(-1, -1, -1, -1), false));
    IntPos from(5, 6);
    // One waypoint cannot be enough, since the direct leg from (5, 6) to (6, 5) was just shown to
    // be closed.
    ASSERT_GE(list.size(), 2u);
    for (const IntPos& p : list) {
        // Waypoints are pixel positions. Each is turned back into a cell and checked against the
        // one before it, starting from the role's own cell.
        const IntPos to = help.PixelToCell(p);
        EXPECT_TRUE(help.CanReachStraight(from, to, 1)) << from.x << "," << from.y << " -> " << to.x << "," << to.y;
        from = to;
    }
}

TEST(ZOLTWalkHelpMapTest, ReachablePointTowardGivesTargetLineEndOrOwnPosition)
{
    auto map = MapFromArt(kWallArt);
    CZOLTWalkHelpMap help(map.get());
    TestRole role(IntPos(33, 64));
    // A target that can be reached comes back as the exact pixel given. A walk cut short gives the
    // centre of its last cell instead, here (7, 6) before the wall.
    EXPECT_EQ(IntPos(61, 37), help.ReachablePointToward(role, IntPos(61, 37)));
    EXPECT_EQ(Centre(7, 6), help.ReachablePointToward(role, Centre(13, 6)));
    role.SetPosition(IntPos(71, 64));
    EXPECT_EQ(IntPos(71, 64), help.ReachablePointToward(role, Centre(13, 6))) << "no step possible";
    EXPECT_FALSE(help.CanWalkStraight(role, Centre(13, 6)));
    role.SetPosition(IntPos(-20, 30));
    // This start lies outside the grid, so there is no cell to walk from. That differs from the
    // case above, where a valid but hemmed-in start returns the role's own position.
    EXPECT_EQ(kNone, help.ReachablePointToward(role, Centre(3, 3)));
}

TEST(ZOLTWalkHelpMapTest, StandPositionIsThePointItselfWhenFree)
{
    auto map = MapFromArt(OpenArt(12, 12));
    CZOLTWalkHelpMap help(map.get());
    TestRole role;
    EXPECT_EQ(IntPos(33, 47), help.FindStandPosition(role, IntPos(33, 47), 10, false));
}

TEST(ZOLTWalkHelpMapTest, StandPositionSearchesRingsAroundABlockedPoint)
{
    std::vector<std::string> art = OpenArt(14, 14);
    // The square covers whole leaves, 4 to 7 on both axes, so no cells beyond the drawn ones are
    // lost and (3, 3) stays free.
    for (int y = 4; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            art[static_cast<size_t>(y)][static_cast<size_t>(x)] = '#';
    auto map = MapFromArt(art);
    CZOLTWalkHelpMap help(map.get());
    TestRole role;
    // Ring 1 around (5, 5) is all blocked; ring 2's first free cell scanning its top row is (3, 3).
    EXPECT_EQ(Centre(3, 3), help.FindStandPosition(role, Centre(5, 5), 10, false));
    EXPECT_EQ(kNone, help.FindStandPosition(role, Centre(5, 5), 2, false)) << "radius 2 searches ring 1 only";
    EXPECT_EQ(kNone, help.FindStandPosition(role, Centre(5, 5), 0, false));
}

TEST(ZOLTWalkHelpMapTest, StandPositionSearchEndsOnAGridNarrowerThanTheRadius)
{
    std::vector<std::string> art = OpenArt(6, 6);
    for (std::string& row : art)
        row = "######";
    auto map = MapFromArt(art);
    CZOLTWalkHelpMap help(map.get());
    TestRole role;
    EXPECT_EQ(kNone, help.FindStandPosition(role, Centre(2, 2), 10, false));
    // Rings soon lie wholly outside the grid here. The search must still finish and report failure
    // instead of waiting for a free cell.
    EXPECT_EQ(kNone, help.FindStandPosition(role, Centre(2, 2), 1000, true));
}

TEST(ZOLTWalkHelpMapTest, StandPositionAvoidsOtherRolesAndRestoresTheirCells)
{
    auto map = MapFromArt(OpenArt(14, 14));
    CZOLTWalkHelpMap help(map.get());
    TestRole other(Centre(6, 6), 1);
    TestRole role(IntPos(), 0);
    // The last argument of FindStandPosition turns on the avoidance of others. A role supplies
    // them from its own neighbours, asked for with a distance in pixels: 10 cells of width 10 give
    // 100.
    role.neighbours = {&other};
    const IntPos found = help.FindStandPosition(role, Centre(6, 6), 10, true);
    EXPECT_EQ(100, role.lastDistance) << "radius times cell width";
    EXPECT_EQ(Centre(4, 4), found) << "the first free cell of ring 2, outside cells 5..7";
    // The cells of other roles are blocked in the shared clearance grid only during the search. If
    // they were not put back, later queries would see walls where roles once stood.
    for (int y = 5; y <= 7; ++y)
        for (int x = 5; x <= 7; ++x)
            EXPECT_EQ(4, help.GetClearance(x, y)) << "restored";
    EXPECT_EQ(Centre(6, 6), help.FindStandPosition(role, Centre(6, 6), 10, false));
}

// Stands in for the object lookup: it ignores position and distance and appends its preset list to
// the caller's vector. The pointers are borrowed, so the listed roles must outlive the query.
class NearbyObjects : public CWalkObjectQuery {
public:
    bool FindObjectsNear(const CWalkRole&, const IntPos&, int, std::vector<const CWalkRole*>& out) override
    {
        out.insert(out.end(), objects.begin(), objects.end());
        return !objects.empty();
    }
    std::vector<const CWalkRole*> objects;
};

TEST(ZOLTWalkHelpMapTest, StandPositionOfANonRoleAsksTheObjectQuery)
{
    auto map = MapFromArt(OpenArt(14, 14));
    CZOLTWalkHelpMap help(map.get());
    TestRole other(Centre(6, 6), 1);
    TestRole item(IntPos(), 0, 5);
    NearbyObjects query;
    query.objects = {&other};
    // Without a query there is no source of neighbours for an item, so the occupied centre is
    // accepted even though avoidance is on.
    EXPECT_EQ(Centre(6, 6), help.FindStandPosition(item, Centre(6, 6), 10, true)) << "no query: nothing found";
    help.SetObjectQuery(&query);
    EXPECT_EQ(Centre(4, 4), help.FindStandPosition(item, Centre(6, 6), 10, true));
}

TEST(ZOLTWalkHelpMapTest, BlockingRectGrowsByBothWalkSizesAndStaysInTheGrid)
{
    auto map = MapFromArt(OpenArt(10, 10));
    CZOLTWalkHelpMap help(map.get());
    TestRole mover(IntPos(), 1);
    // The half width is the sum of both walk sizes: 1 + 1 around (5, 6) gives 3..7 by 4..8. Around
    // (0, 1) the same sum would start at (-2, -1) and is cut to (0, 0).
    EXPECT_EQ(IntRect(3, 4, 7, 8), help.GetBlockingRect(mover, TestRole(Centre(5, 6), 1)));
    EXPECT_EQ(IntRect(0, 0, 2, 3), help.GetBlockingRect(mover, TestRole(Centre(0, 1), 1)));
    EXPECT_EQ(IntRect(8, 8, 9, 9), help.GetBlockingRect(mover, TestRole(Centre(9, 9), 0)));
}

TEST(ZOLTWalkHelpMapTest, RolesWithinReachAddsWalkSizesAndMargins)
{
    auto map = MapFromArt(OpenArt(20, 20));
    CZOLTWalkHelpMap help(map.get());
    TestRole a(IntPos(), 1), b(Centre(10, 10), 1);
    // Distance is taken from the position passed in, not from where the first role stands. Each
    // axis is compared on its own: 2 cells equal the sizes 1 + 1 and still count, 3 do not. The
    // margins belong to x and y separately, so the x margin does not help the last case.
    EXPECT_TRUE(help.RolesWithinReach(a, b, Centre(12, 8), 0, 0));
    EXPECT_FALSE(help.RolesWithinReach(a, b, Centre(13, 10), 0, 0));
    EXPECT_TRUE(help.RolesWithinReach(a, b, Centre(13, 10), 1, 0));
    EXPECT_FALSE(help.RolesWithinReach(a, b, Centre(10, 13), 1, 0));
}

TEST(ZOLTWalkHelpMapTest, RadiusInCellsCoversThePixelsAndScalesTheVerticalByTheViewAngle)
{
    auto map = MapFromArt(OpenArt(10, 10));
    CZOLTWalkHelpMap help(map.get());
    EXPECT_EQ(IntPos(0, 0), help.RadiusInCells(0));
    EXPECT_EQ(IntPos(1, 1), help.RadiusInCells(10));
    EXPECT_EQ(IntPos(2, 2), help.RadiusInCells(11));
    // The angle changes after the helper was built and still takes effect, so the map is read
    // again on each call and has to outlive the helper. At 30 degrees the vertical part of 25 is
    // halved to 12.5, which rounds up to 2 cells.
    map->SetViewAngle(30.0f);
    EXPECT_EQ(IntPos(3, 2), help.RadiusInCells(25));
}

TEST(ZOLTWalkHelpMapTest, DistancesAndNeighbours)
{
    // The longer axis costs 10 per cell and the shorter adds 4, so a diagonal step comes to 14, in
    // line with StepCost. Here 5 and 2 cells give 58.
    EXPECT_EQ(10 * 5 + 4 * 2, OctileDistance(IntPos(1, 1), IntPos(6, -1)));
    EXPECT_EQ(4 * OctileDistance(IntPos(0, 0), IntPos(3, 7)), RegionDistance(IntPos(0, 0), IntPos(3, 7)));
    EXPECT_EQ(IntPos(5, 6), NeighbourCell(IntPos(5, 5), 0)) << "0 is one cell down";
    EXPECT_EQ(IntPos(6, 4), NeighbourCell(IntPos(5, 5), 3));
    EXPECT_EQ(IntPos(4, 6), NeighbourCell(IntPos(5, 5), 7));
    EXPECT_EQ(10, StepCost(2));
    EXPECT_EQ(14, StepCost(5));
}

} // namespace
