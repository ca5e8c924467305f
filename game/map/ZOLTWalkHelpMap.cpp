#include "game/map/ZOLTWalkHelpMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "game/map/ZOLTMap.h"

namespace {

const VyLib::IntRect kEmptyRect(-1, -1, -1, -1);   // not wholly walkable
const VyLib::IntRect kZeroRect(0, 0, 0, 0);        // wholly outside the usable area
const VyLib::IntPos kNoCell(-1, -1);

const int kNeighbourDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kNeighbourDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};

} // namespace

int OctileDistance(const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    return 10 * std::max(dx, dy) + 4 * std::min(dx, dy);
}

int RegionDistance(const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    const int dx = std::abs(a.x - b.x);
    const int dy = std::abs(a.y - b.y);
    return 40 * std::max(dx, dy) + 16 * std::min(dx, dy);
}

VyLib::IntPos NeighbourCell(const VyLib::IntPos& cell, int j)
{
    return VyLib::IntPos(cell.x + kNeighbourDx[j & 7], cell.y + kNeighbourDy[j & 7]);
}

int StepCost(int j)
{
    return (j & 1) ? 14 : 10;
}

CZOLTWalkHelpMap::CZOLTWalkHelpMap(CZOLTMap* map) : m_map(map)
{
    m_width = std::max(0, map->GetGridWidth());
    m_height = std::max(0, map->GetGridHeight());
    m_cells.assign(static_cast<size_t>(m_width) * static_cast<size_t>(m_height), WalkCell());
    ComputeClearance();
    BuildRegions();
    m_clearance.resize(m_cells.size());
    for (size_t i = 0; i < m_cells.size(); ++i)
        m_clearance[i] = m_cells[i].clearance;
    m_graph.centre.reserve(m_regions.size());
    m_graph.first.reserve(m_regions.size() + 1);
    m_graph.first.push_back(0);
    for (const WalkRegion& region : m_regions) {
        m_graph.centre.push_back(GetRegionCentre(region.id));
        for (const RegionPortal& portal : region.portals) {
            m_graph.neighbour.push_back(portal.neighbour);
            m_graph.cost.push_back(portal.cost);
        }
        m_graph.first.push_back(static_cast<int>(m_graph.neighbour.size()));
    }
    m_regionSearch = std::make_unique<CAStarSearch<int, RegionKeyFn>>(0, GetRegionCount(), RegionKeyFn{});
    m_cellSearch = std::make_unique<CAStarSearch<VyLib::IntPos, CellKeyFn>>(0, m_width * m_height, CellKeyFn{m_width});
}

CZOLTWalkHelpMap::~CZOLTWalkHelpMap() = default;

// ---- build -------------------------------------------------------------

void CZOLTWalkHelpMap::ComputeClearance()
{
    // A walkable cell's clearance is the smallest of 4, its edge term and its
    // Chebyshev distance to the nearest blocked cell; a blocked cell has 0.
    // (Spreading 7 x 7 squares from every blocked cell that touches free
    // room gives exactly this: a blocked cell that touches none lies behind
    // another blocked cell or the outer ring, which is nearer.) The distance
    // is taken in two passes: along each row, then across the rows.
    auto edgeTerm = [](int32_t v, int32_t size) -> int32_t {
        if (v < 4)
            return v;
        if (v >= size - 4)
            return size - 1 - v;
        return 4;
    };
    const size_t width = static_cast<size_t>(m_width);
    // Distance along the row to the nearest blocked cell, capped at 4.
    std::vector<uint8_t> along(m_cells.size());
    for (int32_t y = 0; y < m_height; ++y) {
        uint8_t* row = along.data() + static_cast<size_t>(y) * width;
        int32_t run = kMaxClearance;
        for (int32_t x = 0; x < m_width; ++x) {
            run = m_map->IsWalkableCell(x, y) ? std::min<int32_t>(run + 1, kMaxClearance) : 0;
            row[x] = static_cast<uint8_t>(run);
        }
        run = kMaxClearance;
        for (int32_t x = m_width - 1; x >= 0; --x) {
            run = row[x] == 0 ? 0 : std::min<int32_t>(run + 1, kMaxClearance);
            row[x] = static_cast<uint8_t>(std::min<int32_t>(row[x], run));
        }
    }
    for (int32_t y = 0; y < m_height; ++y) {
        const int32_t ey = edgeTerm(y, m_height);
        const int32_t y0 = std::max(0, y - (kMaxClearance - 1));
        const int32_t y1 = std::min(m_height - 1, y + (kMaxClearance - 1));
        for (int32_t x = 0; x < m_width; ++x) {
            WalkCell& cell = Cell(x, y);
            const uint8_t* column = along.data() + static_cast<size_t>(x);
            int32_t c = std::min<int32_t>(std::min(edgeTerm(x, m_width), ey), column[static_cast<size_t>(y) * width]);
            // Rows k away can only give k or more.
            for (int32_t k = 1; k < c; ++k) {
                if (y - k >= y0)
                    c = std::min(c, std::max<int32_t>(k, column[static_cast<size_t>(y - k) * width]));
                if (y + k <= y1)
                    c = std::min(c, std::max<int32_t>(k, column[static_cast<size_t>(y + k) * width]));
            }
            cell.clearance = cell.baseClearance = static_cast<uint8_t>(c);
        }
    }
}

