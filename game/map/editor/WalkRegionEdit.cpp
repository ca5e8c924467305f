/*
 * Builds edits from pointer events without writing to the grid: the base class answers press,
 * release and drag with null, and each tool overrides the events it needs. The brush lists the
 * cells its shape contains; the fill searches outwards from the pressed cell and lists what it
 * reaches. Both write only 0 or 1, as SetValue ignores other values.
 */
#include "game/map/editor/WalkRegionEdit.h"

#include <deque>
#include <vector>

#include "game/map/WalkGrid.h"

// A pure virtual destructor still needs a body, since the derived destructors call it.
CWalkRegionEdit::~CWalkRegionEdit() = default;

std::unique_ptr<WalkEditOp> CWalkRegionEdit::OnPress(int32_t, int32_t, CWalkGrid*) { return nullptr; }

std::unique_ptr<WalkEditOp> CWalkRegionEdit::OnRelease(int32_t, int32_t, CWalkGrid*) { return nullptr; }

std::unique_ptr<WalkEditOp> CWalkRegionEdit::OnDrag(int32_t, int32_t, bool, CWalkGrid*) { return nullptr; }

bool CWalkRegionEdit::IsEnabled(int32_t, int32_t, const CWalkGrid*) const { return true; }

// ---- Brush ----------------------------------------------------------------------

CBrushEdit::CBrushEdit(std::unique_ptr<CEditShape> shape, int32_t value) : m_shape(std::move(shape))
{
    SetValue(value);
}

void CBrushEdit::SetValue(int32_t value)
{
    if (value == 0 || value == 1) m_value = value;
}

std::unique_ptr<WalkEditOp> CBrushEdit::OnPress(int32_t x, int32_t y, CWalkGrid*)
{
    if (!m_shape) return nullptr;
    m_shape->SetCentre(VyLib::IntPos(x, y));
    const VyLib::IntRect b = m_shape->GetBounds();
    if (b.Width() < 0 || b.Height() < 0) return nullptr;
    std::unique_ptr<WalkEditOp> edit = NewEditOp();
    // Both ends are included, so bounds from 3 to 3 still visit one column.
    for (int32_t cx = b.left; cx <= b.right; ++cx)
        for (int32_t cy = b.top; cy <= b.bottom; ++cy)
            if (m_shape->Contains(VyLib::IntPos(cx, cy))) AddChange(*edit, cx, cy, m_value);
    return edit;
}

std::unique_ptr<WalkEditOp> CBrushEdit::OnDrag(int32_t x, int32_t y, bool pressed, CWalkGrid* grid)
{
    return pressed ? OnPress(x, y, grid) : nullptr;
}

// ---- Flood fill -------------------------------------------------------------------

CFloodEdit::CFloodEdit(int32_t value) { SetValue(value); }

void CFloodEdit::SetValue(int32_t value)
{
    if (value == 0 || value == 1) m_value = value;
}

void CFloodEdit::SetConnectivity(int32_t n)
{
    if (n >= 4 && n <= 8) m_connectivity = n;
}

std::unique_ptr<WalkEditOp> CFloodEdit::OnPress(int32_t x, int32_t y, CWalkGrid* grid)
{
    if (!grid) return nullptr;
    m_grid = grid;
    const int32_t target = WalkEditOp::GetCell(*grid, x, y);
    // Cells that already hold the value need no fill; -1 is a press outside the grid.
    if (target == -1 || target == m_value) return nullptr;

    static const VyLib::IntPos kOffsets[8] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    const int32_t width = grid->GetWidth(), height = grid->GetHeight();
    // A cell outside the grid never holds the target, so only the grid's
    // own cells need a mark.
    std::vector<bool> seen(static_cast<size_t>(width) * static_cast<size_t>(height), false);
    // Row by row: with a width of 10, cell (3, 2) has index 23.
    auto index = [width](int32_t cx, int32_t cy) { return static_cast<size_t>(cy) * width + cx; };
    std::deque<VyLib::IntPos> queue{VyLib::IntPos(x, y)};
    seen[index(x, y)] = true;
    std::unique_ptr<WalkEditOp> edit = NewEditOp();
    while (!queue.empty()) {
        const VyLib::IntPos p = queue.front();
        queue.pop_front();
        // The grid stays unchanged during the search, so comparing with target remains valid.
        AddChange(*edit, p.x, p.y, m_value);
        for (int32_t i = 0; i < m_connectivity; ++i) {
            const VyLib::IntPos q = p.Offset(kOffsets[i].x, kOffsets[i].y);
            if (q.x < 0 || q.x >= width || q.y < 0 || q.y >= height || seen[index(q.x, q.y)]) continue;
            // Marked when first met, not when taken from the queue, so no cell is queued twice.
            // Cells with another byte are marked too and read only once.
            seen[index(q.x, q.y)] = true;
            if (grid->GetCell(q.x, q.y) == target) queue.push_back(q);
        }
    }
    return edit;
}
