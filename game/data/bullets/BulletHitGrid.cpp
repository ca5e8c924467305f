/*
 * Sorts a layer's objects into square cells and finds those near a given box. Build gathers one
 * box per candidate, fits the grid around them all and packs the cell lists into one array,
 * m_cellItems, with m_cellStart marking where each cell begins. Query walks the cells under its
 * box and uses stamps to report a candidate once. Its answer is coarse, so the caller still has to
 * test the rectangles. The list nodes must stay alive until the next Build or Clear, because the
 * entries point into them.
 */
#include "game/data/bullets/BulletHitGrid.h"

#include <algorithm>

#include "game/roles/SceneObj.h"

namespace {

constexpr int64_t kCellSize = 128;
constexpr int64_t kMostCellsAcross = 256;

} // namespace

void CBulletHitGrid::Clear()
{
    // The cell arrays keep their old contents; Query does not reach them while m_entries is empty.
    m_entries.clear();
    m_boxes.clear();
    m_columns = m_rows = 0;
}

void CBulletHitGrid::Build(const std::list<CSceneObj*>& layer)
{
    Clear();
    // Bound by reference on purpose: the address stored below must be that of the list's own
    // element, not of a loop copy.
    for (CSceneObj* const& entry : layer) {
        const CSceneObj* object = entry;
        if (!object || object->GetKind() == kSceneObjBullet) continue;
        // Starts as the bare position, so an object without a rectangle is still found; a
        // rectangle then widens it, whichever way round its edges are.
        Box box{object->GetX(), object->GetY(), object->GetX(), object->GetY()};
        if (const VyLib::IntRect* r = object->GetRect()) {
            box.left = std::min<int64_t>(box.left, std::min(r->left, r->right));
            box.right = std::max<int64_t>(box.right, std::max(r->left, r->right));
            box.top = std::min<int64_t>(box.top, std::min(r->top, r->bottom));
            box.bottom = std::max<int64_t>(box.bottom, std::max(r->top, r->bottom));
        }
        m_entries.push_back(&entry);
        m_boxes.push_back(box);
    }
    if (m_entries.empty()) return;

    Box bounds = m_boxes.front();
    for (const Box& b : m_boxes) {
        bounds.left = std::min(bounds.left, b.left);
        bounds.top = std::min(bounds.top, b.top);
        bounds.right = std::max(bounds.right, b.right);
        bounds.bottom = std::max(bounds.bottom, b.bottom);
    }
    const int64_t span = std::max(bounds.right - bounds.left, bounds.bottom - bounds.top) + 1;
    // Rounded up so that no side needs more than 256 cells: a span of 100000 gives cells of 391,
    // while a small layer keeps 128.
    m_cellSize = std::max(kCellSize, (span + kMostCellsAcross - 1) / kMostCellsAcross);
    m_originX = bounds.left;
    m_originY = bounds.top;
    m_columns = (bounds.right - bounds.left) / m_cellSize + 1;
    m_rows = (bounds.bottom - bounds.top) / m_cellSize + 1;

    // Counted, summed, then filled: one array for all cells.
    m_cellStart.assign(static_cast<size_t>(m_columns * m_rows + 1), 0);
    // Each count goes one slot past its cell, so the running sum yields the starts: counts 2, 0, 3
    // become 0, 2, 2, 5, and the last value is the total.
    for (const Box& b : m_boxes)
        for (int64_t r = (b.top - m_originY) / m_cellSize; r <= (b.bottom - m_originY) / m_cellSize; ++r)
            for (int64_t c = (b.left - m_originX) / m_cellSize; c <= (b.right - m_originX) / m_cellSize; ++c)
                ++m_cellStart[static_cast<size_t>(r * m_columns + c + 1)];
    for (size_t i = 1; i < m_cellStart.size(); ++i) m_cellStart[i] += m_cellStart[i - 1];
    m_cellItems.resize(m_cellStart.back());
    std::vector<uint32_t>& fill = m_stamps;   // the stamps are free until the first query
    // A write position for each cell, copied because filling moves it on while m_cellStart must
    // stay put.
    fill.assign(m_cellStart.begin(), m_cellStart.end() - 1);
    for (uint32_t i = 0; i < m_boxes.size(); ++i) {
        const Box& b = m_boxes[i];
        for (int64_t r = (b.top - m_originY) / m_cellSize; r <= (b.bottom - m_originY) / m_cellSize; ++r)
            for (int64_t c = (b.left - m_originX) / m_cellSize; c <= (b.right - m_originX) / m_cellSize; ++c)
                m_cellItems[fill[static_cast<size_t>(r * m_columns + c)]++] = i;
    }
    // Stamp 0 means not seen yet; the first query uses 1.
    m_stamps.assign(m_entries.size(), 0);
    m_stamp = 0;
}

void CBulletHitGrid::Query(const VyLib::IntRect& box, std::vector<uint32_t>& out)
{
    out.clear();
    if (m_entries.empty()) return;
    const int64_t left = std::min<int64_t>(box.left, box.right) - m_originX;
    const int64_t right = std::max<int64_t>(box.left, box.right) - m_originX;
    const int64_t top = std::min<int64_t>(box.top, box.bottom) - m_originY;
    const int64_t bottom = std::max<int64_t>(box.top, box.bottom) - m_originY;
    // Must come before the divisions, which truncate toward zero: -5 / 128 is 0 and would put a
    // box outside the grid into its first cell.
    if (right < 0 || bottom < 0) return;
    const int64_t c0 = std::max<int64_t>(0, left / m_cellSize);
    const int64_t c1 = std::min<int64_t>(m_columns - 1, right / m_cellSize);
    const int64_t r0 = std::max<int64_t>(0, top / m_cellSize);
    const int64_t r1 = std::min<int64_t>(m_rows - 1, bottom / m_cellSize);
    // A box beyond the far edge ends here: with 4 columns, left 600 gives c0 = 4 but c1 = 3.
    if (c0 > c1 || r0 > r1) return;
    // When the counter wraps, old stamps could match again, so they are wiped and counting
    // restarts at 1.
    if (++m_stamp == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_stamp = 1;
    }
    for (int64_t r = r0; r <= r1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            const size_t cell = static_cast<size_t>(r * m_columns + c);
            for (uint32_t k = m_cellStart[cell]; k < m_cellStart[cell + 1]; ++k) {
                const uint32_t item = m_cellItems[k];
                // An object that spans several cells has already been reported from an earlier
                // one.
                if (m_stamps[item] == m_stamp) continue;
                m_stamps[item] = m_stamp;
                out.push_back(item);
            }
        }
    // Cells are visited row by row, which mixes the indices; sorting brings back the layer's
    // order.
    std::sort(out.begin(), out.end());
}