void CZOLTWalkHelpMap::AddRegion(const VyLib::IntRect& rect)
{
    WalkRegion region;
    region.rect = rect;
    region.id = GetRegionCount();
    m_regions.push_back(std::move(region));
}

void CZOLTWalkHelpMap::BuildRegions()
{
    m_regions.reserve(100);
    // Without a usable area (a grid under 3 cells either way) every square
    // of the quadtree merges to ZERO.
    if (m_width >= 3 && m_height >= 3) {
        int32_t side = 1;
        while (side < std::max(m_width, m_height))
            side *= 2;
        const VyLib::IntRect r = MergeRegionRect(0, 0, side);
        // A grid without usable area merges to ZERO, which is no region.
        if (r != kEmptyRect && r != kZeroRect)
            AddRegion(r);
    }
    for (const WalkRegion& region : m_regions)
        for (int32_t y = region.rect.top; y <= region.rect.bottom; ++y)
            for (int32_t x = region.rect.left; x <= region.rect.right; ++x)
                Cell(x, y).region = region.id;
    for (WalkCell& cell : m_cells)
        if (cell.region == -1)
            cell.clearance = cell.baseClearance = 0;
    for (WalkRegion& region : m_regions)
        BuildPortals(region);
}

VyLib::IntRect CZOLTWalkHelpMap::MergeRegionRect(int32_t nodeX, int32_t nodeY, int32_t size)
{
    // A square that starts on or past the last column or row lies wholly
    // outside the usable area, and so does every square inside it.
    if (nodeX >= m_width - 1 || nodeY >= m_height - 1)
        return kZeroRect;
    if (size <= 2) {
        VyLib::IntRect r(nodeX, nodeY, nodeX + size - 1, nodeY + size - 1);
        if (r.left >= m_width - 1 || r.top >= m_height - 1 || r.right <= 0 || r.bottom <= 0)
            return kZeroRect;
        r.left = std::max(r.left, 1);
        r.top = std::max(r.top, 1);
        r.right = std::min(r.right, m_width - 2);
        r.bottom = std::min(r.bottom, m_height - 2);
        // Only grids under 3 cells clip a leaf to nothing; such a leaf has no usable cell.
        if (r.left > r.right || r.top > r.bottom)
            return kZeroRect;
        for (int32_t y = r.top; y <= r.bottom; ++y)
            for (int32_t x = r.left; x <= r.right; ++x)
                if (Cell(x, y).clearance == 0)
                    return kEmptyRect;
        return r;
    }

    VyLib::IntRect results[4];
    bool anyEmpty = false;
    bool allZero = true;
    const int32_t half = size / 2;
    for (int i = 0; i < 4; ++i) {
        results[i] = MergeRegionRect(nodeX + ((i & 1) ? half : 0), nodeY + ((i & 2) ? half : 0), half);
        if (results[i] == kEmptyRect)
            anyEmpty = true;
        if (results[i] != kZeroRect)
            allZero = false;
    }
    if (!anyEmpty) {
        if (allZero)
            return kZeroRect;
        bool first = true;
        VyLib::IntRect bounds;
        for (const VyLib::IntRect& r : results) {
            if (r == kZeroRect)
                continue;
            if (first) {
                bounds = r;
                first = false;
            } else {
                bounds.left = std::min(bounds.left, r.left);
                bounds.top = std::min(bounds.top, r.top);
                bounds.right = std::max(bounds.right, r.right);
                bounds.bottom = std::max(bounds.bottom, r.bottom);
            }
        }
        return bounds;
    }
    for (const VyLib::IntRect& r : results)
        if (r != kEmptyRect && r != kZeroRect && r.right - r.left > 0)
            AddRegion(r);
    return kEmptyRect;
}

void CZOLTWalkHelpMap::ScanForPortals(const VyLib::IntPos& from, const VyLib::IntPos& step, int length,
                                      std::vector<VyLib::IntPos>& out) const
{
    int runStart = -1;
    int runRegion = -1;
    auto emit = [&](int last) {
        const int middle = (runStart + last) / 2;
        out.emplace_back(from.x + step.x * middle, from.y + step.y * middle);
    };
    for (int i = 0; i < length; ++i) {
        const int region = Cell(from.x + step.x * i, from.y + step.y * i).region;
        if (region != runRegion) {
            if (runRegion != -1)
                emit(i - 1);
            runStart = i;
            runRegion = region;
        }
    }
    if (runRegion != -1)
        emit(length - 1);
}

void CZOLTWalkHelpMap::BuildPortals(WalkRegion& region)
{
    const VyLib::IntRect& r = region.rect;
    std::vector<VyLib::IntPos> cells;
    cells.reserve(10);
    const int across = r.right - r.left + 1;
    const int down = r.bottom - r.top + 1;
    if (r.bottom + 1 < m_height)
        ScanForPortals(VyLib::IntPos(r.left, r.bottom + 1), VyLib::IntPos(1, 0), across, cells);
    if (r.right + 1 < m_width)
        ScanForPortals(VyLib::IntPos(r.right + 1, r.top), VyLib::IntPos(0, 1), down, cells);
    if (r.top > 1)
        ScanForPortals(VyLib::IntPos(r.left, r.top - 1), VyLib::IntPos(1, 0), across, cells);
    if (r.left > 1)
        ScanForPortals(VyLib::IntPos(r.left - 1, r.top), VyLib::IntPos(0, 1), down, cells);

    const VyLib::IntPos centre = GetRegionCentre(region.id);
    region.portals.resize(cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        RegionPortal& portal = region.portals[i];
        portal.cell = cells[i];
        portal.neighbour = Cell(cells[i].x, cells[i].y).region;
        portal.cost = OctileDistance(centre, cells[i]);
    }
}

