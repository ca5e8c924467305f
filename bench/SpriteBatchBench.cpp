// CPU cost of turning a frame's sprites into vertices and batches, the hot
// loop of the sprite batcher (no render system needed).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/graphics/SpriteVertices.h"

namespace {

std::vector<SpriteRecord> MakeSprites(size_t count, size_t texturesPerRun)
{
    std::vector<SpriteRecord> sprites(count);
    for (size_t i = 0; i < count; ++i) {
        const double x = -1.0 + (i % 64) / 32.0, y = 1.0 - (i / 64 % 48) / 24.0;
        sprites[i] = SpriteRecord{x, y, x + 0.03, y - 0.04, 0, 0, 1, 1, -1.0f, 0.0, 0xffffffff, 0,
                                  static_cast<uint32_t>(1 + i / texturesPerRun)};
    }
    return sprites;
}

void BM_FillSpriteVertices(benchmark::State& state)
{
    const size_t count = static_cast<size_t>(state.range(0));
    const std::vector<SpriteRecord> sprites = MakeSprites(count, 100);
    std::vector<SpriteVertex> vertices(count * 6);
    std::vector<SpriteBatch> batches;
    batches.reserve(count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FillSpriteVertices(sprites, vertices.data(), batches, 1024, 768));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * count));
    state.counters["batches"] = static_cast<double>(batches.size());
}

} // namespace

BENCHMARK(BM_FillSpriteVertices)->Name("FillSpriteVertices/sprites_runs_of_100")->Arg(100)->Arg(1000)->Arg(10000);
