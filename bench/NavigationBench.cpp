// Route planning speed and quality on generated grids (open field, rooms and
// corridors, maze; 256, 512 and 768 cells square) and on benchmark-format
// maps named on the command line:
//
//   navigation_bench [--map=<file>]... [Google Benchmark options]
//
// Per grid: FindRegionPath over a fixed set of random reachable start/goal
// pairs, once with route tightening and once with the plain planner; the
// walk-help build (time, and the heap it takes at its peak and keeps
// afterwards); and FindCellPath with ten blocking roles.
//
// Time: mean_us and p99_us per query over all queries, and the 99th
// percentile apart over the queries whose route reaches the goal
// (p99_answered_us) and over those that fail (p99_failed_us, with
// failed_queries counting them: a failed plan costs the most, the whole
// search runs out).
//
// Quality is what a role walks: every leg steps through the cells of its
// straight line, 1 a straight step and 1.414 a diagonal one
// (WalkedLength), compared with the shortest 8-connected path over every
// walkable cell of the grid (no corner cutting). The pairs of the timing are
// drawn from the cells the walk help keeps (clearance >= 1): reached_pct,
// walked_ratio_mean, walked_ratio_max. A second set is drawn from every
// walkable cell, among pairs connected over walkable cells: cover_pct
// (walkable cells inside regions), answered_pct (pairs whose route reaches
// the goal), all_walked_ratio_mean and all_walked_ratio_max. corner_cuts
// counts routes of both sets with a leg that enters a cell a role may not
// enter (blocked, or without room: clearance 0) or steps diagonally past one;
// failed_cuts those among the failed plans.
// Each benchmark runs for at least 0.2 s; the whole program for about half a
// minute, most of it spent finding the shortest paths to compare with.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <new>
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

// Heap in use and its peak, counted by the program's operator new/delete.
std::atomic<int64_t> g_heapInUse{0};
std::atomic<int64_t> g_heapPeak{0};