// ---- cells and roles ----------------------------------------------------

VyLib::IntPos CZOLTWalkHelpMap::PixelToCell(const VyLib::IntPos& p) const
{
    return VyLib::IntPos(m_map->PixelXToCell(p.x), m_map->PixelYToCell(p.y));
}

VyLib::IntPos CZOLTWalkHelpMap::CellCentre(const VyLib::IntPos& c) const
{
    const VyLib::IntRect r = m_map->GetCellRect(c.x, c.y);
    // The sum of two pixel coordinates can pass the largest int.
    return VyLib::IntPos(static_cast<int32_t>((int64_t{r.left} + r.right) / 2),
                         static_cast<int32_t>((int64_t{r.top} + r.bottom) / 2));
}

void CZOLTWalkHelpMap::SetCellsBlocked(const VyLib::IntRect& cells, bool block)
{
    const int32_t left = std::max(0, cells.left);
    const int32_t top = std::max(0, cells.top);
    const int32_t right = std::min(m_width - 1, cells.right);
    const int32_t bottom = std::min(m_height - 1, cells.bottom);
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = left; x <= right; ++x) {
            WalkCell& cell = Cell(x, y);
            cell.clearance = block ? 0 : cell.baseClearance;
            m_clearance[static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x)] = cell.clearance;
        }
}

