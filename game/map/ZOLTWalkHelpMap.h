// CZOLTWalkHelpMap: the navigation data of one map and every navigation
// question about it.
//
// Built once over a map's walk grid: a clearance per cell (free room around
// it, capped at 4; 0 means nobody may stand there), axis-aligned regions that
// cover the walkable area (largest wholly walkable squares of a power-of-two
// quadtree, clipped to the grid without its outer ring) and portals between
// neighbouring regions. It owns two A* engines, one over regions for whole
// routes and one over cells for short detours around other roles.
//
// A route through several regions is tightened after planning unless
// switched off (SetRouteTightening): every leg stays a straight walk for the
// role and the route only gets shorter; its start, last point and result stay.
//
// Positions in and out are map pixels; cells are grid coordinates. A
// returned pixel is either the caller's own point or the centre of a cell.
// (-1, -1) and the all -1 rectangle mean none. Every search is bounded (see
// FindRegionPath, FindCellPath and FindStandPosition). Failures are only
// results; nothing is logged.
//
// The walk help keeps a pointer to its map and must not outlive it. Main
// thread only; not reentrant while FindStandPosition or FindCellPath block
// cells for the moment (they restore them before returning).
#pragma once
#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/map/AStarSearch.h"
#include "game/map/WalkRole.h"

class CZOLTMap;

// A role's route: waypoints in map pixels.
using WaypointList = std::list<VyLib::IntPos>;

// Cost of the octile metric in tenths of a cell (straight 10, diagonal 14 ~ 10 + 4).
int OctileDistance(const VyLib::IntPos& a, const VyLib::IntPos& b);
// Four times the octile metric.
int RegionDistance(const VyLib::IntPos& a, const VyLib::IntPos& b);
// Neighbour j = 0..7 of a cell: down, down-right, right, up-right, up, up-left, left, down-left.
VyLib::IntPos NeighbourCell(const VyLib::IntPos& cell, int j);
// 10 for the straight neighbours (even j), 14 for the diagonal ones.
int StepCost(int j);

struct WalkCell {
    uint8_t clearance = 4;
    uint8_t baseClearance = 4;
    int32_t region = -1;
};

struct RegionPortal {
    int neighbour = 0;
    int cost = 99999;
    VyLib::IntPos cell;   // just outside this region, inside the neighbour
};

struct WalkRegion {
    VyLib::IntRect rect;   // in cells, edges included
    int id = -1;
    std::vector<RegionPortal> portals;
};

class CZOLTWalkHelpMap {
public:
    explicit CZOLTWalkHelpMap(CZOLTMap* map);
    ~CZOLTWalkHelpMap();
    CZOLTWalkHelpMap(const CZOLTWalkHelpMap&) = delete;
    CZOLTWalkHelpMap& operator=(const CZOLTWalkHelpMap&) = delete;

    // Where FindStandPosition looks for objects near a point when the
    // placed object is not a role; none finds no objects.
    void SetObjectQuery(CWalkObjectQuery* query) { m_objectQuery = query; }
    CWalkObjectQuery* GetObjectQuery() const { return m_objectQuery; }

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    CZOLTMap* GetMap() const { return m_map; }

    // Cells.
    bool IsInside(const VyLib::IntPos& c) const { return c.x >= 0 && c.x < m_width && c.y >= 0 && c.y < m_height; }
    bool IsPassable(int32_t x, int32_t y, uint8_t required) const
    {
        return x >= 0 && x < m_width && y >= 0 && y < m_height && m_clearance[CellIndex(x, y)] >= required;
    }
    bool IsPassable(const VyLib::IntPos& c, uint8_t required) const { return IsPassable(c.x, c.y, required); }
    uint8_t GetClearance(int32_t x, int32_t y) const { return m_clearance[CellIndex(x, y)]; }
    int32_t GetCellRegion(int32_t x, int32_t y) const { return Cell(x, y).region; }
    int CellKey(const VyLib::IntPos& c) const { return c.y * m_width + c.x; }
    VyLib::IntPos PixelToCell(const VyLib::IntPos& p) const;
    VyLib::IntPos CellCentre(const VyLib::IntPos& c) const;
    void SetCellsBlocked(const VyLib::IntRect& cells, bool block);

