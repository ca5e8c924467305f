// 3-D objects on the sample models in a headless engine scene (no render
// system: the work measured is the objects' own, not drawing).
// Goals: 100 multi-meshes of 4 parts with cross-fading animations updated in
// under 1 ms on one core; no material made per frame after warm-up (tints
// change every frame); 20 sword trails updated without re-creating a
// buffer; a shatter built from a 5,000-triangle mesh.
#include <OGRE/Ogre.h>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "effects/objects/MeshFactory.h"
#include "effects/objects/ShatterEffect.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VyMultiMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/graphics/GraphicsManager.h"
#include "tools/datagen/ModelBuilder.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

// One headless engine scene for the whole run.
struct Scene {
    Scene()
    {
        auto& groups = Ogre::ResourceGroupManager::getSingleton();
        groups.addResourceLocation(std::string(ZOLT_SAMPLE_DATA_ROOT) + "/ZOLTData.pak", "Zip", "Sample");
        groups.initialiseResourceGroup("Sample");
        Ogre::Root::getSingleton().createSceneManager("DefaultSceneManager", "ExampleSMInstance");
        VyLib::InstallMeshFactory(graphics);
    }
    ~Scene() { graphics.ReleaseMeshesAndCharacters(); }

    ModelGen::HeadlessOgre ogre;
    CGraphicsManager graphics{Tick};
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

std::vector<std::unique_ptr<VyLib::CVyMultiMesh>> MakeCrowd(int count)
{
    static const char* const kParts[4] = {"hero", "bandit", "healer", "sword"};
    std::vector<std::unique_ptr<VyLib::CVyMultiMesh>> crowd;
    for (int i = 0; i < count; ++i) {
        auto body = std::make_unique<VyLib::CVyMultiMesh>();
        for (int p = 0; p < 4; ++p) body->SetPart(kParts[p], p);
        body->SetPosition(i * 10, 0, 0);
        body->PlayAnimation("stand", true, 0, 1.0f, true);
        crowd.push_back(std::move(body));
    }
    return crowd;
}

// Every 8 frames of 16 ms each multi-mesh starts the next animation with a
// 200 ms cross-fade, so fades always run.
void BM_UpdateMultiMeshes_100x4PartsCrossFading(benchmark::State& state)
{
    Scene& scene = TheScene();
    auto crowd = MakeCrowd(100);
    static const char* const kCycle[4] = {"walk", "run", "attack", "stand"};
    uint32_t now = static_cast<uint32_t>(scene.graphics.GetGameTime());
    int frame = 0;
    for (auto _ : state) {
        now += 16;
        if (++frame % 8 == 0)
            for (size_t i = 0; i < crowd.size(); ++i)
                crowd[i]->PlayAnimation(kCycle[(frame / 8 + i) % 4], true, 200, 1.0f, true);
        for (auto& body : crowd) body->Update(now);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_UpdateMultiMeshes_100x4PartsCrossFading)->Unit(benchmark::kMicrosecond);

// Material copies made per frame after the first tint, while
// every multi-mesh changes its tint and diffuse colour each frame.
void BM_MaterialsMadePerFrame_100MultiMeshesRetintedEachFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    auto crowd = MakeCrowd(100);
    for (auto& body : crowd) body->SetTint(1, 1, 1, 0);   // warm-up: the one copy per part
    const int32_t before = VyLib::CVyMesh::GetMaterialCopyCount();
    uint32_t now = static_cast<uint32_t>(scene.graphics.GetGameTime());
    int frame = 0;
    for (auto _ : state) {
        now += 16;
        ++frame;
        for (auto& body : crowd) {
            body->SetTint(0.01f * float(frame % 100), 0, 0, frame % 4);
            body->SetDiffuse(1, 1, 1, 0.5f + 0.005f * float(frame % 100));
            body->Update(now);
        }
    }
    const int32_t after = VyLib::CVyMesh::GetMaterialCopyCount();
    state.counters["materials_per_frame"] =
        benchmark::Counter(double(after - before) / double(std::max<int64_t>(1, state.iterations())));
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MaterialsMadePerFrame_100MultiMeshesRetintedEachFrame)->Unit(benchmark::kMicrosecond);

// 20 trails on swinging swords (0.3 s of points, one every 10 units), 16 ms
// frames; counts ribbon buffers that were replaced.
void BM_UpdateSwordTrails_20Trails(benchmark::State& state)
{
    Scene& scene = TheScene();
    std::vector<std::shared_ptr<VyLib::CVyMesh>> swords;
    std::vector<std::unique_ptr<VyLib::CVySwordTrailSet>> sets;
    std::vector<Ogre::HardwareVertexBuffer*> buffers;
    for (int i = 0; i < 20; ++i) {
        auto sword = scene.graphics.GetMesh("sword", true);
        sword->PlayAnimation("swing", true, 0, 1.0f, true);
        auto set = std::make_unique<VyLib::CVySwordTrailSet>(sword);
        set->DefineTrail(0, "trail_a", "trail_b");
        sword->SetPosition(i * 50, 0, 0);
        set->StartTrail(0, 0xFFFFFFF, 300, "SwordTrail/Glow", 10.0f);
        buffers.push_back(set->GetTrails().front()->GetRibbon()->getSections()[0]->getRenderOperation()
                              ->vertexData->vertexBufferBinding->getBuffer(0).get());
        swords.push_back(sword);
        sets.push_back(std::move(set));
    }
    uint32_t now = static_cast<uint32_t>(scene.graphics.GetGameTime());
    for (auto _ : state) {
        now += 16;
        for (size_t i = 0; i < sets.size(); ++i) {
            swords[i]->Update(now);
            // The render step poses the skeleton in a game.
            Ogre::Entity* entity = swords[i]->GetEntity();
            entity->getSkeleton()->setAnimationState(*entity->getAllAnimationStates());
            entity->getSkeleton()->_updateTransforms();
            sets[i]->Update(now);
        }
    }
    int replaced = 0;
    for (size_t i = 0; i < sets.size(); ++i)
        if (sets[i]->GetTrails().front()->GetRibbon()->getSections()[0]->getRenderOperation()
                ->vertexData->vertexBufferBinding->getBuffer(0).get() != buffers[i])
            ++replaced;
    state.counters["buffers_recreated"] = replaced;
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_UpdateSwordTrails_20Trails)->Unit(benchmark::kMicrosecond);

// Cutting a 5,000-triangle model into 50 fragments.
void BM_BuildShatter_5000TriangleMesh50Fragments(benchmark::State& state)
{
    Scene& scene = TheScene();
    (void)scene;
    ModelGen::BuildMesh(ModelGen::ManyBoxModel("bench_boxes", 5000));
    VyLib::CVyMesh model;
    if (!model.Load("bench_boxes")) {
        state.SkipWithError("the 5,000-triangle model did not load");
        return;
    }
    FragParam params;
    params.fragNum = 50;
    params.endTime = 1000;
    params.speed = 100;
    params.rand = 1;
    for (auto _ : state) {
        CShatterEffect shatter(&model, params, 1.0f);
        benchmark::DoNotOptimize(shatter.GetFragments().size());
    }
    state.counters["triangles"] = double(model.GetEntity()->getMesh()->getSubMesh(0)->indexData->indexCount / 3);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildShatter_5000TriangleMesh50Fragments)->Unit(benchmark::kMillisecond);

} // namespace
