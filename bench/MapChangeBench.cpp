// A map change on each sample map. Arguments: 1 the village (4096 x 3072,
// streamed), 2 the forest (1600 x 1200, whole).
//
// In the running game (BM_MapChangeInGame, needs an X server: run with
// DISPLAY set and ALSOFT_DRIVERS=null): the program is started as it runs,
// a new game is started in the village, and the game area's own map change
// is asked for, as a script or a connection asks; the time runs from the
// request to the end of the first frame that draws the new map. That is
// what a player waits: the loading screen's redraws (each draws the whole
// screen and renders an engine frame), the tiles' images, the map objects,
// the roles and the map's scripts. The forest's first-visit cut-scene
// counts as seen. The goal is under 100 ms ("median_ms", "p99_ms" of the
// changes). Beside it: "progress_reports" (the loading bar's reports per
// change, from the log's "Loading" lines), "redraws" (the engine frames
// rendered while the loading screen shows, per change), "redraw_ms" (the
// mean of one) and "change_without_redraws_ms" (the change less its
// redraws). The hero's walk to a connection is left out: the change is
// asked for as the connection asks it.
//
// Headless, as the map manager makes it behind the loading bar
// (BM_MapChangeHeadless_NoImagesNoRedraws): the whole change (old map
// deleted, new map built with its picture, walk grid and walk help), and
// its three parts timed on their own: the picture (the map object and its
// map file), the walk grid (map name + ".wgm") and the walk help built over
// the grid. Without a display no tile image is made and nothing is drawn,
// so these leave out decoding and uploading the forest's JPEG tiles, the
// village's first visible tiles and every redraw of the loading screen.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <OGRE/OgreFrameListener.h>
#include <OGRE/OgreRoot.h>

#include "bench/ProgramDriver.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/DymaticLoadMap.h"
#include "game/map/EntireMap.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/WalkGrid.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "script/EventFlagManager.h"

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

// The sample's story flag of the forest's first-visit cut-scene.
constexpr int32_t kForestSceneSeenFlag = 22;

using Clock = std::chrono::steady_clock;
using Program = BenchSupport::ProgramDriver;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The running game's map is the given one and no change waits.
bool OnMap(int32_t id)
{
    const CGameArea* area = GetGameArea();
    const CMapManager* maps = GetMapManager();
    return area && maps && maps->GetCurrentMap() && maps->GetCurrentMapId() == id && !area->IsMapChangePending();
}

