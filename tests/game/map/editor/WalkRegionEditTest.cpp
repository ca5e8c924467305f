// The walk-grid tools: the brush shapes, the brush and the flood fill, and
// the edits they hand out, applied to and undone on grids drawn as ASCII art.
#include "game/map/editor/WalkRegionEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "game/map/WalkGrid.h"
#include "game/map/editor/EditShape.h"
#include "game/map/editor/WalkEditOp.h"
#include "tests/game/map/MapTestSupport.h"

namespace {

using Cells = std::set<std::pair<int32_t, int32_t>>;

// A set forgets both order and repeats, so tests that care about either look at the changes
// themselves.
Cells CellsOf(const WalkEditOp& edit)
{
    Cells cells;
    for (const WalkCellChange& change : edit.changes) cells.insert({change.x, change.y});
    return cells;
}

// The grid as art again: '.' 1, '#' 0, other bytes as their digit.
std::vector<std::string> ArtOf(const CWalkGrid& grid)
{
    std::vector<std::string> rows;
    for (int32_t y = 0; y < grid.GetHeight(); ++y) {
        std::string row;
        for (int32_t x = 0; x < grid.GetWidth(); ++x) {
            // Takes the stored byte and not just whether it is walkable, so a cell holding 2 shows
            // as '2' and is not mistaken for an ordinary open cell.
            const uint8_t b = grid.GetCell(x, y);
            row += b == 1 ? '.' : b == 0 ? '#' : static_cast<char>('0' + b);
        }
        rows.push_back(row);
    }
    return rows;
}

// Adds the changes in the order given, repeats and cells outside the grid included, and leaves it
// to Apply to sort them out. The undo list stays empty until then.
std::unique_ptr<WalkEditOp> Edit(std::initializer_list<WalkCellChange> changes)
{
    auto edit = std::make_unique<WalkEditOp>();
    for (const WalkCellChange& c : changes) edit->AddChange(c.x, c.y, c.value);
    return edit;
}

} // namespace

// The order follows from the queue: (2, 2) adds its four neighbours, then (2, 3) adds (3, 3) and
// (1, 3), (3, 2) adds (3, 1), and (2, 1) adds (1, 1). A cell already queued is not added again,
// which keeps the total at nine.
TEST(WalkRegionEditTest, AFloodFillOfAThreeByThreeHoleChangesItsNineCellsBreadthFirstFromThePressedCell)
{
    auto grid = MapTest::GridFromArt({
        ".......",
        ".###...",
        ".###...",
        ".###...",
        ".......",
    });
    CFloodEdit fill(1);
    ASSERT_EQ(fill.GetConnectivity(), 4);
    std::unique_ptr<WalkEditOp> edit = fill.OnPress(2, 2, grid.get());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(fill.GetGrid(), grid.get());
    // Down, right, up, left from each cell in turn.
    const std::vector<std::pair<int32_t, int32_t>> order = {{2, 2}, {2, 3}, {3, 2}, {2, 1}, {1, 2},
                                                            {3, 3}, {1, 3}, {3, 1}, {1, 1}};
    ASSERT_EQ(edit->changes.size(), order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_EQ(edit->changes[i].x, order[i].first) << i;
        EXPECT_EQ(edit->changes[i].y, order[i].second) << i;
        EXPECT_EQ(edit->changes[i].value, 1);
    }
    // The press only lists the changes; the grid is written here. All nine cells were 0, so all
    // nine count, and the grid becomes fully open.
    EXPECT_EQ(edit->Apply(*grid), 9);
    EXPECT_EQ(ArtOf(*grid), MapTest::OpenArt(7, 5));
}

// The blocked cells touch only at their corners. Four neighbours find the pressed cell alone,
// while eight follow the diagonal to (2, 2). One grid serves both fills because OnPress leaves it
// unchanged.
TEST(WalkRegionEditTest, EightNeighboursCrossADiagonalGapThatFourDoNot)
{
    const std::vector<std::string> art = {
        "#....",
        ".#...",
        "..#..",
        ".....",
    };
    auto grid = MapTest::GridFromArt(art);
    CFloodEdit fill(1);
    EXPECT_EQ(fill.OnPress(0, 0, grid.get())->changes.size(), 1u);
    fill.SetConnectivity(8);
    EXPECT_EQ(CellsOf(*fill.OnPress(0, 0, grid.get())), (Cells{{0, 0}, {1, 1}, {2, 2}}));
}

// Having nothing to do gives null, not an empty edit. In a row-by-row index, (3, 0) would land on
// the open cell (0, 1), so the column has to be checked by itself. The last press does have work:
// the two open columns of two rows, 4 cells.
TEST(WalkRegionEditTest, AFloodFillGivesNoEditWithoutAGridOutsideItOrOnACellThatHoldsItsValue)
{
    auto grid = MapTest::GridFromArt({"..#", "..#"});
    CFloodEdit fill(0);
    EXPECT_EQ(fill.OnPress(0, 0, nullptr), nullptr);
    EXPECT_EQ(fill.OnPress(2, 0, grid.get()), nullptr) << "already blocked";
    EXPECT_EQ(fill.OnPress(3, 0, grid.get()), nullptr) << "right of the grid";
    EXPECT_EQ(fill.OnPress(-1, 1, grid.get()), nullptr) << "left of the grid";
    EXPECT_EQ(fill.OnPress(0, 1, grid.get())->changes.size(), 4u);
}

