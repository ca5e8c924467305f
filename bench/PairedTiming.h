// Paired benchmarks: ours and the plain library doing the same work in the
// same run. Each iteration times one batch of ours and one batch of plain,
// in alternating order, so that a clock change or a busy neighbour falls on
// both alike. Batches are timed on the thread's processor clock: time the
// thread spent waiting for a core (a loaded machine) counts for neither.
// The iteration's (manual) time is ours. Counters:
//   ours_ns, plain_ns   median time of one item
//   vs_plain            median over the pairs of our rate over plain's
//                       (plain's time / ours): 1 is as fast, 0.5 twice as slow
//   vs_plain_p1         the worst pair but one in a hundred
#pragma once
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace BenchSupport {

inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// `ours` and `plain` each do one batch of `itemsPerBatch` items.
template <class Ours, class Plain>
void TimePaired(benchmark::State& state, int64_t itemsPerBatch, Ours&& ours, Plain&& plain)
{
    std::vector<double> oursTimes, plainTimes, ratios;
    bool oursFirst = true;
    auto timed = [](auto& batch) {
        const double start = ThreadSeconds();
        batch();
        return ThreadSeconds() - start;
    };
    for (auto _ : state) {
        double oursTime = 0.0, plainTime = 0.0;
        if (oursFirst) {
            oursTime = timed(ours);
            plainTime = timed(plain);
        } else {
            plainTime = timed(plain);
            oursTime = timed(ours);
        }
        oursFirst = !oursFirst;
        state.SetIterationTime(oursTime);
        oursTimes.push_back(oursTime);
        plainTimes.push_back(plainTime);
        if (oursTime > 0.0) ratios.push_back(plainTime / oursTime);
    }
    if (ratios.empty()) return;
    auto median = [](std::vector<double>& values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    const double perItem = 1e9 / static_cast<double>(itemsPerBatch);
    state.counters["ours_ns"] = median(oursTimes) * perItem;
    state.counters["plain_ns"] = median(plainTimes) * perItem;
    state.counters["vs_plain"] = median(ratios);
    state.counters["vs_plain_p1"] = ratios[ratios.size() / 100];
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * itemsPerBatch);
}

} // namespace BenchSupport
