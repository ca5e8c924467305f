// Walk grids drawn as ASCII art and small roles for the navigation tests.
//
// Art: one string per row; '.' is walkable, '#' blocked, any digit d stores
// the byte d. Cells are 10x10 pixels unless asked otherwise.
#pragma once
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