void* CountedAlloc(size_t size)
{
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    const int64_t now = g_heapInUse += static_cast<int64_t>(malloc_usable_size(p));
    int64_t peak = g_heapPeak.load();
    while (now > peak && !g_heapPeak.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void CountedFree(void* p)
{
    if (!p)
        return;
    g_heapInUse -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}

void* operator new(size_t size) { return CountedAlloc(size); }
void* operator new[](size_t size) { return CountedAlloc(size); }
void operator delete(void* p) noexcept { CountedFree(p); }
void operator delete[](void* p) noexcept { CountedFree(p); }
void operator delete(void* p, size_t) noexcept { CountedFree(p); }
void operator delete[](void* p, size_t) noexcept { CountedFree(p); }

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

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
    double optimum = 0;    // cells, over every walkable cell
};

struct BenchGrid {
    std::string name;
    std::unique_ptr<CZOLTMap> map;
    std::unique_ptr<CZOLTWalkHelpMap> help;
    std::vector<Query> queries;      // between cells the walk help keeps
    std::vector<Query> allQueries;   // between any connected walkable cells
    double coverPct = 0;
    // The first build of the grid in this process, on memory not used before.
    double coldMs = 0;
    double coldPeakMiB = 0;
    double keptMiB = 0;
};

constexpr int kQueries = 100;

using Clock = std::chrono::steady_clock;

VyLib::IntPos CellCentrePixel(const VyLib::IntPos& c) { return VyLib::IntPos(c.x * 10 + 5, c.y * 10 + 5); }

// kQueries pairs of cells that `cells` accepts and that are connected over
// them, with the shortest path over every walkable cell.
std::vector<Query> PickQueries(CZOLTWalkHelpMap& help, COctileReference::Cells cells)
{
    std::vector<Query> queries;
    COctileReference reference(help, cells);
    COctileReference everyCell(help, COctileReference::kGrid);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> xs(0, help.GetWidth() - 1), ys(0, help.GetHeight() - 1);
    auto randomFree = [&]() {
        for (;;) {
            const VyLib::IntPos c(xs(rng), ys(rng));
            if (reference.IsFree(c))
                return c;
        }
    };
    if (help.GetRegionCount() == 0)
        return queries;
    int attempts = 0;
    while (static_cast<int>(queries.size()) < kQueries && attempts++ < 20 * kQueries) {
        const VyLib::IntPos s = randomFree(), g = randomFree();
        if (reference.ShortestLength(s, g) > 0)
            queries.push_back(Query{CellCentrePixel(s), CellCentrePixel(g), everyCell.ShortestLength(s, g)});
    }
    return queries;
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
    const int64_t before = g_heapInUse.load();
    g_heapPeak = before;
    const auto t0 = Clock::now();
    grid->help = std::make_unique<CZOLTWalkHelpMap>(grid->map.get());
    grid->coldMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    grid->coldPeakMiB = static_cast<double>(g_heapPeak.load() - before) / kMiB;
    grid->keptMiB = static_cast<double>(g_heapInUse.load() - before) / kMiB;

    const CZOLTWalkHelpMap& help = *grid->help;
    int64_t free = 0, covered = 0;
    for (int32_t y = 0; y < help.GetHeight(); ++y)
        for (int32_t x = 0; x < help.GetWidth(); ++x)
            if (grid->map->IsWalkableCell(x, y)) {
                ++free;
                covered += help.GetCellRegion(x, y) != -1;
            }
    grid->coverPct = free ? 100.0 * static_cast<double>(covered) / static_cast<double>(free) : 0;
    grid->queries = PickQueries(*grid->help, COctileReference::kWalkHelp);
    grid->allQueries = PickQueries(*grid->help, COctileReference::kGrid);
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

void BM_FindRegionPath(benchmark::State& state, BenchGrid* grid, bool tighten)
{
    CZOLTWalkHelpMap& help = *grid->help;
    help.SetRouteTightening(tighten);
    BenchRole role(VyLib::IntPos(), 0);
    const VyLib::IntRect noBounds(-1, -1, -1, -1);
    std::vector<double> micros, answeredMicros, failedMicros;
    WaypointList route;
    if (grid->queries.empty()) {
        state.SkipWithError("no pair of connected cells to plan between (no regions?)");
        help.SetRouteTightening(true);
        return;
    }
    for (auto _ : state) {
        for (const Query& q : grid->queries) {
            role.SetPosition(q.start);
            route.clear();
            const auto t0 = Clock::now();
            const bool reached = help.FindRegionPath(&role, q.goal, route, noBounds, false);
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(reached);
            const double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
            micros.push_back(us);
            (reached && !route.empty() && route.back() == q.goal ? answeredMicros : failedMicros).push_back(us);
        }
    }
    // Route quality, once, outside the timing.
    struct Quality {
        int reached = 0;
        int cuts = 0;
        int failedCuts = 0;
        double ratioSum = 0, ratioMax = 0;
    };
    auto measure = [&](const std::vector<Query>& queries) {
        Quality q;
        for (const Query& query : queries) {
            role.SetPosition(query.start);
            route.clear();
            const bool ok = help.FindRegionPath(&role, query.goal, route, noBounds, false);
            const bool answered = ok && !route.empty() && route.back() == query.goal;
            VyLib::IntPos from = help.PixelToCell(query.start);
            bool cut = false;
            for (const VyLib::IntPos& p : route) {
                cut = cut || LegCutsACorner(help, from, help.PixelToCell(p));
                from = help.PixelToCell(p);
            }
            q.cuts += cut;
            q.failedCuts += cut && !answered;
            if (!answered || query.optimum <= 0)
                continue;
            ++q.reached;
            const double ratio = WalkedLength(help, help.PixelToCell(query.start), route) / query.optimum;
            q.ratioSum += ratio;
            q.ratioMax = std::max(q.ratioMax, ratio);
        }
        return q;
    };
    const Quality kept = measure(grid->queries);
    const Quality all = measure(grid->allQueries);
    help.SetRouteTightening(true);
    // Routes between cells the walk help keeps, all unanswered: the planner
    // timed is broken, not slow or fast.
    if (kept.reached == 0) {
        state.SkipWithError("no route reached its goal");
        return;
    }
    auto pct = [](int n, size_t of) { return of ? 100.0 * n / static_cast<double>(of) : 0; };
    state.SetItemsProcessed(static_cast<int64_t>(micros.size()));
    state.counters["mean_us"] = Mean(micros);
    state.counters["p99_us"] = Percentile(micros, 0.99);
    state.counters["p99_answered_us"] = Percentile(answeredMicros, 0.99);
    state.counters["p99_failed_us"] = Percentile(failedMicros, 0.99);
    state.counters["failed_queries"] = static_cast<double>(grid->queries.size() - static_cast<size_t>(kept.reached));
    state.counters["queries"] = static_cast<double>(grid->queries.size());
    state.counters["reached_pct"] = pct(kept.reached, grid->queries.size());
    state.counters["walked_ratio_mean"] = kept.reached ? kept.ratioSum / kept.reached : 0;
    state.counters["walked_ratio_max"] = kept.ratioMax;
    state.counters["cover_pct"] = grid->coverPct;
    state.counters["answered_pct"] = pct(all.reached, grid->allQueries.size());
    state.counters["all_walked_ratio_mean"] = all.reached ? all.ratioSum / all.reached : 0;
    state.counters["all_walked_ratio_max"] = all.ratioMax;
    state.counters["corner_cuts"] = kept.cuts + all.cuts;
    state.counters["failed_cuts"] = kept.failedCuts + all.failedCuts;
    state.counters["regions"] = help.GetRegionCount();
}

void BM_WalkHelpBuild(benchmark::State& state, BenchGrid* grid)
{
    double peakMiB = 0;
    for (auto _ : state) {
        const int64_t before = g_heapInUse.load();
        g_heapPeak = before;
        CZOLTWalkHelpMap help(grid->map.get());
        benchmark::DoNotOptimize(help.GetRegionCount());
        peakMiB = std::max(peakMiB, static_cast<double>(g_heapPeak.load() - before) / kMiB);
        if (help.GetRegionCount() == 0) {
            state.SkipWithError("the walk help built no region over the grid");
            break;
        }
    }
    state.counters["peak_MiB"] = peakMiB;
    state.counters["kept_MiB"] = grid->keptMiB;
    state.counters["cold_ms"] = grid->coldMs;
    state.counters["cold_peak_MiB"] = grid->coldPeakMiB;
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
    if (cases.empty()) {
        state.SkipWithError("no route with a first leg long enough to stand ten roles on");
        return;
    }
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
        ->Unit(benchmark::kMillisecond)->MinTime(0.2);
    // The same queries with the plain planner (tightening off): the region
    // distance as the estimate, the full gate look-ahead, no tightening.
    benchmark::RegisterBenchmark(("FindRegionPathPlain/" + grid.name).c_str(), BM_FindRegionPath, &grid, false)
        ->Unit(benchmark::kMillisecond)->MinTime(0.2);
    benchmark::RegisterBenchmark(("WalkHelpBuild/" + grid.name).c_str(), BM_WalkHelpBuild, &grid)
        ->Unit(benchmark::kMillisecond)->MinTime(0.2);
    benchmark::RegisterBenchmark(("FindCellPathTenRoles/" + grid.name).c_str(), BM_FindCellPathTenRoles, &grid)
        ->Unit(benchmark::kMillisecond)->MinTime(0.2);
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
