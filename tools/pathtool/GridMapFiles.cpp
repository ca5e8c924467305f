/*
 * Builds walk grids from text or from a seed, wraps them in a map, and measures path lengths over
 * them. A grid starts in the parser or the synthetic generator and is handed on through unique
 * pointers; a map built over it then owns it. One stepping rule for straight lines serves both the
 * corner tests and the walked length, so the two agree on which cells a leg crosses. The reference
 * search copies the free cells when it is built and keeps its working arrays between calls, so one
 * object can run only one search at a time.
 */
#include "tools/pathtool/GridMapFiles.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <sstream>

namespace {

constexpr int kCell = 10;
// Bits of a cell's key in the reference search's heap entries: a walk grid
// holds at most 2^24 cells, which leaves f 39 bits, more than the longest
// path over 2^24 cells costs.
constexpr unsigned kKeyBits = 25;
static_assert(CWalkGrid::kMaxCells <= (int64_t{1} << kKeyBits), "cell keys must fit their bits");

// Reads two whitespace-separated tokens and then compares the first with the key. `value` may
// already be overwritten when this returns false, so callers must drop it then.
bool ReadHeaderValue(std::istringstream& in, const char* key, int& value)
{
    std::string word;
    return static_cast<bool>(in >> word >> value) && word == key;
}

// Fills the half-open range from (x0, y0) up to but not including (x1, y1), clipped to the grid.
// The generators rely on the clipping when a wall or door hangs over the edge.
void FillRect(CWalkGrid& grid, int x0, int y0, int x1, int y1, uint8_t value)
{
    for (int y = std::max(0, y0); y < std::min(grid.GetHeight(), y1); ++y)
        for (int x = std::max(0, x0); x < std::min(grid.GetWidth(), x1); ++x)
            grid.SetCell(x, y, value);
}

} // namespace

std::unique_ptr<CWalkGrid> ParseOctileMap(const std::string& source, const std::string& text, std::string& error)
{
    std::istringstream in(text);
    std::string word, type;
    int height = 0, width = 0;
    if (!(in >> word >> type) || word != "type" || type != "octile") {
        error = source + ", row 1: expected \"type octile\"";
        return nullptr;
    }
    if (!ReadHeaderValue(in, "height", height) || !ReadHeaderValue(in, "width", width) || !(in >> word) ||
        word != "map") {
        error = source + ", rows 2-4: expected \"height <h>\", \"width <w>\" and \"map\"";
        return nullptr;
    }
    // The limits must hold before the constructor below multiplies both sides by kCell and
    // allocates the cells.
    if (height <= 0 || width <= 0 || !CWalkGrid::SizeWithinLimits(width, height, kCell, kCell)) {
        error = source + ": grid of " + std::to_string(width) + " x " + std::to_string(height) +
                " cells refused (at most " + std::to_string(CWalkGrid::kMaxSide) + " a side and " +
                std::to_string(CWalkGrid::kMaxCells) + " in all)";
        return nullptr;
    }
    std::string line;
    std::getline(in, line);   // the rest of the "map" line
    // Every row holds its cells, so a text shorter than the cells it
    // announces is refused before the grid is made.
    const std::streamoff at = in.tellg();
    // tellg gives -1 if the text ends with the word "map" and no line break; that counts as
    // nothing left.
    const int64_t left = at < 0 ? 0 : static_cast<int64_t>(text.size()) - static_cast<int64_t>(at);
    // Line breaks count as bytes too, so this is only a lower bound and the row checks below are
    // still needed. For 3 x 2 cells, "...", a line break and ".." make 6 bytes and pass here, then
    // fail at row 6 with 2 cells.
    if (left < static_cast<int64_t>(width) * height) {
        error = source + ": " + std::to_string(width) + " x " + std::to_string(height) + " cells announced but only " +
                std::to_string(left) + " bytes follow";
        return nullptr;
    }
    auto grid = std::make_unique<CWalkGrid>(width * kCell, height * kCell, kCell, kCell);
    for (int y = 0; y < height; ++y) {
        const int row = 5 + y;
        if (!std::getline(in, line)) {
            error = source + ", row " + std::to_string(row) + ": missing; " + std::to_string(height) + " rows announced";
            return nullptr;
        }
        // With CRLF line ends the '\r' would otherwise count as a cell and fail the width check.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (static_cast<int>(line.size()) != width) {
            error = source + ", row " + std::to_string(row) + ": " + std::to_string(line.size()) +
                    " cells, width says " + std::to_string(width);
            return nullptr;
        }
        for (int x = 0; x < width; ++x) {
            const char c = line[static_cast<size_t>(x)];
            if (c == '.' || c == 'G' || c == 'S')
                grid->SetCell(x, y, 1);
            else if (c == '@' || c == 'O' || c == 'T' || c == 'W')
                grid->SetCell(x, y, 0);
            else {
                error = source + ", row " + std::to_string(row) + ", column " + std::to_string(x + 1) +
                        ": unknown cell '" + std::string(1, c) + "'";
                return nullptr;
            }
        }
    }
    // Reading stops after the announced rows, so any text behind them is ignored.
    return grid;
}

