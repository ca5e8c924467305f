// Walk grids drawn as ASCII art and small roles for the navigation tests.
//
// Art: one string per row; '.' is walkable, '#' blocked, any digit d stores
// the byte d. Cells are 10x10 pixels unless asked otherwise.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/map/WalkGrid.h"
#include "game/map/WalkRole.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"

namespace MapTest {

inline std::unique_ptr<CWalkGrid> GridFromArt(const std::vector<std::string>& rows, int cellW = 10, int cellH = 10)
{
    const int height = static_cast<int>(rows.size());
    const int width = height ? static_cast<int>(rows[0].size()) : 0;
    auto grid = std::make_unique<CWalkGrid>(width * cellW, height * cellH, cellW, cellH);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const char c = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
            grid->SetCell(x, y, c == '.' ? 1 : (c >= '0' && c <= '9') ? static_cast<uint8_t>(c - '0') : 0);
        }
    return grid;
}

// An open map whose picture exactly covers the grid.
inline std::unique_ptr<CZOLTMap> MapFromArt(const std::vector<std::string>& rows)
{
    auto map = std::make_unique<CZOLTMap>();
    auto grid = GridFromArt(rows);
    map->SetPictureSize(grid->GetWidth() * grid->GetCellSize().x, grid->GetHeight() * grid->GetCellSize().y);
    map->SetWalkGrid(std::move(grid));
    return map;
}

// An open grid of w x h walkable cells.
inline std::vector<std::string> OpenArt(int w, int h)
{
    return std::vector<std::string>(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '.'));
}

// A 16 x 10 map: an open room on the left, a wall at x = 8 (rows 5 to 7).
inline const std::vector<std::string> kWallArt = {
    "................",
    "................",
    "................",
    "................",
    "................",
    "........#.......",
    "........#.......",
    "........#.......",
    "................",
    "................",
};

inline VyLib::IntPos Centre(int cx, int cy) { return VyLib::IntPos(cx * 10 + 5, cy * 10 + 5); }

// Whether the straight walk from cell a to cell b stays on free cells and
// never steps diagonally past a cell that is not free. Worked out on its own
// from the line's cells (the minor coordinate truncated toward zero, as the
// walk steps), not with the walk help's own test.
template <typename Free>
bool LegKeepsClear(Free free, const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    const int dx = b.x - a.x, dy = b.y - a.y;
    const int n = std::max(std::abs(dx), std::abs(dy));
    VyLib::IntPos prev = a;
    if (!free(a.x, a.y))
        return false;
    for (int k = 1; k <= n; ++k) {
        VyLib::IntPos c;
        if (std::abs(dx) >= std::abs(dy)) {
            const int x = a.x + (dx > 0 ? k : -k);
            c = VyLib::IntPos(x, a.y + (x - a.x) * dy / dx);
        } else {
            const int y = a.y + (dy > 0 ? k : -k);
            c = VyLib::IntPos(a.x + (y - a.y) * dx / dy, y);
        }
        if (!free(c.x, c.y))
            return false;
        if (c.x != prev.x && c.y != prev.y && (!free(c.x, prev.y) || !free(prev.x, c.y)))
            return false;
        prev = c;
    }
    return true;
}

class TestRole : public CWalkRole {
public:
    explicit TestRole(VyLib::IntPos position = VyLib::IntPos(), int walkSize = 0, int kind = kRoleKind)
        : m_position(position), m_walkSize(walkSize, walkSize), m_kind(kind)
    {
    }

    int SceneObjKind() const override { return m_kind; }
    VyLib::IntPos GetPosition() const override { return m_position; }
    VyLib::IntPos GetWalkSize() const override { return m_walkSize; }
    // Everything in `neighbours` counts as within reach.
    bool TestStandSpace(const VyLib::IntPos&, int distance) override
    {
        lastDistance = distance;
        m_overlap = neighbours;
        return !m_overlap.empty();
    }
    const std::vector<const CWalkRole*>& GetOverlapList() const override { return m_overlap; }

    void SetPosition(VyLib::IntPos p) { m_position = p; }

    std::vector<const CWalkRole*> neighbours;
    int lastDistance = -1;

private:
    VyLib::IntPos m_position;
    VyLib::IntPos m_walkSize;
    int m_kind;
    std::vector<const CWalkRole*> m_overlap;
};

} // namespace MapTest
