// Cells of a grid: numbering across or down, hit tests on the edges.
#include <gtest/gtest.h>

#include "gui/GridLayout.h"

TEST(GridLayoutTest, HitTestNumbersCellsAcrossOrDownAndExcludesTheFarEdges)
{
    CGridLayout across, down;
    across.Init(100, 50, 3, 2, 20, 10, true);   // 3 columns, 2 rows
    down.Init(100, 50, 3, 2, 20, 10, false);
    struct Case {
        int32_t x, y, across, down;
    } const cases[] = {
        {100, 50, 0, 0},    // the grid's top-left corner
        {119, 59, 0, 0},
        {120, 50, 1, 2},    // second column, first row
        {100, 60, 3, 1},    // first column, second row
        {159, 69, 5, 5},    // last cell
        {160, 55, -1, -1},  // right edge
        {110, 70, -1, -1},  // bottom edge
        {99, 55, -1, -1},
        {110, 49, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(across.HitTest(c.x, c.y), c.across) << c.x << "," << c.y;
        EXPECT_EQ(down.HitTest(c.x, c.y), c.down) << c.x << "," << c.y;
    }
}

TEST(GridLayoutTest, CellPositionsFollowTheNumberingAndAreNotChecked)
{
    CGridLayout grid;
    grid.Init(10, 20, 2, 8, 30, 40, false);   // two columns of eight rows, numbered down
    EXPECT_EQ(grid.GetCellPos(0), VyLib::IntPos(10, 20));
    EXPECT_EQ(grid.GetCellPos(9), VyLib::IntPos(40, 60));
    EXPECT_EQ(grid.GetCellPos(7), VyLib::IntPos(10, 300));
    EXPECT_EQ(grid.GetCellPosAt(1, 1), VyLib::IntPos(40, 60));
    EXPECT_EQ(grid.GetCellPos(16), VyLib::IntPos(70, 20));   // beyond the last cell
    for (int32_t i = 0; i < 16; ++i) {
        const VyLib::IntPos p = grid.GetCellPos(i);
        EXPECT_EQ(grid.HitTest(p.x, p.y), i);
    }
}

TEST(GridLayoutTest, InitFromRectDividesTheRectangleAndLeavesTheRemainderUnused)
{
    CGridLayout grid;
    grid.InitFromRect(VyLib::IntRect(0, 0, 103, 52), 4, 5, true);
    EXPECT_EQ(grid.GetCellWidth(), 25);
    EXPECT_EQ(grid.GetCellHeight(), 10);
    EXPECT_EQ(grid.HitTest(99, 49), 19);
    EXPECT_EQ(grid.HitTest(100, 10), -1);
    EXPECT_EQ(grid.HitTest(10, 50), -1);

    CGridLayout empty;
    empty.InitFromRect(VyLib::IntRect(0, 0, 100, 100), 0, 0, true);
    EXPECT_EQ(empty.HitTest(5, 5), -1);
}
