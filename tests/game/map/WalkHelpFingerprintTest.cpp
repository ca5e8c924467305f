// The walk help's regions, portals, clearance and routes on a few generated
// maps, folded into one number per map. The numbers were taken from the
// straightforward build (a quadtree of nodes kept for the walk help's life,
// a record per cell allocated up front); a faster build must give the very
// same navigation data and routes. A change of the routes on purpose changes
// the number, with a note why.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "game/map/ZOLTWalkHelpMap.h"
#include "tests/game/map/MapTestSupport.h"

namespace {

using MapTest::Centre;
using MapTest::MapFromArt;
using MapTest::OpenArt;
using MapTest::TestRole;
using VyLib::IntPos;
using VyLib::IntRect;

class Fingerprint {
public:
    void Add(int64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            m_hash ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
            m_hash *= 1099511628211ull;
        }
    }
    void Add(const IntPos& p) { Add(p.x), Add(p.y); }
    void Add(const IntRect& r) { Add(r.left), Add(r.top), Add(r.right), Add(r.bottom); }
    uint64_t Value() const { return m_hash; }

private:
    uint64_t m_hash = 14695981039346656037ull;
};

// Only the standard engine's raw output is used, so the maps are the same everywhere.
int Pick(std::mt19937& rng, int lo, int hi) { return lo + static_cast<int>(rng() % static_cast<uint32_t>(hi - lo + 1)); }

void Fill(std::vector<std::string>& art, int x0, int y0, int x1, int y1, char c)
{
    const int h = static_cast<int>(art.size()), w = static_cast<int>(art[0].size());
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
            art[static_cast<size_t>(y)][static_cast<size_t>(x)] = c;
}

// Rooms behind walls 2 thick with doors, strewn with rocks.
std::vector<std::string> Rooms(int w, int h, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<std::string> art = OpenArt(w, h);
    for (int x = 14; x < w; x += 14)
        Fill(art, x, 0, x + 2, h, '#');
    for (int y = 12; y < h; y += 12)
        Fill(art, 0, y, w, y + 2, '#');
    for (int y = 0; y < h; y += 12)
        for (int x = 0; x < w; x += 14) {
            const int dx = x + Pick(rng, 1, 9), dy = y + Pick(rng, 1, 7);
            Fill(art, dx, y + 12, dx + Pick(rng, 2, 5), y + 14, '.');
            Fill(art, x + 14, dy, x + 16, dy + Pick(rng, 2, 5), '.');
        }
    for (int i = 0; i < w * h / 60; ++i) {
        const int x = Pick(rng, 0, w - 1), y = Pick(rng, 0, h - 1);
        Fill(art, x, y, x + Pick(rng, 1, 3), y + Pick(rng, 1, 3), '#');
    }
    return art;
}

// Single blocked cells scattered over an open field.
std::vector<std::string> Scatter(int w, int h, unsigned seed, int percent)
{
    std::mt19937 rng(seed);
    std::vector<std::string> art = OpenArt(w, h);
    for (auto& row : art)
        for (char& c : row)
            if (Pick(rng, 0, 99) < percent)
                c = '#';
    return art;
}

uint64_t FingerprintOf(const std::vector<std::string>& art, unsigned seed)
{
    auto map = MapFromArt(art);
    CZOLTWalkHelpMap help(map.get());
    Fingerprint f;
    f.Add(help.GetRegionCount());
    for (int id = 0; id < help.GetRegionCount(); ++id) {
        const WalkRegion& r = help.GetRegion(id);
        f.Add(r.rect);
        f.Add(r.id);
        for (const RegionPortal& p : r.portals) {
            f.Add(p.neighbour);
            f.Add(p.cost);
            f.Add(p.cell);
        }
    }
    for (int y = 0; y < help.GetHeight(); ++y)
        for (int x = 0; x < help.GetWidth(); ++x) {
            f.Add(help.GetClearance(x, y));
            f.Add(help.GetCellRegion(x, y));
        }

    std::mt19937 rng(seed);
    auto anyCell = [&]() { return IntPos(Pick(rng, 0, help.GetWidth() - 1), Pick(rng, 0, help.GetHeight() - 1)); };
    TestRole role;
    for (int i = 0; i < 120; ++i) {
        const IntPos s = anyCell(), t = anyCell();
        role.SetPosition(Centre(s.x, s.y));
        for (bool tighten : {true, false}) {
            help.SetRouteTightening(tighten);
            WaypointList list;
            f.Add(help.FindRegionPath(&role, Centre(t.x, t.y), list, IntRect(-1, -1, -1, -1), false));
            for (const IntPos& p : list)
                f.Add(p);
            f.Add(-7);
        }
        // A detour around two roles standing on the straight way to t.
        const TestRole a(Centre((2 * s.x + t.x) / 3, (2 * s.y + t.y) / 3), 1);
        const TestRole b(Centre((s.x + 2 * t.x) / 3, (s.y + 2 * t.y) / 3), 0);
        WaypointList route = {Centre((2 * s.x + t.x) / 3, (2 * s.y + t.y) / 3), Centre(t.x, t.y)};
        const auto result = help.FindCellPath(&role, Centre(s.x, s.y), route.begin(), {&a, &b}, route);
        f.Add(result == route.end() ? -1 : static_cast<int64_t>(std::distance(route.begin(), result)));
        for (const IntPos& p : route)
            f.Add(p);
        f.Add(-9);
    }
    help.SetRouteTightening(true);
    return f.Value();
}

TEST(WalkHelpFingerprintTest, RegionsPortalsClearanceAndRoutesStayAsTheyWere)
{
    struct Case {
        const char* name;
        std::vector<std::string> art;
        uint64_t expected;
    };
    const Case cases[] = {
        {"rooms 70 x 50", Rooms(70, 50, 1), 9953431949226836503ull},
        {"rooms 129 x 97", Rooms(129, 97, 2), 1924611817590846679ull},
        // Changed when partial walks toward a target no longer end where the
        // straight walk to them crosses a blocked cell.
        {"scatter 64 x 64, 3 %", Scatter(64, 64, 3, 3), 1989846595523659771ull},
        {"scatter 45 x 80, 10 %", Scatter(45, 80, 4, 10), 12005043474950427063ull},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, FingerprintOf(c.art, 99)) << c.name;
}

} // namespace
