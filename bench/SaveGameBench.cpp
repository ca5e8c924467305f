// Saving and loading a game in the running program (needs an X server: run
// with DISPLAY set and ALSOFT_DRIVERS=null). The program is started as it
// runs, a new game is started in the village and played for two seconds of
// frames.
//
// BM_SaveGameInVillageWithThumbnail: one manual save into slot 1 as the game
// window makes it, the thumbnail captured from the frame included (goal:
// under 20 ms). "file_bytes" is the size of the slot file.
//
// BM_LoadGameToFirstFrame: the slot is loaded as the script command and the
// title do it (load slot set, map change to the slot's map); the time runs
// from the request to the end of the first frame that draws the village
// again (goal: under 300 ms), loading-screen redraws included.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/ProgramDriver.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameArea.h"
#include "game/map/MapManager.h"

namespace {

using Clock = std::chrono::steady_clock;
using Program = BenchSupport::ProgramDriver;
constexpr int32_t kSlot = 1;

double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The median and the 99th percentile of the iterations' times as counters.
void ReportSpread(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty()) return;
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

bool InVillage()
{
    const CGameArea* area = GetGameArea();
    const CMapManager* maps = GetMapManager();
    return area && maps && maps->GetCurrentMap() && maps->GetCurrentMapId() == 1 && !area->IsMapChangePending();
}

// Empty when the game runs in the village; otherwise why not.
std::string StartInVillage(Program& program)
{
    std::string error = program.Start();
    if (error.empty() && !program.ToMainMenu()) error = "the title's main menu did not come";
    if (error.empty() && !program.ToDifficultyChoice()) error = "the difficulty choice did not come";
    if (error.empty() && !program.ClickButton("NormalBtn")) error = "no normal difficulty button";
    if (error.empty() && program.RunFramesUntil(InVillage) == 0) error = "the new game never drew the village";
    if (error.empty()) {
        program.SkipIntroStory();
        for (int i = 0; i < 120; ++i) program.Frame();
        if (!GetSaveManager()) error = "no save manager";
    }
    return error;
}

void BM_SaveGameInVillageWithThumbnail(benchmark::State& state)
{
    Program program;
    const std::string error = StartInVillage(program);
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    CSaveManager* saves = GetSaveManager();
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const bool written = saves->SaveGame(kSlot);
        times.push_back(Millis(Clock::now() - start));
        if (!written) {
            state.SkipWithError("the save was not written");
            break;
        }
    }
    ReportSpread(state, times);
    std::error_code ec;
    const auto bytes = std::filesystem::file_size("../Save/ZOLT" + std::to_string(kSlot) + ".sav", ec);
    state.counters["file_bytes"] = ec ? 0.0 : static_cast<double>(bytes);
}

void BM_LoadGameToFirstFrame(benchmark::State& state)
{
    Program program;
    std::string error = StartInVillage(program);
    if (error.empty() && !GetSaveManager()->SaveGame(kSlot)) error = "the save was not written";
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<double> times;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const int32_t mapId = GetSaveManager()->PrepareLoad(kSlot);
        if (mapId != 1) {
            state.SkipWithError("the slot holds no village save");
            break;
        }
        GetGameArea()->RequestMapChange(mapId);
        const int drawn = program.RunFramesUntil(InVillage);
        times.push_back(Millis(Clock::now() - start));
        state.SetIterationTime(times.back() / 1000.0);
        if (drawn == 0) {
            state.SkipWithError("the load never drew the village");
            break;
        }
    }
    ReportSpread(state, times);
}

} // namespace

BENCHMARK(BM_SaveGameInVillageWithThumbnail)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_LoadGameToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);
