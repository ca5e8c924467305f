// The benchmark-map reader of the path tool and the benchmarks.
#include "tools/pathtool/GridMapFiles.h"

#include <gtest/gtest.h>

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

} // namespace
