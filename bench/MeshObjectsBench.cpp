// 3-D objects on the sample models in a headless engine scene (no render
// system: the work measured is the objects' own, not drawing).
// Goals: 100 multi-meshes of 4 parts with cross-fading animations updated,
// their skeletons posed as the renderer poses them each frame, in under 1 ms
// on one core (the engine's own animation step with software skinning is
// measured beside it); no material made per frame after warm-up (tints
// change every frame); 20 sword trails updated without re-creating a
// buffer; a shatter built from a 5,000-triangle mesh.
#include <OGRE/Ogre.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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

double Percentile(std::vector<double> values, int percent)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, values.size() * static_cast<size_t>(percent) / 100)];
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

// The crowd's part entities, whose skeletons the renderer poses each frame.
std::vector<Ogre::Entity*> PartEntities(const std::vector<std::unique_ptr<VyLib::CVyMultiMesh>>& crowd)
{
    std::vector<Ogre::Entity*> entities;
    for (const auto& body : crowd)
        for (size_t p = 0; p < body->GetPartCount(); ++p)
            if (Ogre::Entity* entity = body->GetPartEntity(static_cast<int32_t>(p)))
                if (entity->hasSkeleton()) entities.push_back(entity);
    return entities;
}

// What the renderer does for each animated entity before it draws it, on a
// render system without vertex programs (the game's): the entity's
// animation states applied to its skeleton and the bone matrices taken from
// it; then the bones' world matrices and the vertices skinned on the
// processor into the entity's blend buffers.
struct Poser {
    void Pose(const std::vector<Ogre::Entity*>& entities)
    {
        for (Ogre::Entity* entity : entities) {
            Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
            skeleton->setAnimationState(*entity->getAllAnimationStates());
            Fit(skeleton->getNumBones());
            skeleton->_getBoneMatrices(bones.data());
        }
    }
    void Skin(const std::vector<Ogre::Entity*>& entities)
    {
        for (Ogre::Entity* entity : entities) {
            Ogre::SkeletonInstance* skeleton = entity->getSkeleton();
            const size_t count = skeleton->getNumBones();
            Fit(count);
            skeleton->_getBoneMatrices(bones.data());
            const Ogre::Affine3& place = entity->_getParentNodeFullTransform();
            for (size_t b = 0; b < count; ++b) world[b] = place * bones[b];
            const Ogre::MeshPtr& mesh = entity->getMesh();
            for (size_t e = 0; e < entity->getNumSubEntities(); ++e) {
                Ogre::SubEntity* sub = entity->getSubEntity(e);
                const Ogre::SubMesh* part = sub->getSubMesh();
                if (part->useSharedVertices || !sub->_getSkelAnimVertexData()) continue;
                Ogre::TempBlendedBufferInfo* temp = sub->_getSkelAnimTempBufferInfo();
                temp->checkoutTempCopies(true, true);
                temp->bindTempCopies(sub->_getSkelAnimVertexData(), false);
                const Ogre::Mesh::IndexMap& map = part->blendIndexToBoneIndexMap;
                if (blend.size() < map.size()) blend.resize(map.size());
                Ogre::Mesh::prepareMatricesForVertexBlend(blend.data(), world.data(), map);
                Ogre::Mesh::softwareVertexBlend(part->vertexData, sub->_getSkelAnimVertexData(), blend.data(),
                                                map.size(), true);
                ++skinned;
            }
            (void)mesh;
        }
    }
    void Fit(size_t count)
    {
        if (bones.size() < count) bones.resize(count);
        if (world.size() < count) world.resize(count);
    }

    std::vector<Ogre::Affine3> bones, world;
    std::vector<const Ogre::Affine3*> blend;
    int64_t skinned = 0;
};

// Every 8 frames of 16 ms each multi-mesh starts the next animation with a
// 200 ms cross-fade, so fades always run.
void CrossFadeFrame(std::vector<std::unique_ptr<VyLib::CVyMultiMesh>>& crowd, uint32_t& now, int& frame)
{
    static const char* const kCycle[4] = {"walk", "run", "attack", "stand"};
    now += 16;
    if (++frame % 8 == 0)
        for (size_t i = 0; i < crowd.size(); ++i)
            crowd[i]->PlayAnimation(kCycle[(frame / 8 + i) % 4], true, 200, 1.0f, true);
    for (auto& body : crowd) body->Update(now);
}

