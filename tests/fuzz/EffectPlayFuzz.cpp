// Plays arbitrary bytes as effect files over the engine's scene without a
// window, as far as the work their records start: the first byte chooses
// the file (even: an ".effect" file, odd: the shatter parameter file), the
// rest is its text. An effect is built on a blade model of this target
// (whatever mesh it names), copied, played looping for a second and a half
// of frames (billboards and particle elements bound, trails started and
// drawn along the swinging blade, shatters built), then dropped; each
// shatter set of a parameter file breaks the blade. Every run must stay
// within the bounds of trails, fragments and elements, and leave no engine
// object behind.
#include <OGRE/Ogre.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/effect/EffectFile.h"
#include "effects/effect/EffectManager.h"
#include "effects/effect/Vy3DEffectObj.h"
#include "effects/effect/VyMultiEffect.h"
#include "effects/objects/MeshFactory.h"
#include "effects/objects/ShatterEffect.h"
#include "effects/objects/VyMesh.h"
#include "effects/objects/VySwordTrail.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tools/datagen/ModelBuilder.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

constexpr const char* kBlade = "fuzz_blade";

// A blade of 40 boxes (480 triangles) on a hinge, swinging through 120
// degrees in its animation "effect"; bones "core" in the middle and
// "trail_a", "trail_b" near the hinge and at the tip, as effects name them.
ModelGen::ModelRecipe Blade()
{
    ModelGen::ModelRecipe recipe;
    recipe.name = kBlade;
    recipe.material = "BaseWhite";
    recipe.texture = "fuzz_blade.png";
    recipe.bones = {{"root", "", Ogre::Vector3::ZERO},
                    {"core", "root", Ogre::Vector3(0, 0, 40)},
                    {"trail_a", "root", Ogre::Vector3(0, 0, 20)},
                    {"trail_b", "root", Ogre::Vector3(0, 0, 110)}};
    for (int i = 0; i < 40; ++i)
        recipe.boxes.push_back({"root", Ogre::Vector3(0, 0, 10.0f + 2.5f * i), Ogre::Vector3(3, 3, 1.2f)});
    recipe.animations = {{"effect", 0.8f,
                          {{"root",
                            {{0.0f, Ogre::Quaternion(Ogre::Degree(-60), Ogre::Vector3::UNIT_Y), Ogre::Vector3::ZERO},
                             {0.4f, Ogre::Quaternion::IDENTITY, Ogre::Vector3::ZERO},
                             {0.8f, Ogre::Quaternion(Ogre::Degree(60), Ogre::Vector3::UNIT_Y), Ogre::Vector3::ZERO}}}}}};
    return recipe;
}

// One engine scene for the whole run.
struct Scene {
    Scene()
    {
        Ogre::Root::getSingleton().createSceneManager("DefaultSceneManager", "ExampleSMInstance");
        ModelGen::BuildMesh(Blade());
        VyLib::InstallMeshFactory(graphics);
    }

    ModelGen::HeadlessOgre ogre;
    CGraphicsManager graphics{Tick};
};

Scene& TheScene()
{
    static Scene* scene = new Scene();   // lives to the end of the process
    return *scene;
}

void Frame(CGraphicsManager& graphics, uint32_t ms)
{
    g_tick += ms;
    graphics.UpdateFrameTime(60, 10);
}

// The skeleton posed as a drawn frame poses it, so bones move.
void Pose(VyLib::CVyMesh* mesh)
{
    Ogre::Entity* entity = mesh ? mesh->GetEntity() : nullptr;
    if (!entity || !entity->hasSkeleton()) return;
    entity->getSkeleton()->setAnimationState(*entity->getAllAnimationStates());
    entity->getSkeleton()->_updateTransforms();
}

void CheckBounds(const CEffectManager& manager)
{
    FuzzCheck(manager.GetLiveFragmentCount() <= CEffectManager::kMostLiveFragments);
    FuzzCheck(VyLib::CVySwordTrailSet::GetLiveTrailCount() <= VyLib::CVySwordTrailSet::kMostLiveTrails);
}

void PlayEffect(Scene& scene, CEffectManager& manager, const std::string& text, uint8_t speedByte)
{
    EffectFileData data;
    if (!ParseEffectText(text, "fuzz.effect", data)) return;
    FuzzCheck(data.subEffects.size() <= kMostSubEffects);
    data.meshFile = kBlade;
    auto effect = std::make_unique<VyLib::CVyMultiEffect>();
    effect->Build("fuzz.effect", data);
    FuzzCheck(effect->GetMesh() != nullptr);
    FuzzCheck(effect->GetElements().size() <= kMostSubEffects);
    std::unique_ptr<VyLib::CVyMultiEffect> copy(effect->Clone());
    FuzzCheck(copy->GetElements().size() == effect->GetElements().size());
    effect->AttachToOwnNode();
    effect->SetPosition(40, 30, 0.0f);
    const float speed = 0.25f + static_cast<float>(speedByte % 16) * 0.25f;
    effect->Play(true, speed, true);
    for (int frame = 0; frame < 45; ++frame) {
        Frame(scene.graphics, 33);
        Pose(effect->GetMesh().get());
        effect->Update(effect->GetCurrentTime());
        manager.Update();
        CheckBounds(manager);
        for (const auto& element : effect->GetElements())
            if (const auto* trail = dynamic_cast<const VyLib::CVyTrailEffect*>(element.second.get()))
                for (const auto& running : trail->GetTrailSet().GetTrails())
                    FuzzCheck(running->GetPoints().size() <= VyLib::CVySwordTrail::kMostPoints);
    }
    effect->Stop(-1);
    effect->Init(false);
}

void ShatterSets(Scene& scene, CEffectManager& manager, const std::string& text)
{
    std::vector<FragParam> sets;
    if (!ParseFragText(text, "fuzz.xml", sets)) return;
    std::shared_ptr<VyLib::CVyMesh> blade = scene.graphics.GetMesh(kBlade, true);
    FuzzCheck(blade != nullptr);
    blade->PlayAnimation("effect", true, 0, 1.0f, true);
    for (size_t i = 0; i < sets.size() && i < 8; ++i) {
        FuzzCheck(sets[i].forceFields.size() <= kMostForceFields);
        manager.ShatterWithParam(blade.get(), sets[i], 1.0f);
        CheckBounds(manager);
    }
    for (int frame = 0; frame < 20; ++frame) {
        Frame(scene.graphics, 50);
        manager.Update();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    Scene& scene = TheScene();
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    {
        CEffectManager manager;
        if (data[0] % 2 == 0)
            PlayEffect(scene, manager, text, data[size - 1]);
        else
            ShatterSets(scene, manager, text);
    }
    scene.graphics.ReleaseMeshesAndCharacters();
    FuzzCheck(VyLib::CVySwordTrailSet::GetLiveTrailCount() == 0);
    return 0;
}
