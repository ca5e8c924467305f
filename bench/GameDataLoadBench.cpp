// Time to load every game-data table of the sample game into a fresh
// game-data manager, as the game does at the start of each game. The goal
// is under 20 ms per load.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/files/PackFileSystem.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"

namespace {

void BM_LoadAllTables_SampleDataRoot(benchmark::State& state)
{
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(ZOLT_SAMPLE_DATA_ROOT) / "bin");
    {
        CPackFileSystem files;
        CGameConfig config;
        for (auto _ : state) {
            CGameDataManager data;
            if (!data.LoadAll() || !data.GetLoadReport().empty()) {
                state.SkipWithError("the sample game data did not load cleanly");
                break;
            }
            benchmark::DoNotOptimize(data.GetItemBases().size());
        }
    }
    std::filesystem::current_path(previous);
}
BENCHMARK(BM_LoadAllTables_SampleDataRoot)->Unit(benchmark::kMillisecond);

} // namespace
