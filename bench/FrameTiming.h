// Frame-time benchmarks: each iteration times `count` frames one by one and
// reports their sum as the iteration's (manual) time; afterwards the median
// and the 99th percentile of the last iteration's frames are counters and
// every frame counts as an item processed.
#pragma once
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

namespace BenchSupport {

template <class Frame>
void TimeFrames(benchmark::State& state, int count, Frame&& frame)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        frames.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const Clock::time_point start = Clock::now();
            frame();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        double total = 0.0;
        for (double f : frames) total += f;
        state.SetIterationTime(total / 1000.0);
    }
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

} // namespace BenchSupport