    // Roles.
    uint8_t GetRequiredClearance(const CWalkRole& role) const;
    bool CanStandAt(const CWalkRole& role, const VyLib::IntPos& p) const;
    bool CanWalkStraight(const CWalkRole& role, const VyLib::IntPos& p) const;
    VyLib::IntPos ReachablePointToward(const CWalkRole& role, const VyLib::IntPos& p) const;
    // The nearest cell (within rings up to radius/2 cells away) where the role
    // may stand; with avoidOthers the cells around other objects near the
    // point count as taken. The point itself when it already qualifies.
    VyLib::IntPos FindStandPosition(CWalkRole& role, const VyLib::IntPos& p, int radius, bool avoidOthers);
    // The cells that `other` keeps `mover` out of (edges included).
    VyLib::IntRect GetBlockingRect(const CWalkRole& mover, const CWalkRole& other) const;
    bool RolesWithinReach(const CWalkRole& a, const CWalkRole& b, const VyLib::IntPos& p, int mx, int my) const;
    VyLib::IntPos RadiusInCells(int radius) const;

    // Straight lines over cells.
    VyLib::IntPos StraightLineEnd(const VyLib::IntPos& s, const VyLib::IntPos& e, uint8_t need) const;
    bool CanReachStraight(const VyLib::IntPos& s, const VyLib::IntPos& e, uint8_t need) const
    {
        return StraightLineEnd(s, e, need) == e;
    }
    // Where a role gets walking straight toward e: the end of the line toward
    // e (StraightLineEnd), taken back until the straight walk from s to it is
    // clear as well (a walk to a cell short of e steps through other cells
    // than the line toward e). A partial route ends here, never in or past a
    // wall. (-1, -1) from a blocked start; s when no step is clear.
    VyLib::IntPos WalkableLineEnd(const VyLib::IntPos& s, const VyLib::IntPos& e, uint8_t need) const;

    // Regions and portals.
    int GetRegionCount() const { return static_cast<int>(m_regions.size()); }
    const WalkRegion& GetRegion(int id) const { return m_regions[static_cast<size_t>(id)]; }
    VyLib::IntPos GetRegionCentre(int id) const;
    int GetPortalCount(int id) const { return static_cast<int>(m_regions[static_cast<size_t>(id)].portals.size()); }
    int GetPortalNeighbour(int id, int j) const { return m_regions[static_cast<size_t>(id)].portals[static_cast<size_t>(j)].neighbour; }
    int GetPortalCost(int id, int j) const { return m_regions[static_cast<size_t>(id)].portals[static_cast<size_t>(j)].cost; }

    // Path planning. FindRegionPath appends the route to `target` to the
    // list; true when the target is reached. A plan that fails may still
    // leave a walk toward the target; every leg of it, as of a whole route,
    // is a straight walk over cells the role may enter. FindCellPath repairs the route
    // at `current` around the objects in `others` (the step point `step` is
    // taken); it returns the new current waypoint, or the list's end when no
    // detour was found, in which case the list is left as it was (so the
    // caller's current waypoint stays valid).
    bool FindRegionPath(const CWalkRole* role, const VyLib::IntPos& target, WaypointList& list,
                        const VyLib::IntRect& bounds, bool straightOnly);
    WaypointList::iterator FindCellPath(const CWalkRole* role, const VyLib::IntPos& step,
                                        WaypointList::iterator current, const std::vector<const CWalkRole*>& others,
                                        WaypointList& list);

    // Routes through several regions are tightened after planning (on by
    // default): the region search aims with the octile distance between
    // region centres, the gate look-ahead stops after kLookAheadGates gates,
    // and afterwards waypoints are dropped where a straight line reaches
    // further and slid along their legs toward the obstacle corners they turn
    // round, as long as every changed leg stays a straight walk for the role
    // and the route gets shorter. The start, the last point and the result
    // stay. Off gives the plain planner: the four-fold region distance as the
    // estimate, a look-ahead over every remaining gate and no tightening.
    void SetRouteTightening(bool on) { m_tightenRoutes = on; }
    bool GetRouteTightening() const { return m_tightenRoutes; }

    // Limits of the searches.
    static constexpr int kRegionCostLimit = 10000;
    static constexpr unsigned kRegionIterationLimit = 4000;
    static constexpr unsigned kCellIterationLimit = 1200;
    static constexpr uint8_t kMaxClearance = 4;
    static constexpr int kTightenPasses = 2;
    static constexpr size_t kPullWindow = 48;
    static constexpr bool kSlideWaypoints = true;
    static constexpr int32_t kSlideReach = 12;
    static constexpr size_t kLookAheadGates = 16;
    static constexpr double kSlideMinGain = 0.5;
    // WalkableLineEnd's steps back before it settles for the start.
    static constexpr int kLineEndTries = 8;

private:
    struct CellKeyFn {
        int width;
        int operator()(const VyLib::IntPos& c) const { return c.y * width + c.x; }
    };
    struct RegionKeyFn {
        int operator()(int id) const { return id; }
    };

    size_t CellIndex(int32_t x, int32_t y) const { return static_cast<size_t>(y) * static_cast<size_t>(m_width) + static_cast<size_t>(x); }
    WalkCell& Cell(int32_t x, int32_t y) { return m_cells[static_cast<size_t>(y) * m_width + x]; }
    const WalkCell& Cell(int32_t x, int32_t y) const { return m_cells[static_cast<size_t>(y) * m_width + x]; }

    void ComputeClearance();
    void BuildRegions();
    // The region rectangle of the quadtree square of `size` cells at (x, y):
    // a rectangle, kEmptyRect or kZeroRect. The tree is walked, not kept:
    // squares split in four down to 2 x 2 leaves.
    VyLib::IntRect MergeRegionRect(int32_t x, int32_t y, int32_t size);
    void AddRegion(const VyLib::IntRect& rect);
    void BuildPortals(WalkRegion& region);
    void ScanForPortals(const VyLib::IntPos& from, const VyLib::IntPos& step, int length, std::vector<VyLib::IntPos>& out) const;
    bool CornerWorks(const VyLib::IntPos& from, const VyLib::IntPos& corner, const VyLib::IntPos& to, uint8_t need) const;
    // Index of the last of the `window` cells from cells[first] on that is
    // in a straight line from `from`; cells.size() when none is.
    size_t LastReachable(const VyLib::IntPos& from, const std::vector<VyLib::IntPos>& cells, size_t first,
                         uint8_t need, size_t window) const;
    // StraightLineEnd from a passable start; kChecked when e may lie outside the grid.
    template <bool kChecked>
    VyLib::IntPos WalkLine(const VyLib::IntPos& s, const VyLib::IntPos& e, uint8_t need) const;
    bool FollowGates(const VyLib::IntPos& s, const VyLib::IntPos& t, const VyLib::IntPos& target,
                     const std::vector<VyLib::IntPos>& gates, uint8_t need, bool found, WaypointList& list) const;
    // Shortens the waypoints from `first` on of a route that starts at cell s.
    void TightenRoute(const VyLib::IntPos& s, WaypointList& list, WaypointList::iterator first, uint8_t need) const;
    // Moves b along its legs a-b and b-c to a cell where a-b-c is shorter and
    // both legs are straight walks; true when it moved.
    bool SlideWaypoint(const VyLib::IntPos& a, VyLib::IntPos& b, const VyLib::IntPos& c, uint8_t need) const;
    bool AnyContains(const std::vector<VyLib::IntRect>& rects, const VyLib::IntPos& c) const;
    void BlockAll(const std::vector<VyLib::IntRect>& rects, bool block);

    std::unique_ptr<CAStarSearch<VyLib::IntPos, CellKeyFn>> m_cellSearch;
    std::unique_ptr<CAStarSearch<int, RegionKeyFn>> m_regionSearch;
    CZOLTMap* m_map;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::vector<WalkCell> m_cells;
    // Every cell's current clearance once more, one byte each: the queries
    // and straight walks read only this, so long walks stay in the cache.
    // Written with the cells' clearance after the build and by SetCellsBlocked.
    std::vector<uint8_t> m_clearance;
    std::vector<WalkRegion> m_regions;
    // The regions' centres and portals once more in flat arrays (portals of
    // region r at first[r] .. first[r + 1] - 1, in portal order), so that the
    // region search reads neighbouring memory instead of chasing pointers.
    struct RegionGraph {
        std::vector<VyLib::IntPos> centre;
        std::vector<int> first;
        std::vector<int> neighbour;
        std::vector<int> cost;
    } m_graph;
    CWalkObjectQuery* m_objectQuery = nullptr;
    bool m_tightenRoutes = true;
};