TEST(WalkRegionEditTest, BrushShapesCoverTheirCells)
{
    struct Case {
        const char* what;
        std::unique_ptr<CEditShape> shape;
        VyLib::IntPos at;
        Cells cells;
    };
    // Discs and diamonds share their expected cells at these radii. At radius 2, (1, 1) has
    // squared distance 2 and step distance 2, so both take it; (2, 1) has 5 and 3, so neither
    // does.
    Cells plus = {{10, 10}, {9, 10}, {11, 10}, {10, 9}, {10, 11}};
    Cells thirteen = plus;
    for (auto c : std::vector<std::pair<int32_t, int32_t>>{{9, 9}, {11, 9}, {9, 11}, {11, 11}, {8, 10}, {12, 10},
                                                            {10, 8}, {10, 12}})
        thirteen.insert(c);
    Case cases[] = {
        {"square of 2", std::make_unique<CSquareShape>(2), {5, 5}, {{5, 5}, {6, 5}, {5, 6}, {6, 6}}},
        {"square of 3", std::make_unique<CSquareShape>(3), {5, 5}, {}},
        {"disc of radius 1", std::make_unique<CPieShape>(1), {10, 10}, plus},
        {"diamond of radius 1", std::make_unique<CDiamondShape>(1), {10, 10}, plus},
        {"disc of radius 2", std::make_unique<CPieShape>(2), {10, 10}, thirteen},
        {"diamond of radius 2", std::make_unique<CDiamondShape>(2), {10, 10}, thirteen},
    };
    // Fills in the square of 3, the second case, so that entry must stay at index 1. An odd square
    // is centred on the pressed cell, 4 to 6 around 5, while the square of 2 grows right and down
    // from it.
    for (int32_t x = 4; x <= 6; ++x)
        for (int32_t y = 4; y <= 6; ++y) cases[1].cells.insert({x, y});
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Moves the shape out of the case, so the loop goes by reference and each case can be used
        // only once.
        CBrushEdit brush(std::move(c.shape), 0);
        std::unique_ptr<WalkEditOp> edit = brush.OnPress(c.at.x, c.at.y, nullptr);
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(CellsOf(*edit), c.cells);
        EXPECT_EQ(edit->changes.size(), c.cells.size()) << "each cell once";
        for (const WalkCellChange& change : edit->changes) EXPECT_EQ(change.value, 0);
    }
}

// Presses at negative cells come first, because a square that kept anything from them would be
// shifted at (5, 5). The offset must also be the same on both sides of zero: (-1, -1) covers -1 to
// 0 just as (5, 5) covers 5 to 6. Cells off the map stay in the edit, and Apply passes over them.
TEST(WalkRegionEditTest, AnEvenSquareCoversTheSameCellsAfterPassingLeftOfTheMap)
{
    CBrushEdit brush(std::make_unique<CSquareShape>(2), 0);
    brush.OnPress(-1, -3, nullptr);
    brush.OnPress(-4, 0, nullptr);
    EXPECT_EQ(CellsOf(*brush.OnPress(5, 5, nullptr)), (Cells{{5, 5}, {6, 5}, {5, 6}, {6, 6}}));
    EXPECT_EQ(CellsOf(*brush.OnPress(-1, -1, nullptr)), (Cells{{-1, -1}, {0, -1}, {-1, 0}, {0, 0}}));
}

// A drag paints what a press would, but only with the button held, and a release adds nothing. No
// shape and a negative radius both end in null, so a caller gets either no edit or one with cells.
TEST(WalkRegionEditTest, TheBrushPaintsWhileDraggedWithTheButtonHeldOnly)
{
    CBrushEdit brush(std::make_unique<CPieShape>(1), 1);
    EXPECT_EQ(brush.OnDrag(3, 3, false, nullptr), nullptr);
    ASSERT_NE(brush.OnDrag(3, 3, true, nullptr), nullptr);
    EXPECT_EQ(brush.OnDrag(3, 3, true, nullptr)->changes.size(), 5u);
    EXPECT_EQ(brush.OnRelease(3, 3, nullptr), nullptr);
    CBrushEdit shapeless(nullptr, 0);
    EXPECT_EQ(shapeless.OnPress(3, 3, nullptr), nullptr);
    CBrushEdit inverted(std::make_unique<CPieShape>(-1), 0);
    EXPECT_EQ(inverted.OnPress(3, 3, nullptr), nullptr) << "no cell lies within a negative radius";
}