double Since(std::chrono::steady_clock::time_point start, std::chrono::steady_clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// A frame's time is the objects' own update and the skeleton posing with
// its bone matrices. The software skinning that follows on the game's
// render system is timed beside it (skin_*), not in the frame; drawing is
// left out. Counters: medians and 99th percentiles of each part.
void BM_MultiMeshFrame_100x4PartsCrossFading_WithSkeletonPoseAndBoneMatrices_SkinningBeside(benchmark::State& state)
{
    Scene& scene = TheScene();
    auto crowd = MakeCrowd(100);
    const std::vector<Ogre::Entity*> entities = PartEntities(crowd);
    Poser poser;
    size_t bones = 0;
    for (Ogre::Entity* entity : entities) bones += entity->getSkeleton()->getNumBones();
    if (entities.size() != 400 || bones == 0) {
        state.SkipWithError("the crowd's 400 animated parts were not made (sample models missing?)");
        return;
    }
    uint32_t now = static_cast<uint32_t>(scene.graphics.GetGameTime());
    int frame = 0;
    std::vector<double> frames, updates, poses, skins;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        CrossFadeFrame(crowd, now, frame);
        const auto updated = std::chrono::steady_clock::now();
        poser.Pose(entities);
        const auto posed = std::chrono::steady_clock::now();
        poser.Skin(entities);
        const auto skinned = std::chrono::steady_clock::now();
        frames.push_back(Since(start, posed));
        updates.push_back(Since(start, updated));
        poses.push_back(Since(updated, posed));
        skins.push_back(Since(posed, skinned));
        state.SetIterationTime(Since(start, posed) / 1000.0);
    }
    state.counters["median_ms"] = Percentile(frames, 50);
    state.counters["p99_ms"] = Percentile(frames, 99);
    state.counters["update_median_ms"] = Percentile(updates, 50);
    state.counters["pose_median_ms"] = Percentile(poses, 50);
    state.counters["pose_p99_ms"] = Percentile(poses, 99);
    state.counters["skin_median_ms"] = Percentile(skins, 50);
    state.counters["skin_p99_ms"] = Percentile(skins, 99);
    state.counters["posed_entities"] = static_cast<double>(entities.size());
    state.counters["bones_per_frame"] = static_cast<double>(bones);
    state.counters["skinned_parts_per_frame"] =
        static_cast<double>(poser.skinned) / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_MultiMeshFrame_100x4PartsCrossFading_WithSkeletonPoseAndBoneMatrices_SkinningBeside)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Material copies made per frame after the first tint, while
// every multi-mesh changes its tint and diffuse colour each frame.
void BM_MaterialsMadePerFrame_100MultiMeshesRetintedEachFrame(benchmark::State& state)
{
    Scene& scene = TheScene();
    auto crowd = MakeCrowd(100);
    if (PartEntities(crowd).size() != 400) {
        state.SkipWithError("the crowd's 400 parts were not made (sample models missing?)");
        return;
    }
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
        if (!sword || !sword->GetEntity()) {
            state.SkipWithError("the sample sword did not load");
            return;
        }
        sword->PlayAnimation("swing", true, 0, 1.0f, true);
        auto set = std::make_unique<VyLib::CVySwordTrailSet>(sword);
        set->DefineTrail(0, "trail_a", "trail_b");
        sword->SetPosition(i * 50, 0, 0);
        set->StartTrail(0, 0xFFFFFFF, 300, "SwordTrail/Glow", 10.0f);
        if (set->GetTrails().empty()) {
            state.SkipWithError("the sword's trail did not start");
            return;
        }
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
        if (shatter.GetFragments().empty()) {
            state.SkipWithError("the shatter made no fragment");
            break;
        }
    }
    state.counters["triangles"] = double(model.GetEntity()->getMesh()->getSubMesh(0)->indexData->indexCount / 3);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildShatter_5000TriangleMesh50Fragments)->Unit(benchmark::kMillisecond);

// The worst a fragment set can ask of one shatter: 100,000 fragments of a
// 10,000-triangle mesh (more than there are triangles: none are made), and
// 5,000, cut to the most a shatter makes (each its own engine
// object; uncut this took 9.8 s).
void BM_BuildShatter_FragmentsAsked_OfA10000TriangleMesh(benchmark::State& state)
{
    Scene& scene = TheScene();
    (void)scene;
    ModelGen::BuildMesh(ModelGen::ManyBoxModel("bench_many", 10000));
    VyLib::CVyMesh model;
    if (!model.Load("bench_many")) {
        state.SkipWithError("the model did not load");
        return;
    }
    FragParam params;
    params.fragNum = static_cast<int32_t>(state.range(0));
    params.endTime = 1000;
    size_t fragments = 0;
    for (auto _ : state) {
        CShatterEffect shatter(&model, params, 1.0f);
        fragments = static_cast<size_t>(shatter.GetFragmentCount());
    }
    const size_t triangles = model.GetEntity()->getMesh()->getSubMesh(0)->indexData->indexCount / 3;
    // Fewer fragments asked than there are triangles: some must be made.
    if (fragments == 0 && static_cast<size_t>(params.fragNum) <= triangles) {
        state.SkipWithError("the shatter made no fragment");
        return;
    }
    state.counters["fragments"] = static_cast<double>(fragments);
    state.counters["triangles"] = double(triangles);
}
BENCHMARK(BM_BuildShatter_FragmentsAsked_OfA10000TriangleMesh)->Arg(100000)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace
