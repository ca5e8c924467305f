// Walk grids for the path tool and the benchmarks: reading the common text
// format of grid path-finding benchmarks, making synthetic grids, and the
// shortest octile path length that other planners are measured against.
//
// Benchmark format: "type octile", "height <h>", "width <w>", "map", then h
// rows of w cells: '.', 'G' and 'S' are free; '@', 'O', 'T' and 'W' are
// blocked. Anything else is an error that names the file, row and column;
// so is a grid past CWalkGrid's size limits or a text too short for the
// cells it announces (refused before any grid is made).
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/map/WalkGrid.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"

// Cells of 10 x 10 pixels; null with `error` set when the text is malformed.
std::unique_ptr<CWalkGrid> ParseOctileMap(const std::string& source, const std::string& text, std::string& error);

enum class SyntheticGrid { OpenField, Rooms, Maze };
const char* SyntheticGridName(SyntheticGrid kind);
// Deterministic for a given seed; cells of 10 x 10 pixels.
std::unique_ptr<CWalkGrid> MakeSyntheticGrid(SyntheticGrid kind, int32_t size, uint32_t seed);

// A map whose picture covers the grid exactly.
std::unique_ptr<CZOLTMap> MapOverGrid(std::unique_ptr<CWalkGrid> grid);

// Shortest 8-connected paths over free cells; diagonal steps only where both
// side cells are free too. The free cells are those of the walk help where a
// role of walk size 0 may stand (clearance >= 1), or with kGrid every
// walkable cell of the map's walk grid. A textbook A* with the exact octile
// estimate over arrays of the grid's size, kept apart from the game's engine
// so that it measures the planner from outside.
class COctileReference {
public:
    enum Cells { kWalkHelp, kGrid };
    explicit COctileReference(const CZOLTWalkHelpMap& help, Cells cells = kWalkHelp);
    bool IsFree(const VyLib::IntPos& c) const;
    // Length in cells (straight 1, diagonal sqrt 2); -1 when unreachable.
    double ShortestLength(const VyLib::IntPos& from, const VyLib::IntPos& to);

private:
    const CZOLTWalkHelpMap& m_help;
    Cells m_cells;
    std::vector<uint8_t> m_free;       // per cell
    std::vector<uint64_t> m_g;         // per cell, valid where m_seen holds the current search
    std::vector<uint32_t> m_seen;
    std::vector<uint64_t> m_open;      // the heap, kept between searches
    uint32_t m_search = 0;
};

// Whether the straight walk from cell a to cell b (the cells the walk help
// steps through) enters a blocked cell of the grid or steps diagonally past
// one, that is between two cells of which either is blocked.
bool LegCutsACorner(const CWalkGrid& grid, const VyLib::IntPos& a, const VyLib::IntPos& b);
// The same over the cells the walk help lets a role of walk size 0 enter
// (clearance >= 1): a blocked cell's own square and the grid's outer ring
// count as blocked too.
bool LegCutsACorner(const CZOLTWalkHelpMap& help, const VyLib::IntPos& a, const VyLib::IntPos& b);

// Length in cells of a route: straight lines from the start cell through the
// waypoint cells.
double RouteLength(const CZOLTWalkHelpMap& help, const VyLib::IntPos& from, const WaypointList& route);

// Length in cells of the walk a role makes along a route: every leg steps
// through the cells of its straight line (the minor coordinate truncated
// toward zero, as the walk steps), 1 for a straight step and sqrt 2 for a
// diagonal one. Never shorter than the shortest octile path between the
// same cells over cells the walk may enter.
double WalkedLength(const CZOLTWalkHelpMap& help, const VyLib::IntPos& from, const WaypointList& route);
