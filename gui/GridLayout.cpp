/*
 * Converts between pixel positions and cell indexes for a grid of equal cells. The origin, counts
 * and cell size set by Init or InitFromRect serve both directions: HitTest turns a point into an
 * index, GetCellPos turns an index back into the cell's top-left corner. Both must number the
 * cells by the same m_rowMajor rule.
 */
#include "gui/GridLayout.h"

void CGridLayout::Init(int32_t x, int32_t y, int32_t columns, int32_t rows, int32_t cellWidth, int32_t cellHeight,
                       bool rowMajor)
{
    m_originX = x;
    m_originY = y;
    m_rows = rows;
    m_columns = columns;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_rowMajor = rowMajor;
}

void CGridLayout::InitFromRect(const VyLib::IntRect& rect, int32_t columns, int32_t rows, bool rowMajor)
{
    // A zero count would divide by zero: such a grid covers nothing.
    Init(rect.left, rect.top, columns, rows, columns > 0 ? rect.Width() / columns : 0,
         rows > 0 ? rect.Height() / rows : 0, rowMajor);
}

int32_t CGridLayout::HitTest(int32_t x, int32_t y) const
{
    const int32_t right = m_originX + m_columns * m_cellWidth;
    const int32_t bottom = m_originY + m_rows * m_cellHeight;
    // Also guards the divisions below: a zero count or cell size makes the covered area empty, so
    // the point is rejected first.
    if (x < m_originX || x >= right || y < m_originY || y >= bottom) return -1;
    const int32_t column = (x - m_originX) / m_cellWidth;
    const int32_t row = (y - m_originY) / m_cellHeight;
    // With 4 columns and 3 rows, row 2 of column 1 is 2 * 4 + 1 = 9 by rows, or 1 * 3 + 2 = 5 by
    // columns.
    return m_rowMajor ? row * m_columns + column : column * m_rows + row;
}

VyLib::IntPos CGridLayout::GetCellPos(int32_t index) const
{
    // Stay 0 when there is no count to divide by, which gives the grid's origin.
    int32_t row = 0, column = 0;
    if (m_rowMajor) {
        if (m_columns > 0) {
            row = index / m_columns;
            column = index % m_columns;
        }
    } else if (m_rows > 0) {
        row = index % m_rows;
        column = index / m_rows;
    }
    return GetCellPosAt(row, column);
}

VyLib::IntPos CGridLayout::GetCellPosAt(int32_t row, int32_t column) const
{
    return VyLib::IntPos(m_originX + column * m_cellWidth, m_originY + row * m_cellHeight);
}