// The program's log from a byte offset on.
std::string LogFrom(std::streamoff offset)
{
    const CLogSystem* log = GetLogSystem();
    std::ifstream in(log ? log->GetFileName() : std::string(), std::ios::binary);
    in.seekg(offset);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::streamoff LogSize()
{
    const CLogSystem* log = GetLogSystem();
    std::ifstream in(log ? log->GetFileName() : std::string(), std::ios::binary | std::ios::ate);
    return in ? static_cast<std::streamoff>(in.tellg()) : 0;
}

int CountReports(const std::string& log)
{
    int count = 0;
    for (size_t at = log.find("] : Loading "); at != std::string::npos; at = log.find("] : Loading ", at + 1)) ++count;
    return count;
}

// Times every engine frame from its start to its end and tells the loading
// screen's redraws (rendered while the loading screen is shown) from the
// game's frames.
class EngineFrameClock : public Ogre::FrameListener {
public:
    EngineFrameClock() { Ogre::Root::getSingleton().addFrameListener(this); }
    ~EngineFrameClock() override
    {
        if (Ogre::Root* root = Ogre::Root::getSingletonPtr()) root->removeFrameListener(this);
    }
    bool frameStarted(const Ogre::FrameEvent&) override
    {
        const CGameStateController* play = GetGameStateController();
        m_loading = play && play->IsLoadingShown();
        m_start = Clock::now();
        return true;
    }
    bool frameEnded(const Ogre::FrameEvent&) override
    {
        if (m_loading) {
            ++redraws;
            redrawMs += Millis(Clock::now() - m_start);
        }
        return true;
    }
    void Reset() { redraws = 0, redrawMs = 0; }

    int redraws = 0;
    double redrawMs = 0;

private:
    bool m_loading = false;
    Clock::time_point m_start;
};

void BM_MapChangeInGame(benchmark::State& state)
{
    const int32_t id = static_cast<int32_t>(state.range(0));
    const int32_t other = id == 1 ? 2 : 1;
    Program program;
    std::string error = program.Start();
    if (error.empty() && !program.ToMainMenu()) error = "the title's main menu did not come";
    if (error.empty() && !program.ToDifficultyChoice()) error = "the difficulty choice did not come";
    if (error.empty() && !program.ClickButton("NormalBtn")) error = "no normal difficulty button";
    if (error.empty() && program.RunFramesUntil([] { return OnMap(1); }) == 0) error = "the new game never drew the village";
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    // A story holds map changes back: the intro is skipped, and the forest's
    // cut-scene counts as seen (a player's later visits), so that every
    // change is the same change.
    program.SkipIntroStory();
    if (CEventFlagManager* flags = GetEventFlagManager()) flags->SetFlagDirect(kForestSceneSeenFlag, 1);
    EngineFrameClock frames;
    double changeSum = 0, redrawSum = 0, loggedSum = 0, renderedSum = 0;
    std::vector<double> changes;
    for (auto _ : state) {
        // From the other map, so that the change builds everything.
        GetGameArea()->RequestMapChange(other);
        if (program.RunFramesUntil([other] { return OnMap(other); }) == 0) {
            state.SkipWithError("the change to the other map never ended");
            break;
        }
        const std::streamoff logAt = LogSize();
        frames.Reset();
        const Clock::time_point start = Clock::now();
        GetGameArea()->RequestMapChange(id);
        const int drawn = program.RunFramesUntil([id] { return OnMap(id); });
        const double ms = Millis(Clock::now() - start);
        state.SetIterationTime(ms / 1000.0);
        if (drawn == 0) {
            state.SkipWithError("the map change never ended");
            break;
        }
        changeSum += ms;
        changes.push_back(ms);
        redrawSum += frames.redrawMs;
        renderedSum += frames.redraws;
        loggedSum += CountReports(LogFrom(logAt));
    }
    const double n = state.iterations() ? static_cast<double>(state.iterations()) : 1.0;
    if (!changes.empty()) {
        std::sort(changes.begin(), changes.end());
        state.counters["median_ms"] = changes[changes.size() / 2];
        state.counters["p99_ms"] = changes[std::min(changes.size() - 1, changes.size() * 99 / 100)];
    }
    state.counters["change_ms"] = changeSum / n;
    state.counters["progress_reports"] = loggedSum / n;
    state.counters["redraws"] = renderedSum / n;
    state.counters["redraws_ms"] = redrawSum / n;
    state.counters["redraw_ms"] = renderedSum > 0 ? redrawSum / renderedSum : 0;
    state.counters["change_without_redraws_ms"] = (changeSum - redrawSum) / n;
    state.SetLabel(MapName(id));
}

void BM_MapChangeHeadless_NoImagesNoRedraws(benchmark::State& state)
{
    SampleRoot root;
    if (!root.ok) {
        state.SkipWithError("the sample archive did not open");
        return;
    }
    CMapManager manager;
    // Each change goes from the other map, so that nothing is left over.
    const int32_t id = static_cast<int32_t>(state.range(0));
    const int32_t other = id == 1 ? 2 : 1;
    for (auto _ : state) {
        state.PauseTiming();
        const bool fromOther = manager.ChangeMap(other);
        state.ResumeTiming();
        if (!fromOther) {
            state.SkipWithError("the other sample map did not open");
            break;
        }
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
    if (!root.ok) {
        state.SkipWithError("the sample archive did not open");
        return;
    }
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
    if (!root.ok) {
        state.SkipWithError("the sample archive did not open");
        return;
    }
    const std::string file = std::string(MapName(state.range(0))) + ".wgm";
    const int32_t width = state.range(0) == 1 ? 4096 : 1600;
    const int32_t height = state.range(0) == 1 ? 3072 : 1200;
    // A grid whose file does not load stands all blocked with its size:
    // the file is tried on its own first.
    CWalkGrid probe(width, height, 10, 10);
    if (!probe.Load(file)) {
        state.SkipWithError("the sample map's walk grid did not open");
        return;
    }
    for (auto _ : state) {
        CWalkGrid grid(file, width, height);
        benchmark::DoNotOptimize(grid.GetWidth());
    }
    state.SetLabel(MapName(state.range(0)));
}

void BM_MapChangeWalkHelp(benchmark::State& state)
{
    SampleRoot root;
    std::unique_ptr<CZOLTMap> map = NewMap(state.range(0));
    map->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
    map->Open(MapName(state.range(0)), true);
    CWalkGrid probe(1, 1, 10, 10);
    if (!root.ok || map->GetPixelWidth() == 0 || !probe.Load(std::string(MapName(state.range(0))) + ".wgm")) {
        state.SkipWithError("the sample map's picture or walk grid did not open");
        return;
    }
    for (auto _ : state) {
        CZOLTWalkHelpMap help(map.get());
        benchmark::DoNotOptimize(help.GetWidth());
        if (help.GetRegionCount() == 0) {
            state.SkipWithError("the walk help built no region");
            break;
        }
    }
    state.counters["cells"] = static_cast<double>(map->GetGridWidth()) * map->GetGridHeight();
    state.SetLabel(MapName(state.range(0)));
}

} // namespace

BENCHMARK(BM_MapChangeInGame)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_MapChangeHeadless_NoImagesNoRedraws)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapChangePicture)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapChangeWalkGrid)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapChangeWalkHelp)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
