// The effect manager and its cache with the engine's scene but no window:
// acquiring an effect from an idle instance, from a clone and from a first
// parse; one manager step with 500 playing effects; and how often a file is
// parsed when a run asks for the same effects again and again.
#include <OGRE/Ogre.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "effects/effect/EffectManager.h"
#include "effects/objects/MeshFactory.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "tools/datagen/ModelBuilder.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// The hit spark's shape: a mesh carrier, a colour track, two keyed
// billboards. Particle templates need the engine's plug-in and stay out.
const char* const kHit = R"(<EffectInfo>
  <Effect Name="hit" File="effect_carrier" RotateX="0" RotateY="0" RotateZ="1" RotateAngle="0"
          MaterialName="Effect/Carrier" TimeLength="300" ActionName="">
    <AlphaKeyframeMain><AlphaKeyframeSub Time="0"/><AlphaKeyframeSub Time="300" ColorA="0"/></AlphaKeyframeMain>
    <SubEffect Name="flash" Type="0" BoneName="core" NumOfMapSqrt="2" MaterialName="Effect/Spark" ColorR="255"
               ColorG="255" ColorB="255" ColorA="255" SizeX="60" SizeY="60">
      <Keyframe Time="0"/><Keyframe Time="150" SizeX="140" SizeY="140" TextureIndex="3"/><Keyframe Time="300" ColorA="0"/>
    </SubEffect>
    <SubEffect Name="ring" Type="0" BoneName="core" NumOfMapSqrt="1" MaterialName="Effect/Ring" BillboardType="3"
               UpY="1000" DirZ="1000" ColorR="255" ColorG="255" ColorB="255" ColorA="255" SizeX="100" SizeY="100">
      <Keyframe Time="0"/><Keyframe Time="300" ColorA="0"/>
    </SubEffect>
  </Effect>
</EffectInfo>)";

// The scene, the sample archive's models and a scratch effect file, once.
struct World {
    World()
    {
        ogre = std::make_unique<ModelGen::HeadlessOgre>();
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(ZOLT_SAMPLE_DATA_ROOT "/ZOLTData.pak", "Zip", "Sample");
        groups.initialiseResourceGroup("Sample");
        Ogre::Root::getSingleton().createSceneManager("DefaultSceneManager", "ExampleSMInstance");
        graphics = std::make_unique<CGraphicsManager>(&Tick);
        VyLib::InstallMeshFactory(*graphics);
        files = std::make_unique<CPackFileSystem>();
        char folder[] = "/tmp/zolt_effect_benchXXXXXX";
        dir = mkdtemp(folder);
        path = dir + "/hit.effect";
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fputs(kHit, f);
        std::fclose(f);
    }
    ~World() { std::remove(path.c_str()); rmdir(dir.c_str()); }

    void Advance(uint32_t ms)
    {
        g_tick += ms;
        graphics->UpdateFrameTime(60, 10);
    }

    std::unique_ptr<ModelGen::HeadlessOgre> ogre;
    std::unique_ptr<CGraphicsManager> graphics;
    std::unique_ptr<CPackFileSystem> files;
    std::string dir;
    std::string path;
};

World& TheWorld()
{
    static World world;
    return world;
}

void BM_AcquireFromIdleInstance(benchmark::State& state)
{
    World& w = TheWorld();
    CEffectManager manager;
    if (!manager.ShowEffect(w.path, true, 1.0f)) {
        state.SkipWithError("the effect file did not load");
        return;
    }
    w.Advance(400);
    manager.Update();   // played to its end: idle
    for (auto _ : state) {
        EffectHandle hit = manager.ShowEffect(w.path, true, 1.0f);
        benchmark::DoNotOptimize(hit.get());
        state.PauseTiming();
        if (!hit) {
            state.SkipWithError("no effect was handed out");
            break;
        }
        hit.reset();
        w.Advance(400);
        manager.Update();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcquireFromIdleInstance)->Unit(benchmark::kMicrosecond);

void BM_AcquireAsCloneOfTheFirstInstance(benchmark::State& state)
{
    World& w = TheWorld();
    CEffectManager manager;
    manager.GetCache().SetExpiry(0);   // a dropped clone goes at the next step
    EffectHandle first = manager.ShowEffect(w.path, false, 1.0f);
    if (!first) {
        state.SkipWithError("the effect file did not load");
        return;
    }
    for (auto _ : state) {
        EffectHandle clone = manager.ShowEffect(w.path, true, 1.0f);
        benchmark::DoNotOptimize(clone.get());
        state.PauseTiming();
        if (!clone) {
            state.SkipWithError("no clone was handed out");
            break;
        }
        clone.reset();
        w.Advance(400);
        manager.Update();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcquireAsCloneOfTheFirstInstance)->Unit(benchmark::kMicrosecond);

void BM_AcquireByFirstParse(benchmark::State& state)
{
    World& w = TheWorld();
    CEffectManager manager;
    for (auto _ : state) {
        EffectHandle hit = manager.ShowEffect(w.path, true, 1.0f);
        benchmark::DoNotOptimize(hit.get());
        state.PauseTiming();
        if (!hit) {
            state.SkipWithError("the effect file did not load");
            break;
        }
        hit.reset();
        manager.Clear();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_AcquireByFirstParse)->Unit(benchmark::kMicrosecond);

void BM_ManagerStepWith500PlayingEffects(benchmark::State& state)
{
    World& w = TheWorld();
    CEffectManager manager;
    std::vector<EffectHandle> held;
    for (int i = 0; i < 500; ++i) {
        held.push_back(manager.ShowEffect(w.path, false, 1.0f));
        if (!held.back()) {
            state.SkipWithError("the effect file did not load");
            return;
        }
        held.back()->Play(true, 1.0f, true);
    }
    for (auto _ : state) {
        state.PauseTiming();
        w.Advance(16);
        state.ResumeTiming();
        manager.Update();
    }
    if (manager.GetCache().ActiveCount() != 500) {
        state.SkipWithError("the 500 effects did not all play");
        return;
    }
    state.counters["effects"] = double(manager.GetCache().ActiveCount());
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_ManagerStepWith500PlayingEffects)->Unit(benchmark::kMicrosecond);

// A minute of a busy fight at 60 frames a second: four hits a frame, each
// dropped at once. The figure is how often the file was parsed: once.
void BM_FilesParsedInA3600FrameFightOf4HitsAFrame(benchmark::State& state)
{
    World& w = TheWorld();
    uint64_t parses = 0;
    for (auto _ : state) {
        CEffectManager manager;
        const uint64_t before = GetEffectParseCount();
        for (int frame = 0; frame < 3600; ++frame) {
            for (int hit = 0; hit < 4; ++hit) manager.ShowEffect(w.path, true, 1.0f);
            w.Advance(16);
            manager.Update();
        }
        parses = GetEffectParseCount() - before;
        state.counters["instances"] = double(manager.GetCache().StoredCount());
    }
    // Not parsed at all: no effect was shown.
    if (parses == 0) {
        state.SkipWithError("the effect file was never parsed");
        return;
    }
    state.counters["parses"] = double(parses);
    state.SetItemsProcessed(state.iterations() * 3600 * 4);
}
BENCHMARK(BM_FilesParsedInA3600FrameFightOf4HitsAFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
