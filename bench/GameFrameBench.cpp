// The running game under an X server (run with DISPLAY set, e.g. under
// xvfb-run, and ALSOFT_DRIVERS=null), on the sample data root, through the
// program's own path: the application object is built and started as the
// program does, the intro is clicked away, "Start" and then the normal
// difficulty are clicked on the title, the loading screen builds the game
// and the global script's game start takes it to the village.
//
// BM_NewGameToFirstVillageFrame: from the click on the difficulty to the end
// of the first frame that draws the village (the loading screen's load, the
// map-switch screen and the map change included); every iteration starts a
// fresh application, so each one is a first game after start-up. Beside
// the time, the processor time of all the process's threads over the same
// span ("cpu_ms", and "cpu_per_wall").
//
// BM_VillageFrame_600Frames: once the village has run for two seconds, 600
// whole frames of the application (tick with the game's frame, drawing,
// rendering and the buffer swap), the mouse resting over the middle of the
// map, on the real clock as a player has it. The frame times' median and
// 99th percentile are counters, the rate is frames per second, and the
// processor time of all threads per frame and per iteration (see
// bench/FrameTiming.h); "draw_calls_per_frame" counts every draw of a frame
// on every render target (the window's and the textures rendered into on
// the way, "texture_draw_calls_per_frame" those alone; the goal is at most
// 25 for the standing frame), "sprite_batches_per_frame" the sprite
// batcher's share; "roles" and "scene_objects" say what the village held,
// since whatever the game places there is what is measured.
//
// BM_VillageWalkFrame_600Frames_FixedStep60Hz: the same frames while the
// hero walks back and forth across the village (see below), the whole run
// on a clock that advances a sixtieth of a second per frame, so that each
// run walks the same walk frame by frame whatever the frames cost.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>

#include "bench/FrameTiming.h"
#include "bench/ProgramDriver.h"
#include "tests/support/DrawCallCounter.h"
#include "engine/app/OgreEngineAdapter.h"
#include "engine/graphics/Ogre2dManager.h"
#include "game/flow/session/GameArea.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"

