// A map change on each sample map, as the map manager makes it behind the
// loading bar: the whole change (old map deleted, new map built with its
// picture, walk grid and walk help), and its three parts timed on their own:
// the picture (the map object and its map file), the walk grid (map name +
// ".wgm") and the walk help built over the grid. Arguments: 1 the village
// (4096 x 3072, streamed), 2 the forest (1600 x 1200, whole). The goal is
// under 100 ms for the village's whole change. Without a display no tile
// image is made, so the figures leave out decoding and uploading the
// forest's JPEG tiles and the village's first visible tiles.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/DymaticLoadMap.h"
#include "game/map/EntireMap.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/WalkGrid.h"
#include "game/map/ZOLTWalkHelpMap.h"

namespace {

class SampleMapHost : public CMapHost {
public:
    SampleMapHost() { SetMapHost(this); }
    ~SampleMapHost() override { SetMapHost(nullptr); }
    bool GetMapListRow(int32_t mapId, MapListRow& row) const override
    {
        if (mapId != 1 && mapId != 2) return false;
        row.type = mapId == 1 ? 1 : 3;
        row.viewAngle = 45.0f;
        row.mapName = mapId == 1 ? "village" : "forest";
        return true;
    }
    bool GetScreenSize(VyLib::IntPos& size) const override
    {
        size = VyLib::IntPos(1024, 768);
        return true;
    }
};

// The sample data root's bin/ as working folder, with the archive.
class SampleRoot {
public:
    SampleRoot() : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(std::filesystem::path(ZOLT_SAMPLE_DATA_ROOT) / "bin");
        ok = files.AddArchive("../ZOLTData.pak");
    }
    ~SampleRoot() { std::filesystem::current_path(m_previous); }

    bool ok = false;
    CPackFileSystem files;
    CGraphicsManager graphics;
    SampleMapHost host;

private:
    std::filesystem::path m_previous;
};

const char* MapName(int64_t id) { return id == 1 ? "village" : "forest"; }

std::unique_ptr<CZOLTMap> NewMap(int64_t id)
{
    if (id == 1) return std::make_unique<CDymaticLoadMap>();
    return std::make_unique<CEntireMap>();
}

void BM_MapChangeWhole(benchmark::State& state)
{
    SampleRoot root;
    CMapManager manager;
    // Each change goes from the other map, so that nothing is left over.
    const int32_t id = static_cast<int32_t>(state.range(0));
    const int32_t other = id == 1 ? 2 : 1;
    for (auto _ : state) {
        state.PauseTiming();
        manager.ChangeMap(other);
        state.ResumeTiming();
        if (!manager.ChangeMap(id)) {
            state.SkipWithError("the sample map did not open");
            break;
        }
    }
    state.SetLabel(MapName(id));
}

void BM_MapChangePicture(benchmark::State& state)
{
    SampleRoot root;
    for (auto _ : state) {
        std::unique_ptr<CZOLTMap> map = NewMap(state.range(0));
        map->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
        map->LoadMapData(MapName(state.range(0)));
        if (map->GetPixelWidth() == 0) {
            state.SkipWithError("the sample map's picture did not open");
            break;
        }
    }
    state.SetLabel(MapName(state.range(0)));
}

void BM_MapChangeWalkGrid(benchmark::State& state)
{
    SampleRoot root;
    const std::string file = std::string(MapName(state.range(0))) + ".wgm";
    const int32_t width = state.range(0) == 1 ? 4096 : 1600;
    const int32_t height = state.range(0) == 1 ? 3072 : 1200;
    for (auto _ : state) {
        CWalkGrid grid(file, width, height);
        benchmark::DoNotOptimize(grid.GetWidth());
        if (grid.GetWidth() == 0) {
            state.SkipWithError("the sample map's walk grid did not open");
            break;
        }
    }
    state.SetLabel(MapName(state.range(0)));
}

void BM_MapChangeWalkHelp(benchmark::State& state)
{
    SampleRoot root;
    std::unique_ptr<CZOLTMap> map = NewMap(state.range(0));
    map->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
    map->Open(MapName(state.range(0)), true);
    for (auto _ : state) {
        CZOLTWalkHelpMap help(map.get());
        benchmark::DoNotOptimize(help.GetWidth());
    }
    state.counters["cells"] = static_cast<double>(map->GetGridWidth()) * map->GetGridHeight();
    state.SetLabel(MapName(state.range(0)));
}

} // namespace

BENCHMARK(BM_MapChangeWhole)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapChangePicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapChangeWalkGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapChangeWalkHelp)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
