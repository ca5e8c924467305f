// Route planning speed and quality on generated grids (open field, rooms and
// corridors, maze; 256, 512 and 768 cells square) and on benchmark-format
// maps named on the command line:
//
//   navigation_bench [--map=<file>]... [Google Benchmark options]
//
// Per grid: FindRegionPath over a fixed set of random reachable start/goal
// pairs (mean and 99th percentile microseconds per query, share of queries
// that reach the goal, route length over the shortest octile length), once
// with route tightening and once without, the walk-help build, and
// FindCellPath with ten blocking roles.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "game/map/WalkRole.h"
#include "tools/pathtool/GridMapFiles.h"

namespace {

class BenchRole : public CWalkRole {
public:
    BenchRole(VyLib::IntPos p, int walkSize) : m_position(p), m_walkSize(walkSize, walkSize) {}
    int SceneObjKind() const override { return kRoleKind; }
    VyLib::IntPos GetPosition() const override { return m_position; }
    VyLib::IntPos GetWalkSize() const override { return m_walkSize; }
    bool TestStandSpace(const VyLib::IntPos&, int) override { return false; }
    const std::vector<const CWalkRole*>& GetOverlapList() const override { return m_none; }
    void SetPosition(VyLib::IntPos p) { m_position = p; }

private:
    VyLib::IntPos m_position;
    VyLib::IntPos m_walkSize;
    std::vector<const CWalkRole*> m_none;
};

struct Query {
    VyLib::IntPos start;   // pixels
    VyLib::IntPos goal;
    double shortest = 0;   // cells
};

struct BenchGrid {
    std::string name;
    std::unique_ptr<CZOLTMap> map;
    std::unique_ptr<CZOLTWalkHelpMap> help;
    std::vector<Query> queries;
};

constexpr int kQueries = 100;

VyLib::IntPos CellCentrePixel(const VyLib::IntPos& c) { return VyLib::IntPos(c.x * 10 + 5, c.y * 10 + 5); }

void PickQueries(BenchGrid& grid)
{
    CZOLTWalkHelpMap& help = *grid.help;
    COctileReference reference(help);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> xs(0, help.GetWidth() - 1), ys(0, help.GetHeight() - 1);
    auto randomFree = [&]() {
        for (;;) {
            const VyLib::IntPos c(xs(rng), ys(rng));
            if (help.IsPassable(c, 1))
                return c;
        }
    };
    if (help.GetRegionCount() == 0)
        return;
    int attempts = 0;
    while (static_cast<int>(grid.queries.size()) < kQueries && attempts++ < 20 * kQueries) {
        const VyLib::IntPos s = randomFree(), g = randomFree();
        const double shortest = reference.ShortestLength(s, g);
        if (shortest > 0)
            grid.queries.push_back(Query{CellCentrePixel(s), CellCentrePixel(g), shortest});
    }
}

std::vector<std::unique_ptr<BenchGrid>>& Grids()
{
    static std::vector<std::unique_ptr<BenchGrid>> grids;
    return grids;
}

BenchGrid& AddGrid(const std::string& name, std::unique_ptr<CWalkGrid> walkGrid)
{
    auto grid = std::make_unique<BenchGrid>();
    grid->name = name;
    grid->map = MapOverGrid(std::move(walkGrid));
    grid->help = std::make_unique<CZOLTWalkHelpMap>(grid->map.get());
    PickQueries(*grid);
    Grids().push_back(std::move(grid));
    return *Grids().back();
}

double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const size_t index = std::min(samples.size() - 1, static_cast<size_t>(p * static_cast<double>(samples.size())));
    return samples[index];
}

double Mean(const std::vector<double>& samples)
{
    double sum = 0;
    for (double s : samples)
        sum += s;
    return samples.empty() ? 0 : sum / static_cast<double>(samples.size());
}

using Clock = std::chrono::steady_clock;