namespace {

using Clock = std::chrono::steady_clock;
using Program = BenchSupport::ProgramDriver;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// True after the tick of a frame once a map is current and no map change
// waits: that frame draws the map.
bool MapIsCurrent()
{
    const CGameArea* area = GetGameArea();
    const CMapManager* maps = GetMapManager();
    return area && maps && maps->GetCurrentMap() && !area->IsMapChangePending();
}

// The current map's name in the map list ("village" for the first map of a new game).
std::string CurrentMapName()
{
    const CMapManager* maps = GetMapManager();
    MapListRow row;
    return maps && GetMapHost().GetMapListRow(maps->GetCurrentMapId(), row) ? row.mapName : std::string();
}

// Starts the program (on the fixed frame clock when asked) and brings it to
// the difficulty choice; an error text when it did not get there.
std::string StartToDifficultyChoice(Program& program, bool fixedClock = false)
{
    std::string error = program.Start();
    if (!error.empty()) return error;
    if (fixedClock) program.UseFixedFrameClock();
    if (!program.ToMainMenu()) return "the title's main menu did not come";
    if (!program.ToDifficultyChoice()) return "the difficulty choice did not come";
    return std::string();
}

void BM_NewGameToFirstVillageFrame(benchmark::State& state)
{
    double wallSeconds = 0.0, cpuTotalMs = 0.0;
    for (auto _ : state) {
        // Only the span from the click on is timed (manual time).
        Program program;
        const std::string error = StartToDifficultyChoice(program);
        if (!error.empty()) {
            state.SkipWithError(error.c_str());
            break;
        }
        const double cpuStart = BenchSupport::ProcessCpuMs();
        const Clock::time_point start = Clock::now();
        if (!program.ClickButton("NormalBtn")) {
            state.SkipWithError("no normal difficulty button");
            break;
        }
        const int frames = program.RunFramesUntil(MapIsCurrent);
        const double wall = Seconds(Clock::now() - start);
        const double cpuMs = BenchSupport::ProcessCpuMs() - cpuStart;
        state.SetIterationTime(wall);
        wallSeconds += wall;
        cpuTotalMs += cpuMs;
        if (frames == 0) {
            state.SkipWithError("the new game never drew its first map");
            break;
        }
        if (CurrentMapName() != "village") {
            state.SkipWithError("the new game did not start in the village");
            break;
        }
        // Frames from the click to the village's first, the loading screen's included.
        state.counters["frames"] = frames;
    }
    if (state.iterations() > 0 && wallSeconds > 0.0) {
        state.counters["cpu_ms"] = cpuTotalMs / static_cast<double>(state.iterations());
        state.counters["cpu_per_wall"] = cpuTotalMs / (wallSeconds * 1000.0);
    }
}
BENCHMARK(BM_NewGameToFirstVillageFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Starts a new game on the normal difficulty and lets the village settle
// (tiles streamed in, roles placed and walking) for two seconds (120 frames
// on the fixed clock), the mouse resting over the middle of the map; an
// error text when it did not get there.
std::string StartInVillage(Program& program, bool fixedClock)
{
    std::string error = StartToDifficultyChoice(program, fixedClock);
    if (error.empty() && !program.ClickButton("NormalBtn")) error = "no normal difficulty button";
    if (error.empty() && program.RunFramesUntil(MapIsCurrent) == 0) error = "the new game never drew its first map";
    if (error.empty() && CurrentMapName() != "village") error = "the new game did not start in the village";
    if (!error.empty()) return error;
    program.SkipIntroStory();
    program.MoveMouse(512, 384);
    if (fixedClock) {
        for (int i = 0; i < 120; ++i) program.Frame();
        return std::string();
    }
    const Clock::time_point settle = Clock::now();
    while (Seconds(Clock::now() - settle) < 2.0) program.Frame();
    return std::string();
}

// Starts a game in the village, times 600 frames, each run by `frame`,
// and counts what the village held; false (the run skipped with the
// reason) when the game did not get there or left it while timed.
template <class Frame>
bool TimeVillageFrames(benchmark::State& state, Program& program, bool fixedClock, Frame&& frame)
{
    const std::string error = StartInVillage(program, fixedClock);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return false;
    }
    // Draw calls: the sprite batcher's and the whole frame's on every render
    // target (the window's 3-D objects and sprite batches, and whatever is
    // rendered into textures on the way: shadows, previews), as OGRE counts
    // them target by target; those into textures also apart.
    const auto* engine = dynamic_cast<const COgreEngineAdapter*>(program.Application().GetEngineAdapter());
    Ogre2dManager* batcher = engine ? engine->GetSpriteBatcher() : nullptr;
    TestSupport::DrawCallCounter draws;
    int64_t spriteBatches = 0, drawCalls = 0, textureDrawCalls = 0, counted = 0;
    BenchSupport::TimeFrames(state, 600, [&] {
        if (batcher) batcher->ResetBatchCount();
        draws.Reset();
        frame();
        if (batcher) spriteBatches += static_cast<int64_t>(batcher->GetBatchCount());
        drawCalls += static_cast<int64_t>(draws.Draws());
        textureDrawCalls += static_cast<int64_t>(draws.DrawsIntoTextures());
        ++counted;
    });
    if (counted > 0) {
        state.counters["sprite_batches_per_frame"] = static_cast<double>(spriteBatches) / static_cast<double>(counted);
        state.counters["draw_calls_per_frame"] = static_cast<double>(drawCalls) / static_cast<double>(counted);
        state.counters["texture_draw_calls_per_frame"] =
            static_cast<double>(textureDrawCalls) / static_cast<double>(counted);
    }
    // Frames that drew nothing measured no frame of the village.
    if (drawCalls == 0) {
        state.SkipWithError("the frames drew nothing");
        return false;
    }
    if (!MapIsCurrent() || CurrentMapName() != "village") {
        state.SkipWithError("the game left the village while it was timed");
        return false;
    }
    state.counters["roles"] = GetRoleManager() ? static_cast<double>(GetRoleManager()->GetRoles().size()) : 0.0;
    // The objects on the layer lists: the decorations near the view and every registered object.
    size_t listed = 0;
    if (const CSceneObjManager* objects = GetSceneObjManager())
        for (const auto& layer : objects->GetLayers()) listed += layer.second.size();
    state.counters["scene_objects"] = static_cast<double>(listed);
    return true;
}

void BM_VillageFrame_600Frames(benchmark::State& state)
{
    Program program;
    TimeVillageFrames(state, program, false, [&] { program.Frame(); });
}
BENCHMARK(BM_VillageFrame_600Frames)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// BM_VillageWalkFrame_600Frames_FixedStep60Hz: as above, but the hero
// walks: every 100 frames a click near the bottom of the view sends him on
// southwards for the first 300 frames, then one near the top brings him
// back north, so the camera follows and the map scrolls, streams its tiles
// and rebuilds its visible objects in every timed frame. (He starts near the
// village's west edge, where the view cannot follow him east or west, and
// walks some 250 pixels in 100 frames; the clicks keep to the open ground
// west of the houses.) On the fixed
// clock each run walks the same walk: "view_moves" (the timed frames in
// which the view's centre moved) and "view_travel_px" (how far it moved)
// come out the same in every run.
void BM_VillageWalkFrame_600Frames_FixedStep60Hz(benchmark::State& state)
{
    Program program;
    int frame = 0;
    int viewMoves = 0;
    double travel = 0.0;
    VyLib::IntPos centre(-1, -1);
    const bool timed = TimeVillageFrames(state, program, true, [&] {
        if (frame % 100 == 0) program.Click(300, frame < 300 ? 720 : 48);
        ++frame;
        program.Frame();
        const CMapManager* maps = GetMapManager();
        const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
        if (map && map->GetMapPoint() != centre) {
            if (centre != VyLib::IntPos(-1, -1)) {
                ++viewMoves;
                travel += std::hypot(map->GetMapPoint().x - centre.x, map->GetMapPoint().y - centre.y);
            }
            centre = map->GetMapPoint();
        }
    });
    if (!timed) return;
    if (viewMoves == 0) {
        state.SkipWithError("the hero's walk never moved the view");
        return;
    }
    state.counters["view_moves"] = viewMoves;
    state.counters["view_travel_px"] = travel;
}
BENCHMARK(BM_VillageWalkFrame_600Frames_FixedStep60Hz)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
