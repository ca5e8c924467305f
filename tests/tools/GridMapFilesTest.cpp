// The benchmark-map reader of the path tool and the benchmarks.
#include "tools/pathtool/GridMapFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string OctileText(int width, int height, const std::string& rows)
{
    return "type octile\nheight " + std::to_string(height) + "\nwidth " + std::to_string(width) + "\nmap\n" + rows;
}

std::string Rows(int width, int height, char cell)
{
    std::string rows;
    for (int y = 0; y < height; ++y)
        rows += std::string(static_cast<size_t>(width), cell) + "\n";
    return rows;
}

TEST(GridMapFilesTest, ReadsCellsAndRowsWithWindowsLineEnds)
{
    std::string error;
    auto grid = ParseOctileMap("m.map", OctileText(3, 2, ".@G\r\nTS.\r\n"), error);
    ASSERT_TRUE(grid) << error;
    EXPECT_EQ(3, grid->GetWidth());
    EXPECT_EQ(2, grid->GetHeight());
    EXPECT_EQ(VyLib::IntPos(10, 10), grid->GetCellSize());
    EXPECT_TRUE(grid->IsWalkable(0, 0));
    EXPECT_FALSE(grid->IsWalkable(1, 0));
    EXPECT_TRUE(grid->IsWalkable(2, 0));
    EXPECT_FALSE(grid->IsWalkable(0, 1));
    EXPECT_TRUE(grid->IsWalkable(1, 1));
}

TEST(GridMapFilesTest, RefusesMalformedAndOversizedMapsWithAMessageNamingTheFile)
{
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"not a map", "hello", "expected \"type octile\""},
        {"no height", "type octile\nwidth 3\nmap\n...\n", "expected \"height <h>\""},
        {"a row too short", OctileText(3, 2, "...\n..\n"), "row 6: 2 cells"},
        {"unknown cell", OctileText(3, 1, ".x.\n"), "column 2: unknown cell 'x'"},
        {"rows missing", OctileText(4, 3, "....\n....\n"), "bytes follow"},
        // Announced grids that a few bytes cannot hold are refused before
        // anything is allocated, and grids past the walk grid's limits at all.
        {"huge announced, nothing follows", OctileText(4096, 4096, ""), "bytes follow"},
        {"wider than the limit", OctileText(CWalkGrid::kMaxSide + 1, 1, ""), "refused"},
        {"more cells than the limit", OctileText(8192, 8192, ""), "refused"},
        {"negative", OctileText(-3, 2, ""), "refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ParseOctileMap("bad.map", c.text, error));
        EXPECT_NE(std::string::npos, error.find("bad.map")) << error;
        EXPECT_NE(std::string::npos, error.find(c.message)) << error;
    }
}

// A strip of 16384 cells in one row or column: the walk help over it only
// visits the quadtree squares that reach into the grid.
TEST(GridMapFilesTest, LongStripMapBuildsItsWalkHelpQuickly)
{
    for (const bool tall : {true, false}) {
        SCOPED_TRACE(tall ? "1 x 16384" : "16384 x 1");
        std::string error;
        auto grid = ParseOctileMap("strip.map", tall ? OctileText(1, 16384, Rows(1, 16384, '.'))
                                                     : OctileText(16384, 1, Rows(16384, 1, '.')),
                                   error);
        ASSERT_TRUE(grid) << error;
        auto map = MapOverGrid(std::move(grid));
        CZOLTWalkHelpMap help(map.get());
        EXPECT_EQ(0, help.GetRegionCount()) << "no usable area inside the outer ring";
    }
}

// What a role walks: the cells of each leg's straight line, 1 a straight
// step and sqrt 2 a diagonal one; never less than the shortest path between
// the same cells, unlike the straight-line distance between waypoints.
TEST(GridMapFilesTest, WalkedLengthCountsTheStepsOfEachLegsCells)
{
    std::string error;
    auto map = MapOverGrid(ParseOctileMap("open.map", OctileText(40, 40, Rows(40, 40, '.')), error));
    CZOLTWalkHelpMap help(map.get());
    auto centre = [](int x, int y) { return VyLib::IntPos(x * 10 + 5, y * 10 + 5); };
    const double diagonal = std::sqrt(2.0);
    // (5, 5) to (8, 6): two straight steps, then one diagonal one.
    WaypointList leg = {centre(8, 6)};
    EXPECT_NEAR(2.0 + diagonal, WalkedLength(help, VyLib::IntPos(5, 5), leg), 1e-9);
    EXPECT_NEAR(std::hypot(3.0, 1.0), RouteLength(help, VyLib::IntPos(5, 5), leg), 1e-9);
    WaypointList route = {centre(8, 6), centre(8, 20), centre(30, 12)};
    COctileReference reference(help, COctileReference::kGrid);
    const double walked = WalkedLength(help, VyLib::IntPos(5, 5), route);
    EXPECT_NEAR(2.0 + diagonal + 14.0 + 14.0 + 8.0 * diagonal, walked, 1e-9);
    EXPECT_GE(walked, reference.ShortestLength(VyLib::IntPos(5, 5), VyLib::IntPos(30, 12)));
    EXPECT_EQ(0.0, WalkedLength(help, VyLib::IntPos(5, 5), WaypointList{}));
}

// Legs over cells the walk help keeps: next to a rock the cells of its 2 x 2
// square have no room even where the grid is walkable.
TEST(GridMapFilesTest, CornerCutsAreFoundOnTheGridAndOnTheCellsWithRoom)
{
    std::string error;
    std::string rows = Rows(12, 12, '.');
    rows[static_cast<size_t>(5 * 13 + 5)] = '@';   // a rock at (5, 5)
    auto grid = ParseOctileMap("rock.map", OctileText(12, 12, rows), error);
    ASSERT_TRUE(grid) << error;
    auto map = MapOverGrid(std::move(grid));
    CZOLTWalkHelpMap help(map.get());
    const CWalkGrid& cells = *map->GetWalkGrid();
    EXPECT_TRUE(LegCutsACorner(cells, VyLib::IntPos(2, 5), VyLib::IntPos(8, 5))) << "through the rock";
    EXPECT_TRUE(LegCutsACorner(cells, VyLib::IntPos(4, 4), VyLib::IntPos(6, 6)));
    EXPECT_TRUE(LegCutsACorner(cells, VyLib::IntPos(4, 5), VyLib::IntPos(5, 4))) << "past its corner";
    EXPECT_FALSE(LegCutsACorner(cells, VyLib::IntPos(2, 4), VyLib::IntPos(8, 4)));
    EXPECT_TRUE(LegCutsACorner(help, VyLib::IntPos(2, 4), VyLib::IntPos(8, 4))) << "the rock's square has no room";
    EXPECT_FALSE(LegCutsACorner(help, VyLib::IntPos(2, 3), VyLib::IntPos(8, 3)));
}

} // namespace
