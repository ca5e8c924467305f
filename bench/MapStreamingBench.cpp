// Scrolling the sample village (a 4096 x 3072 streamed map of 256 x 256
// tiles) through a 1024 x 768 view at a steady speed for 10 s of game time,
// 60 frames a second paced in real time, after one second standing still
// (as a map opens behind the loading bar and the hero stands a moment), so that the read ahead runs
// beside the frames as it does in the game. The view moves diagonally and
// bounces off the picture's edges. Reported: blocking tile reads per second
// of scrolling (the goal is 0 at 1000 px/s), the 99th percentile of one
// frame's map work (the camera's SetViewCentre with its tile choice and
// blocking reads, Update with the read ahead and the ageing, and the draw
// list's preparation in Render), and the tile cache's peak size. Without a
// display no tile image is made, so the figures leave out the texture upload.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "game/map/DymaticLoadMap.h"

namespace {

uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

void BM_ScrollStreamedVillage10sGameTime(benchmark::State& state)
{
    const double speed = static_cast<double>(state.range(0));   // pixels a second
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(ZOLT_SAMPLE_DATA_ROOT) / "bin");
    for (auto _ : state) {
        g_tick = 0;
        CGraphicsManager graphics(Tick);
        CDymaticLoadMap map;
        map.SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
        map.Open("village", false);
        if (map.GetTilesX() == 0) {
            state.SkipWithError("the sample village map did not open");
            break;
        }
        double x = 600, y = 500, dx = 0.8, dy = 0.6;
        map.SetViewCentre(static_cast<int32_t>(x), static_cast<int32_t>(y), true);
        const auto framePeriod = std::chrono::microseconds(16667);
        auto next = std::chrono::steady_clock::now();
        for (int frame = 0; frame < 60; ++frame) {
            g_tick += (frame % 3 == 2) ? 16 : 17;
            graphics.UpdateFrameTime(60, 10);
            map.SetViewCentre(static_cast<int32_t>(x), static_cast<int32_t>(y), true);
            map.Update();
            map.Render();
            next += framePeriod;
            std::this_thread::sleep_until(next);
        }
        const int32_t gameTimeAtStart = graphics.GetGameTime();
        const int64_t readsAtStart = map.GetBlockingReadCount();
        size_t peakBytes = map.GetCacheBytes();
        std::vector<double> frameMicros;
        const int frames = 600;
        frameMicros.reserve(frames);
        for (int frame = 0; frame < frames; ++frame) {
            g_tick += (frame % 3 == 2) ? 16 : 17;   // 50 ms every 3 frames
            const auto start = std::chrono::steady_clock::now();
            graphics.UpdateFrameTime(60, 10);
            const double step = speed * graphics.GetFrameDelta() / 1000.0;
            x += dx * step;
            y += dy * step;
            if (x < 512 || x > 4096 - 512) dx = -dx;
            if (y < 384 || y > 3072 - 384) dy = -dy;
            x = std::clamp(x, 512.0, 4096.0 - 512);
            y = std::clamp(y, 384.0, 3072.0 - 384);
            map.SetViewCentre(static_cast<int32_t>(x), static_cast<int32_t>(y), true);
            map.Update();
            map.Render();
            const auto end = std::chrono::steady_clock::now();
            frameMicros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
            peakBytes = std::max(peakBytes, map.GetCacheBytes());
            next += framePeriod;
            std::this_thread::sleep_until(next);
        }
        std::sort(frameMicros.begin(), frameMicros.end());
        const double seconds = (graphics.GetGameTime() - gameTimeAtStart) / 1000.0;
        // No tile read at all, or no game time gone: nothing was streamed.
        if (peakBytes == 0 || seconds <= 0.0) {
            state.SkipWithError(peakBytes == 0 ? "no tile of the village was read" : "the game clock did not run");
            break;
        }
        state.counters["blocking_reads_per_s"] =
            static_cast<double>(map.GetBlockingReadCount() - readsAtStart) / seconds;
        state.counters["frame_p99_us"] = frameMicros[frameMicros.size() * 99 / 100];
        state.counters["cache_peak_MB"] = static_cast<double>(peakBytes) / (1024.0 * 1024.0);
        state.counters["game_s"] = seconds;
        state.SetItemsProcessed(frames);
    }
    std::filesystem::current_path(previous);
}

BENCHMARK(BM_ScrollStreamedVillage10sGameTime)
    ->ArgName("px_per_s")
    ->Arg(250)
    ->Arg(1000)
    ->Arg(2000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
