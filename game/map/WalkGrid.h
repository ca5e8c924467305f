// CWalkGrid: which cells of a map picture a role may stand on.
//
// Owns one byte per cell, row by row; a cell is walkable only when its byte
// is exactly 1. Cell (x, y) covers the pixels x*cellWidth <= px <
// (x+1)*cellWidth and likewise in y. A grid with a width or height of 0 or
// less holds no cells and answers "blocked" everywhere.
//
// The ".wgm" file: width, height, cell width, cell height (int32,
// little-endian), then width*height cell bytes, row 0 first. Bytes after the
// cells are ignored. Load reads through the pack file system (archive or
// disk) and never past the file's end; a refused file leaves the grid as it
// was and writes one log line naming the file and the fault; so does a file
// whose grid is past the size limits below. Save writes to the disk only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

class CWalkGrid {
public:
    // Cells of picture/10 by picture/10 pixels, 10x10 pixels each, loaded
    // from the file; all blocked when the file is missing or refused.
    CWalkGrid(const std::string& path, int32_t pictureWidth, int32_t pictureHeight);
    // Every cell walkable; a cell size of 0 becomes 10.
    CWalkGrid(int32_t pictureWidth, int32_t pictureHeight, int32_t cellWidth, int32_t cellHeight);
    CWalkGrid(const CWalkGrid& other);
    CWalkGrid& operator=(const CWalkGrid& other);
    ~CWalkGrid();

    bool IsWalkable(int32_t x, int32_t y) const
    {
        return x >= 0 && x < m_width && y >= 0 && y < m_height && m_cells[static_cast<size_t>(y) * m_width + x] == 1;
    }
    // Truncates toward zero, as the game's data were made for: pixel -5 is in cell 0.
    int32_t PixelXToCell(int32_t px) const { return px / m_cellSize.x; }
    int32_t PixelYToCell(int32_t py) const { return py / m_cellSize.y; }
    // The cell's pixels (right and bottom excluded); all -1 outside the grid.
    VyLib::IntRect CellRect(int32_t x, int32_t y) const;

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    const VyLib::IntPos& GetCellSize() const { return m_cellSize; }

    // The raw byte of a cell (the editor and the writer see values other
    // than 0 and 1 unchanged); 0 outside the grid.
    uint8_t GetCell(int32_t x, int32_t y) const;
    void SetCell(int32_t x, int32_t y, uint8_t value);

    bool Load(const std::string& path);
    // Parses a whole ".wgm" image; `source` names it in the log line.
    bool LoadFromBytes(const uint8_t* bytes, size_t size, const std::string& source);
    // Clamps (in pixels) above one cell keep only the top-left cells that
    // fit; 0, 0 writes the whole grid.
    bool Save(const std::string& path, int32_t clampWidth, int32_t clampHeight) const;
    // The bytes Save would write.
    bool Serialize(int32_t clampWidth, int32_t clampHeight, std::string& out) const;
    // Releases the cells, then makes width*height blocked cells; a size past
    // the limits below holds no cells (everything blocked) and is logged.
    void Allocate();

    static constexpr int32_t kHeaderSize = 16;
    static constexpr int32_t kDefaultCellSize = 10;
    // Largest grid a file may describe: a side of up to kMaxSide cells, at
    // most kMaxCells cells in all, cells of at most kMaxCellSize pixels (so
    // that every pixel of the grid stays well inside a 32-bit int).
    static constexpr int32_t kMaxSide = 32768;
    static constexpr int64_t kMaxCells = int64_t{1} << 24;
    static constexpr int32_t kMaxCellSize = 32768;
    // Whether a grid of this many cells of this size stays within the limits above.
    static bool SizeWithinLimits(int64_t width, int64_t height, int64_t cellWidth, int64_t cellHeight);

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
    VyLib::IntPos m_cellSize{kDefaultCellSize, kDefaultCellSize};
    // Row y starts at y*width; one block keeps the hot per-cell test to a
    // single index. Empty while the grid holds no cells.
    std::vector<uint8_t> m_cells;
};
