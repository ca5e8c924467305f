// CPU cost of turning a frame's sprites into vertices and batches, the hot
// loop of the sprite batcher (no render system needed), paired with its
// peer: the raw array fill, which writes the same six vertices of each quad
// straight into the array (no angle test, no batches). The two run in turns
// in each iteration, batch against batch on the thread's processor clock
// (bench/PairedTiming.h), each repeated to some 10,000 sprites so the
// clock's own cost stays out; the reported time is ours per fill of the
// list, "vs_plain" our rate over the raw fill's (the median of the pairs).
// Both outputs are checked equal before timing. The sprites come in runs of
// 100 of one texture, laid side by side: consecutive runs are what the
// batcher cuts, so ours makes one batch per run, in order, as the merging
// fill does when nothing can join an earlier batch.
//
// Left out: the vertex buffer's lock and the draw calls (the render system's).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "bench/PairedTiming.h"
#include "engine/graphics/SpriteVertices.h"

namespace {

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

void BM_FillSpriteVerticesVsRawArrayFill(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const bool merge = state.range(1) != 0;
    const std::vector<SpriteRecord> sprites = MakeSprites(count, 100);
    std::vector<SpriteVertex> ours(count * 6), raw(count * 6);
    std::vector<SpriteBatch> batches;
    batches.reserve(count);
    SpriteBatchWork work;
    SpriteBatchWork* merging = merge ? &work : nullptr;
    FillSpriteVertices(sprites, ours.data(), batches, 1024, 768, merging);
    RawFill(sprites, raw.data());
    if (std::memcmp(ours.data(), raw.data(), ours.size() * sizeof(SpriteVertex)) != 0) {
        state.SkipWithError("the raw fill writes other vertices than the batcher");
        return;
    }
    const int repeats = static_cast<int>(std::max<size_t>(1, 10000 / count));
    BenchSupport::TimePaired(
        state, static_cast<int64_t>(count) * repeats,
        [&] {
            for (int r = 0; r < repeats; ++r) {
                benchmark::DoNotOptimize(FillSpriteVertices(sprites, ours.data(), batches, 1024, 768, merging));
                benchmark::ClobberMemory();
            }
        },
        [&] {
            for (int r = 0; r < repeats; ++r) {
                benchmark::DoNotOptimize(RawFill(sprites, raw.data()));
                benchmark::ClobberMemory();
            }
        });
    state.counters["batches"] = static_cast<double>(batches.size());
}

} // namespace

BENCHMARK(BM_FillSpriteVerticesVsRawArrayFill)
    ->Name("FillSpriteVerticesVsRawArrayFill/sprites_runs_of_100")
    ->ArgNames({"sprites", "merging"})
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->UseManualTime();
