/*
 * Applies a list of cell changes to a walk grid and can take them back. Both directions write
 * through SetCell, whose bounds check drops cells outside the grid.
 */
#include "game/map/editor/WalkEditOp.h"

#include "game/map/WalkGrid.h"

int32_t WalkEditOp::GetCell(const CWalkGrid& grid, int32_t x, int32_t y)
{
    if (grid.GetWidth() <= 0 || grid.GetHeight() <= 0) return -1;
    if (x < 0 || x >= grid.GetWidth() || y < 0 || y >= grid.GetHeight()) return -1;
    return grid.GetCell(x, y);
}

void WalkEditOp::SetCell(CWalkGrid& grid, int32_t x, int32_t y, int32_t value)
{
    // A stored byte is 0 to 255, so -1 can only mean outside.
    if (GetCell(grid, x, y) == -1) return;
    grid.SetCell(x, y, static_cast<uint8_t>(value));
}

int32_t WalkEditOp::Apply(CWalkGrid& grid)
{
    if (changes.empty()) return 0;
    undo.clear();
    int32_t count = 0;
    for (const WalkCellChange& change : changes) {
        if (change.value == -1) continue;
        const int32_t old = GetCell(grid, change.x, change.y);
        // Outside the grid nothing is written, so nothing is there to count
        // or to undo.
        if (old == -1 || old == change.value) continue;
        // Cell value 5 changed to 0 and then 1 records 5 and 0 in that order.
        undo.push_back({change.x, change.y, old});
        SetCell(grid, change.x, change.y, change.value);
        ++count;
    }
    return count;
}

int32_t WalkEditOp::Undo(CWalkGrid& grid) const
{
    for (auto it = undo.rbegin(); it != undo.rend(); ++it) SetCell(grid, it->x, it->y, it->value);
    return 0;
}