// The constructors and the setter treat odd values differently: a constructor turns 7 or -1 into
// 1, while SetValue(2) is ignored and the old 0 stays.
TEST(WalkRegionEditTest, ToolsKeepOnlyTheValuesTheyCanWrite)
{
    EXPECT_EQ(CBrushEdit(nullptr, 0).GetValue(), 0);
    EXPECT_EQ(CBrushEdit(nullptr, 7).GetValue(), 1);
    CBrushEdit brush(nullptr, 0);
    brush.SetValue(2);
    EXPECT_EQ(brush.GetValue(), 0);
    brush.SetValue(1);
    EXPECT_EQ(brush.GetValue(), 1);
    EXPECT_EQ(CFloodEdit(-1).GetValue(), 1);
    CFloodEdit fill(0);
    // The pairs run on one tool, so each result depends on the one before. After 6 is taken, 9 and
    // 3 are refused and 6 remains; then 8 and 4 are accepted.
    for (const auto& [n, kept] : std::vector<std::pair<int32_t, int32_t>>{{6, 6}, {9, 6}, {3, 6}, {8, 8}, {4, 4}}) {
        fill.SetConnectivity(n);
        EXPECT_EQ(fill.GetConnectivity(), kept) << n;
    }
    EXPECT_TRUE(fill.IsEnabled(-5, -5, nullptr));
}

// Of the five changes three count: (0, 0) and (3, 0) go from 1 to 0 and (2, 1) from 0 to 1. Cell
// (1, 1) already holds 0, and a value of -1 leaves (3, 2) as it was.
TEST(WalkEditOpTest, ApplyCountsTheCellsItChangedAndUndoPutsThemBack)
{
    const std::vector<std::string> art = {"....", ".##.", "...."};
    auto grid = MapTest::GridFromArt(art);
    auto edit = Edit({{0, 0, 0}, {1, 1, 0}, {2, 1, 1}, {3, 2, -1}, {3, 0, 0}});
    EXPECT_EQ(edit->Apply(*grid), 3);
    EXPECT_EQ(ArtOf(*grid), (std::vector<std::string>{"#..#", ".#..", "...."}));
    ASSERT_EQ(edit->undo.size(), 3u);
    EXPECT_EQ(edit->Undo(*grid), 0);
    EXPECT_EQ(ArtOf(*grid), art);
    edit->Undo(*grid);
    EXPECT_EQ(ArtOf(*grid), art) << "undo repeats the same values";
}

TEST(WalkEditOpTest, AnEditThatChangesNothingCountsNothingAndLeavesAnEmptyUndoList)
{
    auto grid = MapTest::GridFromArt({"..", "#."});
    auto edit = Edit({{0, 0, 1}, {0, 1, 0}});
    EXPECT_EQ(edit->Apply(*grid), 0);
    EXPECT_TRUE(edit->undo.empty());
    WalkEditOp empty;
    // The entry is put in by hand because an undo list that was empty anyway could not show
    // whether Apply had cleared it.
    empty.undo.push_back({0, 0, 0});
    EXPECT_EQ(empty.Apply(*grid), 0);
    EXPECT_EQ(empty.undo.size(), 1u) << "without changes the undo list is left alone";
}

// The grid has columns 0 to 2 and rows 0 to 1, so the first three changes miss it on the left, on
// the right and below. Only (1, 1) is written and recorded, which keeps Undo from touching cells
// that do not exist.
TEST(WalkEditOpTest, ACellOutsideTheGridIsNeitherCountedNorRecorded)
{
    auto grid = MapTest::GridFromArt({"...", "..."});
    auto edit = Edit({{-1, 0, 0}, {3, 1, 0}, {0, 2, 0}, {1, 1, 0}});
    EXPECT_EQ(edit->Apply(*grid), 1);
    ASSERT_EQ(edit->undo.size(), 1u);
    EXPECT_EQ(edit->undo[0].x, 1);
    EXPECT_EQ(edit->undo[0].y, 1);
    // Five pixels at ten to a cell round down to no columns and no rows, so even (0, 0) is outside
    // and applying an edit changes nothing.
    CWalkGrid none(5, 5, 10, 10);
    EXPECT_EQ(WalkEditOp::GetCell(none, 0, 0), -1) << "a grid narrower than one cell holds no cells";
    EXPECT_EQ(edit->Apply(none), 0);
}

// The cell goes from 1 to 0 and then to 2, so the old values recorded are 1 and then 0. Put back
// in that order they would leave 0; the earliest value has to be the last one written. The count
// is 2 because it counts changes, not different cells.
TEST(WalkEditOpTest, UndoRestoresACellTheEditChangedTwice)
{
    auto grid = MapTest::GridFromArt({"..."});
    auto edit = Edit({{1, 0, 0}, {1, 0, 2}});
    EXPECT_EQ(edit->Apply(*grid), 2);
    EXPECT_EQ(grid->GetCell(1, 0), 2);
    edit->Undo(*grid);
    EXPECT_TRUE(grid->IsWalkable(1, 0));
}
