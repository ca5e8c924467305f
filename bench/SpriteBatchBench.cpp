// CPU cost of turning a frame's sprites into vertices and batches, the hot
// loop of the sprite batcher (no render system needed), paired with its
// peer: the raw array fill, which writes the same six vertices of each quad
// straight into the array (no angle test, no batches). The two run in turns
// in each iteration (the raw fill first on even iterations, ours first on
// odd ones), each repeated to some 10,000 sprites so the clock's own cost
// stays out; the reported time is ours per fill of the list, "vs_plain" our
// rate over the raw fill's. Both outputs are checked equal before timing.
//
// Left out: the vertex buffer's lock and the draw calls (the render system's).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/graphics/SpriteVertices.h"

namespace {

using Clock = std::chrono::steady_clock;

std::vector<SpriteRecord> MakeSprites(size_t count, size_t texturesPerRun)
{
    std::vector<SpriteRecord> sprites(count);
    for (size_t i = 0; i < count; ++i) {
        const double x = -1.0 + (i % 64) / 32.0, y = 1.0 - (i / 64 % 48) / 24.0;
        sprites[i] = SpriteRecord{x, y, x + 0.03, y - 0.04, 0, 0, 1, 1, -1.0f, 0.0, 0xff806040u + static_cast<uint32_t>(i),
                                  0, static_cast<uint32_t>(1 + i / texturesPerRun)};
    }
    return sprites;
}

// The peer: each quad's six vertices written as they stand, the colour in
// the vertex format's byte order.
size_t RawFill(const std::vector<SpriteRecord>& list, SpriteVertex* v)
{
    for (const SpriteRecord& s : list) {
        const float x1 = static_cast<float>(s.x1), y1 = static_cast<float>(s.y1);
        const float x2 = static_cast<float>(s.x2), y2 = static_cast<float>(s.y2);
        const float u1 = static_cast<float>(s.tx1), v1 = static_cast<float>(s.ty1);
        const float u2 = static_cast<float>(s.tx2), v2 = static_cast<float>(s.ty2);
        const uint32_t c = (s.colour & 0xff00ff00u) | ((s.colour >> 16) & 0xffu) | ((s.colour & 0xffu) << 16);
        *v++ = {x1, y2, s.z, c, u1, v2};
        *v++ = {x2, y1, s.z, c, u2, v1};
        *v++ = {x1, y1, s.z, c, u1, v1};
        *v++ = {x1, y2, s.z, c, u1, v2};
        *v++ = {x2, y1, s.z, c, u2, v1};
        *v++ = {x2, y2, s.z, c, u2, v2};
    }
    return list.size() * 6;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void BM_FillSpriteVerticesVsRawArrayFill(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<SpriteRecord> sprites = MakeSprites(count, 100);
    std::vector<SpriteVertex> ours(count * 6), raw(count * 6);
    std::vector<SpriteBatch> batches;
    batches.reserve(count);
    FillSpriteVertices(sprites, ours.data(), batches, 1024, 768);
    RawFill(sprites, raw.data());
    if (std::memcmp(ours.data(), raw.data(), ours.size() * sizeof(SpriteVertex)) != 0) {
        state.SkipWithError("the raw fill writes other vertices than the batcher");
        return;
    }
    const int repeats = static_cast<int>(std::max<size_t>(1, 10000 / count));
    double oursSeconds = 0.0, rawSeconds = 0.0;
    int64_t iteration = 0;
    for (auto _ : state) {
        double oursTime = 0.0, rawTime = 0.0;
        for (int turn = 0; turn < 2; ++turn) {
            const Clock::time_point start = Clock::now();
            if ((turn == 0) == (iteration % 2 == 0)) {
                for (int r = 0; r < repeats; ++r) {
                    benchmark::DoNotOptimize(RawFill(sprites, raw.data()));
                    benchmark::ClobberMemory();
                }
                rawTime = Seconds(Clock::now() - start);
            } else {
                for (int r = 0; r < repeats; ++r) {
                    benchmark::DoNotOptimize(FillSpriteVertices(sprites, ours.data(), batches, 1024, 768));
                    benchmark::ClobberMemory();
                }
                oursTime = Seconds(Clock::now() - start);
            }
        }
        state.SetIterationTime(oursTime / repeats);
        oursSeconds += oursTime;
        rawSeconds += rawTime;
        ++iteration;
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
    state.counters["batches"] = static_cast<double>(batches.size());
    state.counters["vs_plain"] = rawSeconds / oursSeconds;
    state.counters["raw_ns_per_sprite"] = rawSeconds * 1e9 / static_cast<double>(iteration * repeats * count);
}

} // namespace

BENCHMARK(BM_FillSpriteVerticesVsRawArrayFill)
    ->Name("FillSpriteVerticesVsRawArrayFill/sprites_runs_of_100")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime();
