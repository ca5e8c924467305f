#include "game/map/editor/EditShape.h"

#include <cstdlib>

namespace {

// Rounds toward minus infinity, so that the middle of a square is the same
// cell of it wherever the square lies (cells left of or above the map
// included).
int32_t HalfDown(int32_t sum) { return sum >= 0 ? sum / 2 : -((-sum + 1) / 2); }

int64_t Square(int64_t v) { return v * v; }

} // namespace

void CSquareShape::SetCentre(const VyLib::IntPos& cell)
{
    const int32_t cx = HalfDown(m_rect.left + m_rect.right);
    const int32_t cy = HalfDown(m_rect.top + m_rect.bottom);
    m_rect = m_rect.Offset(cell.x - cx, cell.y - cy);
}

bool CPieShape::Contains(const VyLib::IntPos& cell) const
{
    return Square(cell.x - m_centre.x) + Square(cell.y - m_centre.y) <= Square(m_radius);
}

VyLib::IntRect CPieShape::GetBounds() const
{
    return VyLib::IntRect(m_centre.x - m_radius, m_centre.y - m_radius, m_centre.x + m_radius, m_centre.y + m_radius);
}

bool CDiamondShape::Contains(const VyLib::IntPos& cell) const
{
    return std::llabs(int64_t{cell.x} - m_centre.x) + std::llabs(int64_t{cell.y} - m_centre.y) <= m_radius;
}

VyLib::IntRect CDiamondShape::GetBounds() const
{
    return VyLib::IntRect(m_centre.x - m_radius, m_centre.y - m_radius, m_centre.x + m_radius, m_centre.y + m_radius);
}