void BM_FindRegionPath(benchmark::State& state, BenchGrid* grid, bool tighten)
{
    CZOLTWalkHelpMap& help = *grid->help;
    help.SetRouteTightening(tighten);
    BenchRole role(VyLib::IntPos(), 0);
    const VyLib::IntRect noBounds(-1, -1, -1, -1);
    std::vector<double> micros;
    WaypointList route;
    for (auto _ : state) {
        for (const Query& q : grid->queries) {
            role.SetPosition(q.start);
            route.clear();
            const auto t0 = Clock::now();
            const bool reached = help.FindRegionPath(&role, q.goal, route, noBounds, false);
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(reached);
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    // Route quality, once, outside the timing.
    int reached = 0;
    double ratioSum = 0, ratioMax = 0;
    for (const Query& q : grid->queries) {
        role.SetPosition(q.start);
        route.clear();
        if (!help.FindRegionPath(&role, q.goal, route, noBounds, false) || route.empty() || route.back() != q.goal)
            continue;
        ++reached;
        const double ratio = RouteLength(help, help.PixelToCell(q.start), route) / q.shortest;
        ratioSum += ratio;
        ratioMax = std::max(ratioMax, ratio);
    }
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
    state.counters["mean_us"] = Mean(micros);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["queries"] = static_cast<double>(grid->queries.size());
    state.counters["reached_pct"] = grid->queries.empty() ? 0 : 100.0 * reached / grid->queries.size();
    state.counters["ratio_mean"] = reached ? ratioSum / reached : 0;
    state.counters["ratio_max"] = ratioMax;
    state.counters["regions"] = help.GetRegionCount();
    help.SetRouteTightening(true);
}

void BM_WalkHelpBuild(benchmark::State& state, BenchGrid* grid)
{
    for (auto _ : state) {
        CZOLTWalkHelpMap help(grid->map.get());
        benchmark::DoNotOptimize(help.GetRegionCount());
    }
}

// Ten roles of walk size 1 stand along the first leg of each route; the
// mover's next step is reported taken and the detour is planned.
void BM_FindCellPathTenRoles(benchmark::State& state, BenchGrid* grid)
{
    CZOLTWalkHelpMap& help = *grid->help;
    BenchRole role(VyLib::IntPos(), 0);
    struct Case {
        VyLib::IntPos start, step;
        WaypointList route;
        std::vector<BenchRole> others;
    };
    std::vector<Case> cases;
    for (const Query& q : grid->queries) {
        role.SetPosition(q.start);
        Case c;
        c.start = q.start;
        if (!help.FindRegionPath(&role, q.goal, c.route, VyLib::IntRect(-1, -1, -1, -1), false) || c.route.empty())
            continue;
        const VyLib::IntPos s = help.PixelToCell(q.start), w = help.PixelToCell(c.route.front());
        const int dx = w.x - s.x, dy = w.y - s.y;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        if (steps < 8)
            continue;
        c.step = CellCentrePixel(VyLib::IntPos(s.x + dx / steps, s.y + dy / steps));
        c.others.reserve(10);
        for (int i = 0; i < 10; ++i) {
            const int at = std::min(steps, 4 + i * 3);
            const VyLib::IntPos cell(s.x + dx * at / steps + (i % 3) - 1, s.y + dy * at / steps + (i % 2));
            c.others.emplace_back(CellCentrePixel(cell), 1);
        }
        // Break the leg into waypoints so that some are covered by the roles.
        WaypointList legs;
        for (int k = 2; k < steps; k += 3)
            legs.push_back(CellCentrePixel(VyLib::IntPos(s.x + dx * k / steps, s.y + dy * k / steps)));
        c.route.splice(c.route.begin(), legs);
        cases.push_back(std::move(c));
    }
    std::vector<double> micros;
    int detoured = 0;
    for (auto _ : state) {
        for (const Case& c : cases) {
            WaypointList route = c.route;
            std::vector<const CWalkRole*> others;
            for (const BenchRole& o : c.others)
                others.push_back(&o);
            role.SetPosition(c.start);
            const auto t0 = Clock::now();
            const auto result = help.FindCellPath(&role, c.step, route.begin(), others, route);
            const auto t1 = Clock::now();
            detoured += result != route.end();
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
    state.counters["mean_us"] = Mean(micros);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["cases"] = static_cast<double>(cases.size());
    state.counters["detour_pct"] = micros.empty() ? 0 : 100.0 * detoured / micros.size();
}

void RegisterGrid(BenchGrid& grid)
{
    benchmark::RegisterBenchmark(("FindRegionPath/" + grid.name).c_str(), BM_FindRegionPath, &grid, true)
        ->Unit(benchmark::kMillisecond);
    // The same queries without tightening: the routes as the region search
    // and the gate look-ahead give them.
    benchmark::RegisterBenchmark(("FindRegionPathUntightened/" + grid.name).c_str(), BM_FindRegionPath, &grid, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("WalkHelpBuild/" + grid.name).c_str(), BM_WalkHelpBuild, &grid)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("FindCellPathTenRoles/" + grid.name).c_str(), BM_FindCellPathTenRoles, &grid)
        ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    std::vector<std::string> mapFiles;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.compare(0, 6, "--map=") == 0)
            mapFiles.push_back(arg.substr(6));
        else
            rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    for (SyntheticGrid kind : {SyntheticGrid::OpenField, SyntheticGrid::Rooms, SyntheticGrid::Maze})
        for (int size : {256, 512, 768})
            RegisterGrid(AddGrid(std::string(SyntheticGridName(kind)) + "_" + std::to_string(size),
                                 MakeSyntheticGrid(kind, size, 2024u + static_cast<uint32_t>(size))));
    for (const std::string& file : mapFiles) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string error;
        auto grid = in ? ParseOctileMap(file, text.str(), error) : nullptr;
        if (!grid) {
            std::fprintf(stderr, "navigation_bench: %s\n", in ? error.c_str() : ("cannot read " + file).c_str());
            return 1;
        }
        const size_t slash = file.find_last_of('/');
        RegisterGrid(AddGrid(slash == std::string::npos ? file : file.substr(slash + 1), std::move(grid)));
    }

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