VyLib::IntPos CZOLTWalkHelpMap::GetRegionCentre(int id) const
{
    const VyLib::IntRect& r = m_regions[static_cast<size_t>(id)].rect;
    return VyLib::IntPos((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

uint8_t CZOLTWalkHelpMap::GetRequiredClearance(const CWalkRole& role) const
{
    const VyLib::IntPos w = role.GetWalkSize();
    const uint8_t sx = w.x >= 0 ? 1 : 0;
    const uint8_t sy = w.y >= 0 ? 1 : 0;
    return std::max(sx, sy);
}

bool CZOLTWalkHelpMap::CanStandAt(const CWalkRole& role, const VyLib::IntPos& p) const
{
    const VyLib::IntPos c = PixelToCell(p);
    return IsInside(c) && IsPassable(c, GetRequiredClearance(role));
}

VyLib::IntPos CZOLTWalkHelpMap::StraightLineEnd(const VyLib::IntPos& s, const VyLib::IntPos& e, uint8_t need) const
{
    if (!IsPassable(s, need))
        return kNoCell;
    // Every cell the walk tests lies in the box spanned by s and e, so with
    // both inside the grid no test needs a bounds check.
    if (IsInside(e))
        return WalkLine<false>(s, e, need);
    return WalkLine<true>(s, e, need);
}

template <bool kChecked>
VyLib::IntPos CZOLTWalkHelpMap::WalkLine(const VyLib::IntPos& s, const VyLib::IntPos& e, uint8_t need) const
{
    const uint8_t* clearance = m_clearance.data();
    const size_t width = static_cast<size_t>(m_width);
    auto passable = [&](int32_t x, int32_t y) {
        if (kChecked && (x < 0 || x >= m_width || y < 0 || y >= m_height))
            return false;
        return clearance[static_cast<size_t>(y) * width + static_cast<size_t>(x)] >= need;
    };
    const int32_t dx = e.x - s.x;
    const int32_t dy = e.y - s.y;
    const int32_t stepX = e.x >= s.x ? 1 : -1;
    const int32_t stepY = e.y >= s.y ? 1 : -1;
    const int32_t adx = std::abs(dx);
    const int32_t ady = std::abs(dy);

    if (dx == 0) {
        if (dy == 0)
            return e;
        int32_t y = s.y;
        while (y != e.y && passable(s.x, y + stepY))
            y += stepY;
        return VyLib::IntPos(s.x, y);
    }
    if (dy == 0) {
        int32_t x = s.x;
        while (x != e.x && passable(x + stepX, s.y))
            x += stepX;
        return VyLib::IntPos(x, s.y);
    }
    if (adx == ady) {
        int32_t m = s.x, o = s.y;
        int32_t u = s.x + stepX, v = s.y + stepY;
        while (u != e.x) {
            if (!passable(u, v) || !passable(u, o) || !passable(m, v))
                return VyLib::IntPos(m, o);
            m = u;
            o = v;
            u += stepX;
            v += stepY;
        }
        // The last step, like every other, needs both side cells: a role
        // never squeezes between two blocked cells touching at a corner.
        return passable(e.x, e.y) && passable(e.x, o) && passable(m, e.y) ? e : VyLib::IntPos(m, o);
    }
    // The minor coordinate after k steps is s + (k * major step) * d / D,
    // truncated toward zero: with both factors' signs taken out that is
    // floor(k * |d| / |D|) in the minor step's direction, kept here as a
    // quotient and remainder instead of a division per step.
    if (adx > ady) {
        int32_t prevY = s.y;
        int32_t x = s.x + stepX;
        int32_t quotient = 0;
        int32_t remainder = ady;
        int32_t y = s.y;
        for (;;) {
            if (!passable(x, y))
                break;
            if (prevY != e.y) {
                if (!passable(x, prevY) || !passable(x - stepX, prevY + stepY))
                    break;
                prevY = y;
            }
            if (x == e.x) {
                x += stepX;
                break;
            }
            x += stepX;
            remainder += ady;
            if (remainder >= adx) {
                remainder -= adx;
                ++quotient;
            }
            y = s.y + stepY * quotient;
        }
        x -= stepX;
        return VyLib::IntPos(x, s.y + (x - s.x) * dy / dx);
    }
    int32_t prevX = s.x;
    int32_t y = s.y + stepY;
    int32_t quotient = 0;
    int32_t remainder = adx;
    int32_t x = s.x;
    for (;;) {
        if (!passable(x, y))
            break;
        if (prevX != e.x) {
            if (!passable(prevX, y) || !passable(prevX + stepX, y - stepY))
                break;
            prevX = x;
        }
        if (y == e.y) {
            y += stepY;
            break;
        }
        y += stepY;
        remainder += adx;
        if (remainder >= ady) {
            remainder -= ady;
            ++quotient;
        }
        x = s.x + stepX * quotient;
    }
    y -= stepY;
    return VyLib::IntPos(s.x + (y - s.y) * dx / dy, y);
}

bool CZOLTWalkHelpMap::CanWalkStraight(const CWalkRole& role, const VyLib::IntPos& p) const
{
    const VyLib::IntPos s = PixelToCell(role.GetPosition());
    const VyLib::IntPos e = PixelToCell(p);
    if (!IsInside(s) || !IsInside(e))
        return false;
    return CanReachStraight(s, e, GetRequiredClearance(role));
}

VyLib::IntPos CZOLTWalkHelpMap::ReachablePointToward(const CWalkRole& role, const VyLib::IntPos& p) const
{
    const VyLib::IntPos s = PixelToCell(role.GetPosition());
    if (!IsInside(s))
        return kNoCell;
    const VyLib::IntPos e = PixelToCell(p);
    const VyLib::IntPos l = StraightLineEnd(s, e, GetRequiredClearance(role));
    if (l == e)
        return p;
    if (l == kNoCell)
        return kNoCell;
    if (l == s)
        return role.GetPosition();
    return CellCentre(l);
}

VyLib::IntPos CZOLTWalkHelpMap::FindStandPosition(CWalkRole& role, const VyLib::IntPos& p, int radius, bool avoidOthers)
{
    const uint8_t need = GetRequiredClearance(role);
    if (m_width <= 0 || m_height <= 0)
        return kNoCell;
    VyLib::IntPos c = PixelToCell(p);
    c.x = std::min(std::max(c.x, 0), m_width - 1);
    c.y = std::min(std::max(c.y, 0), m_height - 1);

    std::vector<VyLib::IntRect> rects;
    if (avoidOthers) {
        const int64_t wide = int64_t{radius} * m_map->GetWalkCellSize().x;
        const int distance = static_cast<int>(std::min<int64_t>(
            std::numeric_limits<int>::max(), std::max<int64_t>(std::numeric_limits<int>::min(), wide)));
        if (role.SceneObjKind() == CWalkRole::kRoleKind) {
            if (role.TestStandSpace(p, distance))
                for (const CWalkRole* other : role.GetOverlapList())
                    if (other)
                        rects.push_back(GetBlockingRect(role, *other));
        } else if (m_objectQuery) {
            std::vector<const CWalkRole*> found;
            m_objectQuery->FindObjectsNear(role, p, distance, found);
            for (const CWalkRole* other : found)
                if (other)
                    rects.push_back(GetBlockingRect(role, *other));
        }
        BlockAll(rects, true);
    }

    if (IsPassable(c, need)) {
        BlockAll(rects, false);
        return p;
    }

    bool haveResult = false;
    VyLib::IntPos result;
    VyLib::IntRect ring(c.x, c.y, c.x, c.y);
    while (!haveResult) {
        if (ring.right - ring.left >= radius)
            break;
        const VyLib::IntRect before = ring;
        if (ring.left > 0) --ring.left;
        if (ring.top > 0) --ring.top;
        if (ring.right < m_width - 1) ++ring.right;
        if (ring.bottom < m_height - 1) ++ring.bottom;
        // On a grid no wider than the radius the ring stops growing at the
        // edges before reaching the radius; once it covers the whole grid
        // every cell has been tried.
        if (ring == before)
            break;
        for (int32_t x = ring.left; x <= ring.right && !haveResult; ++x) {
            if (IsPassable(x, ring.top, need)) {
                result = VyLib::IntPos(x, ring.top);
                haveResult = true;
            } else if (IsPassable(x, ring.bottom, need)) {
                result = VyLib::IntPos(x, ring.bottom);
                haveResult = true;
            }
        }
        for (int32_t y = ring.top + 1; y <= ring.bottom - 1 && !haveResult; ++y) {
            if (IsPassable(ring.left, y, need)) {
                result = VyLib::IntPos(ring.left, y);
                haveResult = true;
            } else if (IsPassable(ring.right, y, need)) {
                result = VyLib::IntPos(ring.right, y);
                haveResult = true;
            }
        }
    }
    BlockAll(rects, false);
    return haveResult ? CellCentre(result) : kNoCell;
}

VyLib::IntRect CZOLTWalkHelpMap::GetBlockingRect(const CWalkRole& mover, const CWalkRole& other) const
{
    const VyLib::IntPos c = PixelToCell(other.GetPosition());
    const VyLib::IntPos a = mover.GetWalkSize();
    const VyLib::IntPos b = other.GetWalkSize();
    const int32_t sx = a.x + b.x;
    const int32_t sy = a.y + b.y;
    return VyLib::IntRect(std::max(0, c.x - sx), std::max(0, c.y - sy), std::min(m_width - 1, c.x + sx),
                          std::min(m_height - 1, c.y + sy));
}

bool CZOLTWalkHelpMap::RolesWithinReach(const CWalkRole& a, const CWalkRole& b, const VyLib::IntPos& p, int mx,
                                        int my) const
{
    const VyLib::IntPos wa = a.GetWalkSize();
    const VyLib::IntPos wb = b.GetWalkSize();
    const VyLib::IntPos bp = b.GetPosition();
    if (std::abs(m_map->PixelXToCell(p.x) - m_map->PixelXToCell(bp.x)) > wa.x + wb.x + mx)
        return false;
    return std::abs(m_map->PixelYToCell(p.y) - m_map->PixelYToCell(bp.y)) <= wa.y + wb.y + my;
}

VyLib::IntPos CZOLTWalkHelpMap::RadiusInCells(int radius) const
{
    if (radius < 1)
        return VyLib::IntPos(0, 0);
    const VyLib::IntPos cell = m_map->GetWalkCellSize();
    const int32_t x = (radius - 1) / cell.x + 1;
    const float y = std::ceil(static_cast<float>(radius) * m_map->GetScaleValue() / static_cast<float>(cell.y));
    return VyLib::IntPos(x, static_cast<int32_t>(y));
}

VyLib::IntPos CZOLTWalkHelpMap::WalkableLineEnd(const VyLib::IntPos& s, const VyLib::IntPos& e, uint8_t need) const
{
    // The line toward e and the straight walk to a cell short of e step
    // through different cells (the minor coordinate is truncated on another
    // slope): the end is taken back until the walk to it is straight itself.
    VyLib::IntPos l = StraightLineEnd(s, e, need);
    for (int i = 0; i < kLineEndTries && l != kNoCell && l != s && l != e; ++i) {
        const VyLib::IntPos shorter = StraightLineEnd(s, l, need);
        if (shorter == l)
            return l;
        l = shorter;
    }
    if (l == kNoCell || l == s || l == e || CanReachStraight(s, l, need))
        return l;
    return s;
}

bool CZOLTWalkHelpMap::CornerWorks(const VyLib::IntPos& from, const VyLib::IntPos& corner, const VyLib::IntPos& to,
                                   uint8_t need) const
{
    return CanReachStraight(from, corner, need) && CanReachStraight(corner, to, need);
}

size_t CZOLTWalkHelpMap::LastReachable(const VyLib::IntPos& from, const std::vector<VyLib::IntPos>& cells, size_t first,
                                       uint8_t need, size_t window) const
{
    // The last cell in a straight line wins, so searching from the back the
    // first success is the answer and the cells before it need no test.
    const size_t end = window < cells.size() - first ? first + window : cells.size();
    for (size_t j = end; j > first; --j)
        if (CanReachStraight(from, cells[j - 1], need))
            return j - 1;
    return cells.size();
}

bool CZOLTWalkHelpMap::AnyContains(const std::vector<VyLib::IntRect>& rects, const VyLib::IntPos& c) const
{
    for (const VyLib::IntRect& r : rects)
        if (r.Contains(c))
            return true;
    return false;
}

void CZOLTWalkHelpMap::BlockAll(const std::vector<VyLib::IntRect>& rects, bool block)
{
    for (const VyLib::IntRect& r : rects)
        SetCellsBlocked(r, block);
}

// ---- path planning ------------------------------------------------------

bool CZOLTWalkHelpMap::FindRegionPath(const CWalkRole* role, const VyLib::IntPos& target, WaypointList& list,
                                      const VyLib::IntRect& bounds, bool straightOnly)
{
    if (!role)
        return false;
    const VyLib::IntPos p = role->GetPosition();
    if (p.x < 0 || p.x >= m_map->GetPixelWidth() || p.y < 0 || p.y >= m_map->GetPixelHeight())
        return false;
    const VyLib::IntPos t = PixelToCell(target);
    if (!IsInside(t))
        return false;
    const uint8_t need = GetRequiredClearance(*role);
    const VyLib::IntPos s = PixelToCell(p);
    if (!IsPassable(s, need))
        return false;

    if (straightOnly) {
        const VyLib::IntPos l = WalkableLineEnd(s, t, need);
        if (l == kNoCell || l == s)
            return false;
        list.push_back(l == t ? target : CellCentre(l));
        return true;
    }
    if (!IsPassable(t, need)) {
        // The role still walks toward the target as far as a straight line goes.
        const VyLib::IntPos l = WalkableLineEnd(s, t, need);
        if (l == kNoCell || l == s)
            return false;
        list.push_back(CellCentre(l));
        return false;
    }
    if (CanWalkStraight(*role, target)) {
        list.push_back(target);
        return true;
    }

    VyLib::IntRect area(0, 0, m_width - 1, m_height - 1);
    if (bounds != kEmptyRect) {
        const VyLib::IntRect cells(m_map->PixelXToCell(bounds.left), m_map->PixelYToCell(bounds.top),
                                   m_map->PixelXToCell(bounds.right), m_map->PixelYToCell(bounds.bottom));
        VyLib::IntRect both(std::max(area.left, cells.left), std::max(area.top, cells.top),
                            std::min(area.right, cells.right), std::min(area.bottom, cells.bottom));
        if (both.left >= both.right || both.top >= both.bottom)
            return false;
        area = both;
    }
    if (!area.Contains(t))
        return false;

    // The route over regions. A cell of no region (only a role that needs no
    // clearance can stand there) has no centre to aim the estimate at; such
    // a route is tried with straight lines and a corner alone.
    const int startRegion = Cell(s.x, s.y).region;
    const int goalRegion = Cell(t.x, t.y).region;
    std::vector<AStarNode<int>> regionPath;
    bool found = false;
    if (startRegion != -1 && goalRegion != -1) {
        // With tightening, the octile distance between centres: still above
        // what the portal costs add up to on most routes, so the search heads
        // for the goal and stays well inside its iteration limit, yet a
        // quarter of the four-fold region distance, which chose doors far off
        // the short way. Without it, the plain planner's region distance.
        const VyLib::IntPos goalCentre = GetRegionCentre(goalRegion);
        const bool octile = m_tightenRoutes;
        found = m_regionSearch->Search(
            startRegion, regionPath,
            [&](int r) {
                const VyLib::IntPos& c = m_graph.centre[static_cast<size_t>(r)];
                return octile ? OctileDistance(c, goalCentre) : RegionDistance(c, goalCentre);
            },
            [&](int r, int j) { return m_graph.cost[static_cast<size_t>(m_graph.first[static_cast<size_t>(r)] + j)]; },
            [&](int r) { return r == goalRegion; },
            [&](int r) { return m_graph.first[static_cast<size_t>(r) + 1] - m_graph.first[static_cast<size_t>(r)]; },
            [&](int r, int j) { return m_graph.neighbour[static_cast<size_t>(m_graph.first[static_cast<size_t>(r)] + j)]; },
            [](int r) { return r != -1; },
            kRegionCostLimit, kRegionIterationLimit);
    }

    std::vector<VyLib::IntPos> gates;
    for (size_t i = 0; i + 1 < regionPath.size(); ++i) {
        const WalkRegion& a = GetRegion(regionPath[i].node);
        for (const RegionPortal& portal : a.portals)
            if (portal.neighbour == regionPath[i + 1].node) {
                gates.push_back(portal.cell);
                break;
            }
    }

    if (gates.empty()) {
        const VyLib::IntPos l = StraightLineEnd(s, t, need);
        if (l == kNoCell)
            return false;
        if (l == t) {
            list.push_back(target);
            return true;
        }
        if (l == s)
            return false;
        if (s.x != t.x && s.y != t.y) {
            const VyLib::IntPos y(t.x, s.y);
            const VyLib::IntPos z(s.x, t.y);
            const bool yWorks = CornerWorks(s, y, t, need);
            const bool zWorks = CornerWorks(s, z, t, need);
            if (yWorks || zWorks) {
                VyLib::IntPos corner = yWorks ? y : z;
                if (yWorks && zWorks)
                    corner = std::abs(s.y - t.y) < std::abs(s.x - t.x) ? z : y;
                list.push_back(CellCentre(corner));
                list.push_back(target);
                return true;
            }
        }
        const VyLib::IntPos w = WalkableLineEnd(s, t, need);
        if (w != kNoCell && w != s)
            list.push_back(CellCentre(w));
        return false;
    }

    // The waypoints this call adds, so that tightening leaves earlier ones alone.
    const size_t kept = list.size();
    found = FollowGates(s, t, target, gates, need, found, list);
    if (m_tightenRoutes)
        TightenRoute(s, list, std::next(list.begin(), static_cast<std::ptrdiff_t>(kept)), need);
    return found;
}

bool CZOLTWalkHelpMap::FollowGates(const VyLib::IntPos& s, const VyLib::IntPos& t, const VyLib::IntPos& target,
                                   const std::vector<VyLib::IntPos>& gates, uint8_t need, bool found, WaypointList& list) const
{
    VyLib::IntPos cur = s;
    size_t next = 0;
    // Each pass either moves `next` forward or turns a corner that reaches
    // gates[next] in the following pass, so 2 passes per gate always suffice.
    size_t passes = 2 * gates.size() + 2;
    while (cur != t && passes-- > 0) {
        // A route that is tightened afterwards needs no look beyond a few
        // gates: tightening joins legs that run on in a straight line.
        const size_t best = LastReachable(cur, gates, next, need, m_tightenRoutes ? kLookAheadGates : gates.size());
        if (best == gates.size()) {
            const VyLib::IntPos n = gates[next];
            const VyLib::IntPos y(n.x, cur.y);
            const VyLib::IntPos z(cur.x, n.y);
            const bool aligned = cur.x == n.x || cur.y == n.y;
            const bool yWorks = !aligned && CornerWorks(cur, y, n, need);
            const bool zWorks = !aligned && CornerWorks(cur, z, n, need);
            if (!yWorks && !zWorks) {
                const VyLib::IntPos l = WalkableLineEnd(cur, n, need);
                if (l != kNoCell && l != cur)
                    list.push_back(CellCentre(l));
                return false;
            }
            VyLib::IntPos corner = yWorks ? y : z;
            if (yWorks && zWorks)
                corner = std::abs(cur.y - n.y) < std::abs(cur.x - n.x) ? z : y;
            list.push_back(CellCentre(corner));
            cur = corner;
            continue;
        }
        if (best == gates.size() - 1) {
            if (CanReachStraight(cur, t, need)) {
                list.push_back(target);
            } else {
                list.push_back(CellCentre(gates[best]));
                if (CanReachStraight(gates[best], t, need))
                    list.push_back(target);
            }
            return found;
        }
        list.push_back(CellCentre(gates[best]));
        cur = gates[best];
        next = best + 1;
    }
    return found;
}

void CZOLTWalkHelpMap::TightenRoute(const VyLib::IntPos& s, WaypointList& list, WaypointList::iterator first,
                                    uint8_t need) const
{
    // Only a route with a waypoint between the start and its last point can get shorter.
    if (first == list.end() || std::next(first) == list.end())
        return;
    std::vector<VyLib::IntPos> points{s};
    for (WaypointList::iterator it = first; it != list.end(); ++it)
        points.push_back(PixelToCell(*it));
    const VyLib::IntPos last = list.back();

    auto length = [](const std::vector<VyLib::IntPos>& route) {
        double sum = 0;
        for (size_t i = 1; i < route.size(); ++i)
            sum += std::hypot(static_cast<double>(route[i].x - route[i - 1].x),
                              static_cast<double>(route[i].y - route[i - 1].y));
        return sum;
    };
    const double planned = length(points);
    std::vector<VyLib::IntPos> dense;
    std::vector<VyLib::IntPos> pulled;
    for (int pass = 0; pass < kTightenPasses; ++pass) {
        // Every cell the legs walk through, in order: consecutive cells are
        // one step apart, so each is in straight reach of the one before.
        dense.assign(1, points[0]);
        for (size_t i = 1; i < points.size(); ++i) {
            const VyLib::IntPos a = points[i - 1];
            const int32_t dx = points[i].x - a.x;
            const int32_t dy = points[i].y - a.y;
            const int32_t n = std::max(std::abs(dx), std::abs(dy));
            for (int32_t k = 1; k <= n; ++k)
                dense.emplace_back(a.x + dx * k / n, a.y + dy * k / n);
        }
        // From each anchor straight on to a far cell of the walk in reach,
        // looking a bounded stretch ahead so that each test stays short.
        // Reach along the walk need not stop at one place, so the halving
        // finds a reachable cell, not always the farthest; each is tested.
        pulled.assign(1, dense[0]);
        for (size_t at = 0; at + 1 < dense.size();) {
            const size_t limit = std::min(dense.size() - 1, at + kPullWindow);
            size_t lo = at + 1;
            if (CanReachStraight(dense[at], dense[limit], need)) {
                lo = limit;
            } else {
                size_t hi = limit;
                while (hi - lo > 1) {
                    const size_t mid = lo + (hi - lo) / 2;
                    if (CanReachStraight(dense[at], dense[mid], need))
                        lo = mid;
                    else
                        hi = mid;
                }
            }
            // Planned legs are straight walks, so one step along them always
            // is; should a leg not be, the route is left as planned.
            if (lo == at + 1 && !CanReachStraight(dense[at], dense[lo], need))
                return;
            // Straight stretches longer than the window join up again.
            if (pulled.size() >= 2 && CanReachStraight(pulled[pulled.size() - 2], dense[lo], need))
                pulled.back() = dense[lo];
            else
                pulled.push_back(dense[lo]);
            at = lo;
        }
        if (kSlideWaypoints)
            for (size_t i = 1; i + 1 < pulled.size(); ++i)
                SlideWaypoint(pulled[i - 1], pulled[i], pulled[i + 1], need);
        if (length(pulled) >= length(points) - 1e-9)
            break;
        points.swap(pulled);
    }
    if (length(points) >= planned - 1e-9)
        return;
    list.erase(first, list.end());
    for (size_t i = 1; i + 1 < points.size(); ++i)
        list.push_back(CellCentre(points[i]));
    list.push_back(last);
}

bool CZOLTWalkHelpMap::SlideWaypoint(const VyLib::IntPos& a, VyLib::IntPos& b, const VyLib::IntPos& c,
                                     uint8_t need) const
{
    auto span = [](const VyLib::IntPos& p, const VyLib::IntPos& q) {
        return std::hypot(static_cast<double>(p.x - q.x), static_cast<double>(p.y - q.y));
    };
    auto fits = [&](const VyLib::IntPos& p) {
        return p != a && p != c && CanReachStraight(a, p, need) && CanReachStraight(p, c, need);
    };
    // No slide can save more than the detour over the straight line a-c;
    // a bend that small is left alone.
    if (span(a, b) + span(b, c) - span(a, c) < kSlideMinGain)
        return false;
    bool moved = false;
    for (const VyLib::IntPos* toward : {&c, &a}) {
        const VyLib::IntPos from = b;
        const int32_t dx = toward->x - from.x;
        const int32_t dy = toward->y - from.y;
        const int32_t n = std::max(std::abs(dx), std::abs(dy));
        auto along = [&](int32_t k) { return VyLib::IntPos(from.x + dx * k / n, from.y + dy * k / n); };
        // The cells of the leg need not fit in order (obstacles can hide some
        // of them and not others), so the halving only finds a cell that fits,
        // usually the farthest; each candidate is tested before it is taken.
        int32_t lo = 0;
        int32_t hi = std::min<int32_t>(n, kSlideReach);
        while (hi - lo > 1) {
            const int32_t mid = lo + (hi - lo) / 2;
            if (fits(along(mid)))
                lo = mid;
            else
                hi = mid;
        }
        if (lo == 0)
            continue;
        const VyLib::IntPos p = along(lo);
        if (span(a, p) + span(p, c) < span(a, b) + span(b, c) - 1e-9) {
            b = p;
            moved = true;
        }
    }
    return moved;
}

WaypointList::iterator CZOLTWalkHelpMap::FindCellPath(const CWalkRole* role, const VyLib::IntPos& step,
                                                      WaypointList::iterator current,
                                                      const std::vector<const CWalkRole*>& others, WaypointList& list)
{
    const WaypointList::iterator end = list.end();
    if (!role || current == end)
        return end;
    std::vector<VyLib::IntRect> rects;
    int largestSide = 0;
    for (const CWalkRole* other : others) {
        if (!other)
            continue;
        rects.push_back(GetBlockingRect(*role, *other));
        largestSide = std::max(largestSide, rects.back().Height() + rects.back().Width());
    }
    const uint8_t need = GetRequiredClearance(*role);

    WaypointList::iterator free = current;
    while (free != end && AnyContains(rects, PixelToCell(*free)))
        ++free;
    VyLib::IntPos startPx = step;
    VyLib::IntPos start = PixelToCell(step);

    if (free == end) {
        // Every remaining waypoint is covered: step aside toward the current one.
        BlockAll(rects, true);
        WaypointList::iterator result = end;
        if (!AnyContains(rects, start)) {
            result = list.insert(current, startPx);
            const VyLib::IntPos l = WalkableLineEnd(start, PixelToCell(*current), need);
            if (l != kNoCell && l != start)
                list.insert(current, CellCentre(l));
            else if (role->GetPosition() == step)
                result = end;
        }
        BlockAll(rects, false);
        return result;
    }

    BlockAll(rects, true);
    if (!IsPassable(start, need)) {
        const VyLib::IntPos c = PixelToCell(role->GetPosition());
        const VyLib::IntPos l = IsPassable(c, need) ? WalkableLineEnd(c, start, need) : kNoCell;
        if (l == kNoCell || l == c) {
            BlockAll(rects, false);
            return end;
        }
        start = l;
        startPx = CellCentre(l);
    }
    const VyLib::IntPos goal = PixelToCell(*free);

    // The detour is searched before the list changes, so that a failure
    // leaves every waypoint (the caller's current one among them) in place.
    std::vector<AStarNode<VyLib::IntPos>> path;
    const bool straight = CanReachStraight(start, goal, need);
    if (!straight) {
        const int costLimit = OctileDistance(start, goal) + 40 * largestSide;
        m_cellSearch->Search(
            start, path,
            [&](const VyLib::IntPos& c) { return 5 * OctileDistance(c, goal); },
            [](const VyLib::IntPos&, int j) { return StepCost(2 * j); },
            [&](const VyLib::IntPos& c) { return c == goal; },
            [](const VyLib::IntPos&) { return 4; },
            [](const VyLib::IntPos& c, int j) { return NeighbourCell(c, 2 * j); },
            [&](const VyLib::IntPos& c) { return IsPassable(c, need); },
            costLimit, kCellIterationLimit);
        if (path.empty()) {
            BlockAll(rects, false);
            return end;
        }
    }

    list.erase(current, free);
    current = free;
    const WaypointList::iterator result = list.insert(current, startPx);
    if (straight) {
        BlockAll(rects, false);
        return result;
    }

    std::vector<VyLib::IntPos> cells;
    cells.reserve(path.size());
    for (const AStarNode<VyLib::IntPos>& rec : path)
        cells.push_back(rec.node);
    VyLib::IntPos pos = start;
    size_t from = 0;
    while (pos != goal && from < path.size()) {
        const size_t best = LastReachable(pos, cells, from, need, cells.size());
        if (best == path.size())
            break;
        if (best == path.size() - 1) {
            if (!CanReachStraight(pos, goal, need))
                list.insert(current, CellCentre(cells[best]));
            break;
        }
        list.insert(current, CellCentre(cells[best]));
        pos = cells[best];
        from = best + 1;
    }

    // Smoothing: from each waypoint jump to the farthest later one in a straight line.
    for (WaypointList::iterator a = result; a != end;) {
        WaypointList::iterator after = std::next(a);
        if (after == end)
            break;
        // The last later waypoint in a straight line: searched from the back,
        // the first success is that one.
        WaypointList::iterator far = end;
        const VyLib::IntPos ca = PixelToCell(*a);
        for (WaypointList::iterator b = std::prev(end); far == end; --b) {
            if (CanReachStraight(ca, PixelToCell(*b), need))
                far = b;
            if (b == after)
                break;
        }
        if (far == end)
            break;
        list.erase(after, far);
        a = far;
    }

    BlockAll(rects, false);
    return result;
}