const char* SyntheticGridName(SyntheticGrid kind)
{
    switch (kind) {
    case SyntheticGrid::OpenField: return "open";
    case SyntheticGrid::Rooms: return "rooms";
    case SyntheticGrid::Maze: return "maze";
    }
    return "?";
}

std::unique_ptr<CWalkGrid> MakeSyntheticGrid(SyntheticGrid kind, int32_t size, uint32_t seed)
{
    // Every random choice draws from this one generator, so adding, dropping or reordering draws
    // changes the grids that existing seeds give.
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto grid = std::make_unique<CWalkGrid>(size * kCell, size * kCell, kCell, kCell);
    switch (kind) {
    case SyntheticGrid::OpenField: {
        // Scattered rocks and trees covering about 8 % of the field.
        const int count = size * size / 150;
        // Sides of 2 to 5 average 13.5 cells in area, so one rock per 150 cells covers about 9 %
        // before overlaps. Below size 13 the count is 0, which also keeps the upper bound `size -
        // s` from going negative.
        for (int i = 0; i < count; ++i) {
            const int s = pick(2, 5);
            const int x = pick(0, size - s), y = pick(0, size - s);
            FillRect(*grid, x, y, x + s, y + s, 0);
        }
        break;
    }
    case SyntheticGrid::Rooms: {
        // Rooms of 32 cells behind walls 2 thick, each wall with a door 6 wide.
        const int pitch = 32;
        for (int w = 0; w < size; w += pitch) {
            FillRect(*grid, w, 0, w + 2, size, 0);
            FillRect(*grid, 0, w, size, w + 2, 0);
        }
        // Doors are cut only after all walls stand, since a later wall would fill them again.
        for (int ry = 0; ry < size; ry += pitch)
            for (int rx = 0; rx < size; rx += pitch) {
                // The offset ends up even and between 4 and 22, so a door ends by offset 27 and
                // never meets a crossing wall. With rx = 32 and a pick of 7, 39 becomes 38 and the
                // door covers cells 38 to 43.
                const int dx = (rx + pick(4, pitch - 10)) & ~1;
                const int dy = (ry + pick(4, pitch - 10)) & ~1;
                // The walls along row 0 and column 0 get no doors because nothing lies behind
                // them.
                if (ry > 0)
                    FillRect(*grid, dx, ry, dx + 6, ry + 2, 1);
                if (rx > 0)
                    FillRect(*grid, rx, dy, rx + 2, dy + 6, 1);
            }
        break;
    }
    case SyntheticGrid::Maze: {
        // A perfect maze on a lattice of 8-cell steps: corridors 6 wide, walls 2.
        const int pitch = 8;
        // Needs a size of at least 8, or `seen` has no first element. Cells past the last whole
        // step stay blocked: size 100 gives n = 12, and 96 to 99 remain wall.
        const int n = size / pitch;
        FillRect(*grid, 0, 0, size, size, 0);
        std::vector<char> seen(static_cast<size_t>(n) * n, 0);
        std::vector<std::pair<int, int>> stack{{0, 0}};
        seen[0] = 1;
        auto open = [&](int cx, int cy) { FillRect(*grid, cx * pitch + 2, cy * pitch + 2, cx * pitch + pitch, cy * pitch + pitch, 1); };
        open(0, 0);
        // Depth-first carving with an explicit stack: go to a random unseen neighbour, or step
        // back when there is none. Each cell is entered once, so the passages form a tree with
        // exactly one route between any two lattice cells.
        while (!stack.empty()) {
            // Copied by value, because emplace_back below may move the stack's storage.
            const auto [cx, cy] = stack.back();
            const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
            int order[4] = {0, 1, 2, 3};
            std::shuffle(order, order + 4, rng);
            bool moved = false;
            for (int k : order) {
                const int nx = cx + dirs[k][0], ny = cy + dirs[k][1];
                if (nx < 0 || ny < 0 || nx >= n || ny >= n || seen[static_cast<size_t>(ny) * n + nx])
                    continue;
                seen[static_cast<size_t>(ny) * n + nx] = 1;
                // From (0, 0) to (1, 0), this opens x 10 to 15, and the fill below opens x 2 to
                // 15, which includes the wall at 8 and 9.
                open(nx, ny);
                // Knock out the wall between the two lattice cells.
                FillRect(*grid, std::min(cx, nx) * pitch + 2, std::min(cy, ny) * pitch + 2,
                         std::max(cx, nx) * pitch + pitch, std::max(cy, ny) * pitch + pitch, 1);
                stack.emplace_back(nx, ny);
                moved = true;
                break;
            }
            if (!moved)
                stack.pop_back();
        }
        break;
    }
    }
    return grid;
}

