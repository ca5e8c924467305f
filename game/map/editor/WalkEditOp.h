// WalkEditOp: one edit of a walk grid as a tool made it, and what undoes it.
//
// The changes are (x, y, value) in the order the tool produced them; a value
// of -1 means no change. Apply writes them and records the old value of each
// cell it really changed; Undo writes those back. A change of a cell outside
// the grid writes nothing and is neither counted nor recorded. The edit does
// not keep the grid: the caller hands the same grid to Apply and Undo.
#pragma once
#include <cstdint>
#include <vector>

class CWalkGrid;

struct WalkCellChange {
    int32_t x = 0;
    int32_t y = 0;
    int32_t value = 0;
};

struct WalkEditOp {
    std::vector<WalkCellChange> changes;
    // Filled by Apply: the cells it changed with their old values.
    std::vector<WalkCellChange> undo;

    void AddChange(int32_t x, int32_t y, int32_t value) { changes.push_back({x, y, value}); }

    // The cell's byte; -1 when the grid holds no cells or (x, y) lies outside it.
    static int32_t GetCell(const CWalkGrid& grid, int32_t x, int32_t y);
    // Writes the byte when (x, y) lies inside the grid.
    static void SetCell(CWalkGrid& grid, int32_t x, int32_t y, int32_t value);

    // The number of cells changed. Without changes the undo list stays as it
    // was; otherwise it is made anew.
    int32_t Apply(CWalkGrid& grid);
    // Writes the recorded old values back, latest first, so that a cell
    // changed twice ends as it was before Apply. Can be repeated. Returns 0.
    int32_t Undo(CWalkGrid& grid) const;
};
