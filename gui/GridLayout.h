// Equal cells in rows and columns: where cell n lies and which cell holds a
// point. A plain value; indexes are not checked (callers keep them in range).
#pragma once
#include <cstdint>

#include "engine/math/IntGeometry.h"

class CGridLayout {
public:
    // Columns before rows, as the callers pass them.
    void Init(int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight,
              bool rowMajor);
    // Cells of rect / columns by rect / rows; the remainder stays unused.
    void InitFromRect(const VyLib::IntRect& rect, int32_t columns, int32_t rows, bool rowMajor);

    // -1 outside the covered rectangle (right and bottom edges excluded).
    int32_t HitTest(int32_t x, int32_t y) const;
    VyLib::IntPos GetCellPos(int32_t index) const;
    VyLib::IntPos GetCellPosAt(int32_t row, int32_t column) const;

    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    int32_t GetCellWidth() const { return m_cellWidth; }
    int32_t GetCellHeight() const { return m_cellHeight; }

private:
    int32_t m_originX = 0;
    int32_t m_originY = 0;
    int32_t m_rows = 0;
    int32_t m_columns = 0;
    int32_t m_cellWidth = 0;
    int32_t m_cellHeight = 0;
    bool m_rowMajor = true;
};