std::unique_ptr<CZOLTMap> MapOverGrid(std::unique_ptr<CWalkGrid> grid)
{
    auto map = std::make_unique<CZOLTMap>();
    // The size must be read before the grid is moved into the map on the next line.
    map->SetPictureSize(grid->GetWidth() * grid->GetCellSize().x, grid->GetHeight() * grid->GetCellSize().y);
    map->SetWalkGrid(std::move(grid));
    return map;
}

// Keeps a reference to the walk help, which must outlive this object. ShortestLength reads only
// the copy made here, so later changes to the help do not reach it, while IsFree keeps asking the
// help itself.
COctileReference::COctileReference(const CZOLTWalkHelpMap& help, Cells cells)
    : m_help(help), m_cells(cells)
{
    const size_t count = static_cast<size_t>(help.GetWidth()) * static_cast<size_t>(help.GetHeight());
    m_free.resize(count);
    for (int32_t y = 0; y < help.GetHeight(); ++y)
        for (int32_t x = 0; x < help.GetWidth(); ++x)
            m_free[static_cast<size_t>(y) * static_cast<size_t>(help.GetWidth()) + static_cast<size_t>(x)] =
                IsFree(VyLib::IntPos(x, y)) ? 1 : 0;
    m_g.resize(count);
    // Stamp 0 means never reached, as the first search already runs with number 1.
    m_seen.assign(count, 0);
}

bool COctileReference::IsFree(const VyLib::IntPos& c) const
{
    if (m_cells == kGrid)
        return m_help.GetMap()->IsWalkableCell(c.x, c.y);
    return m_help.IsPassable(c, 1);
}

namespace {

// Cell k (1..n) of the straight walk from a to b, n the longer side: the
// minor coordinate as the walk computes it, truncated toward zero.
VyLib::IntPos LineCell(const VyLib::IntPos& a, int32_t dx, int32_t dy, int32_t k)
{
    // Multiplying before dividing keeps the fraction until the truncation: dx = 5, dy = -3, k = 2
    // gives -6 / 5 = -1, so the cell is a + (2, -1). At k = n the result is exactly b. A leg of
    // length 0 would divide by zero; the callers' loops from 1 to n never ask for one.
    if (std::abs(dx) >= std::abs(dy))
        return VyLib::IntPos(a.x + k * (dx > 0 ? 1 : -1), a.y + (k * (dx > 0 ? 1 : -1)) * dy / dx);
    return VyLib::IntPos(a.x + (k * (dy > 0 ? 1 : -1)) * dx / dy, a.y + k * (dy > 0 ? 1 : -1));
}

// Whether the walk from a to b enters a cell `free` refuses or steps
// diagonally past one.
template <class Free>
bool LegLeavesFreeCells(Free free, const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    const int32_t dx = b.x - a.x, dy = b.y - a.y;
    const int32_t n = std::max(std::abs(dx), std::abs(dy));
    VyLib::IntPos prev = a;
    if (!free(a.x, a.y))
        return true;
    for (int32_t k = 1; k <= n; ++k) {
        const VyLib::IntPos c = LineCell(a, dx, dy, k);
        if (!free(c.x, c.y))
            return true;
        // The minor coordinate changes by at most 1 per step, so two changes mean a diagonal.
        // Going from (4, 1) to (5, 2) requires both (5, 1) and (4, 2) to be free.
        if (c.x != prev.x && c.y != prev.y && (!free(c.x, prev.y) || !free(prev.x, c.y)))
            return true;
        prev = c;
    }
    return false;
}

} // namespace

bool LegCutsACorner(const CWalkGrid& grid, const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    return LegLeavesFreeCells([&grid](int32_t x, int32_t y) { return grid.IsWalkable(x, y); }, a, b);
}

bool LegCutsACorner(const CZOLTWalkHelpMap& help, const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    // The same clearance of 1 as in IsFree, so this test and a kWalkHelp search agree on which
    // cells are free.
    return LegLeavesFreeCells([&help](int32_t x, int32_t y) { return help.IsPassable(x, y, 1); }, a, b);
}

