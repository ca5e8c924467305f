// Frame-time benchmarks: each iteration times `count` frames one by one and
// reports their sum as the iteration's (manual) time; afterwards the median
// and the 99th percentile of the last iteration's frames are counters and
// every frame counts as an item processed.
//
// Beside the wall-clock time, the processor time of the whole process (every
// thread: the main loop, the sound and file workers, the OpenGL driver's
// rendering threads; not the X server, which is another process): per frame
// its median and 99th percentile ("cpu_median_ms", "cpu_p99_ms"), per
// iteration its sum ("cpu_ms_per_iteration", the mean over iterations), and
// its share of the wall-clock time ("cpu_per_wall", above 1 when threads run
// side by side).
#pragma once
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <utility>
#include <cstdint>
#include <vector>

namespace BenchSupport {

// Processor time of all the process's threads so far, in milliseconds.
inline double ProcessCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

// `setUp` runs before each iteration's frames, untimed.
template <class Frame, class SetUp>
void TimeFrames(benchmark::State& state, int count, Frame&& frame, SetUp&& setUp)
{
    using Clock = std::chrono::steady_clock;
    std::vector<double> frames, cpu;
    double wallTotal = 0.0, cpuTotal = 0.0;
    for (auto _ : state) {
        setUp();
        frames.clear();
        cpu.clear();
        frames.reserve(static_cast<size_t>(count));
        cpu.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            const double cpuStart = ProcessCpuMs();
            const Clock::time_point start = Clock::now();
            frame();
            frames.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            cpu.push_back(ProcessCpuMs() - cpuStart);
        }
        double total = 0.0, cpuSum = 0.0;
        for (double f : frames) total += f;
        for (double c : cpu) cpuSum += c;
        wallTotal += total;
        cpuTotal += cpuSum;
        state.SetIterationTime(total / 1000.0);
    }
    if (frames.empty()) return;
    std::sort(frames.begin(), frames.end());
    std::sort(cpu.begin(), cpu.end());
    state.counters["median_ms"] = frames[frames.size() / 2];
    state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    state.counters["cpu_p99_ms"] = cpu[cpu.size() * 99 / 100];
    state.counters["cpu_ms_per_iteration"] = cpuTotal / static_cast<double>(state.iterations());
    if (wallTotal > 0.0) state.counters["cpu_per_wall"] = cpuTotal / wallTotal;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * count);
}

template <class Frame>
void TimeFrames(benchmark::State& state, int count, Frame&& frame)
{
    TimeFrames(state, count, std::forward<Frame>(frame), [] {});
}

} // namespace BenchSupport