// A* over the copied cells. The estimate never exceeds the true cost: for an offset of (3, 1) it
// is 3414, just the two straight steps and one diagonal of an open field. It gives -1 when either
// end is blocked or the heap runs empty.
double COctileReference::ShortestLength(const VyLib::IntPos& from, const VyLib::IntPos& to)
{
    const int32_t width = m_help.GetWidth();
    const int32_t height = m_help.GetHeight();
    auto free = [&](int32_t x, int32_t y) {
        return x >= 0 && y >= 0 && x < width && y < height &&
               m_free[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] != 0;
    };
    if (!free(from.x, from.y) || !free(to.x, to.y))
        return -1.0;
    // Costs in thousandths of a cell, so that the diagonal is close to sqrt 2.
    auto estimate = [&to](int32_t x, int32_t y) -> uint64_t {
        const int32_t dx = std::abs(x - to.x), dy = std::abs(y - to.y);
        return 1000u * static_cast<uint64_t>(std::max(dx, dy)) + 414u * static_cast<uint64_t>(std::min(dx, dy));
    };
    // Odd indices are the diagonals; the corner test and the step cost below both depend on that
    // order.
    static const int kDx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    static const int kDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
    // A new number makes all older stamps stale at once, which spares clearing the arrays for each
    // search.
    ++m_search;
    // Heap entries: f above, the cell's key in the low kKeyBits bits.
    std::vector<uint64_t>& open = m_open;
    open.clear();
    // With f in the high bits, comparing whole entries orders them by f and then by key.
    // std::greater puts the smallest on top, and pop_heap must use the same comparison.
    auto push = [&open](uint64_t f, uint32_t key) {
        open.push_back((f << kKeyBits) | key);
        std::push_heap(open.begin(), open.end(), std::greater<uint64_t>());
    };
    const uint32_t start = static_cast<uint32_t>(from.y * width + from.x);
    const uint32_t goal = static_cast<uint32_t>(to.y * width + to.x);
    m_g[start] = 0;
    m_seen[start] = m_search;
    push(estimate(from.x, from.y), start);
    while (!open.empty()) {
        std::pop_heap(open.begin(), open.end(), std::greater<uint64_t>());
        const uint64_t top = open.back();
        open.pop_back();
        const uint32_t key = static_cast<uint32_t>(top & ((uint64_t{1} << kKeyBits) - 1));
        const int32_t x = static_cast<int32_t>(key % static_cast<uint32_t>(width));
        const int32_t y = static_cast<int32_t>(key / static_cast<uint32_t>(width));
        const uint64_t g = m_g[key];
        // A cheaper way to a cell pushes a second entry and leaves the first in the heap. If g
        // fell from 2000 to 1414, the old entry's f is 586 too high and it is skipped here.
        if ((top >> kKeyBits) > g + estimate(x, y))
            continue;   // an older, longer entry
        // Tested when popped, not when pushed, because a pushed goal may still be reached more
        // cheaply.
        if (key == goal)
            return static_cast<double>(g) / 1000.0;
        for (int j = 0; j < 8; ++j) {
            const int32_t nx = x + kDx[j], ny = y + kDy[j];
            if (!free(nx, ny))
                continue;
            // A diagonal that would cut a corner leads nowhere.
            if ((j & 1) && (!free(nx, y) || !free(x, ny)))
                continue;
            const uint32_t nk = static_cast<uint32_t>(ny * width + nx);
            const uint64_t ng = g + ((j & 1) ? 1414u : 1000u);
            // Ties are dropped as well, so equally long ways do not fill the heap with duplicates.
            if (m_seen[nk] == m_search && m_g[nk] <= ng)
                continue;
            m_seen[nk] = m_search;
            m_g[nk] = ng;
            push(ng + estimate(nx, ny), nk);
        }
    }
    return -1.0;
}

// `from` is a cell while the waypoints are pixels, hence the conversion. An empty route has length
// 0, and blocked cells are not looked at.
double RouteLength(const CZOLTWalkHelpMap& help, const VyLib::IntPos& from, const WaypointList& route)
{
    double length = 0.0;
    VyLib::IntPos at = from;
    for (const VyLib::IntPos& p : route) {
        const VyLib::IntPos c = help.PixelToCell(p);
        length += std::hypot(static_cast<double>(c.x - at.x), static_cast<double>(c.y - at.y));
        at = c;
    }
    return length;
}

// From (0, 0) to (3, 1) the walk goes through (1, 0) and (2, 0), then diagonally: about 3.41,
// where RouteLength gives 3.16. A waypoint in the current cell adds nothing.
double WalkedLength(const CZOLTWalkHelpMap& help, const VyLib::IntPos& from, const WaypointList& route)
{
    double length = 0.0;
    VyLib::IntPos at = from;
    for (const VyLib::IntPos& p : route) {
        const VyLib::IntPos to = help.PixelToCell(p);
        const int32_t dx = to.x - at.x, dy = to.y - at.y;
        const int32_t n = std::max(std::abs(dx), std::abs(dy));
        VyLib::IntPos prev = at;
        for (int32_t k = 1; k <= n; ++k) {
            const VyLib::IntPos c = LineCell(at, dx, dy, k);
            length += c.x != prev.x && c.y != prev.y ? 1.4142135623730951 : 1.0;
            prev = c;
        }
        at = to;
    }
    return length;
}
