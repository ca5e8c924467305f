// Shared pieces of the role tests: a game clock the test steps, a current
// map made from walk-grid art, and scene objects that record what is done
// to them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/graphics/GraphicsManager.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/SceneObj.h"
#include "game/roles/SceneObjManager.h"
#include "tests/game/map/MapTestSupport.h"

namespace RoleTest {

// The system tick the graphics facade reads; tests move it.
inline uint32_t& Tick()
{
    static uint32_t tick = 1000;
    return tick;
}
inline uint32_t ReadTick() { return Tick(); }

// A game clock driven by the test: Step(ms) runs one frame of that length.
class Clock {
public:
    Clock()
    {
        Tick() = 1000;
        graphics.UpdateFrameTime(60, 10);
    }
    void Step(int32_t ms)
    {
        Tick() += static_cast<uint32_t>(ms);
        graphics.UpdateFrameTime(1000, 1000000);
    }
    int32_t Now() const { return graphics.GetGameTime(); }

    CGraphicsManager graphics{&ReadTick};
};

// The current map from art (10 x 10 pixel cells, no view angle) with its
// walk help, a scene-object manager that the walk help asks about objects.
class MapWorld {
public:
    explicit MapWorld(const std::vector<std::string>& art, int32_t mapId = 1) { Adopt(art, mapId); }

    // A fresh current map from the art under the id.
    void Adopt(const std::vector<std::string>& art, int32_t mapId)
    {
        std::unique_ptr<CZOLTMap> made = MapTest::MapFromArt(art);
        made->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
        made->SetViewCentre(made->GetPixelWidth() / 2, made->GetPixelHeight() / 2, false);
        map = made.get();
        maps.AdoptMap(mapId, std::move(made));
        help = maps.GetCurrentWalkHelp();
        help->SetObjectQuery(&scene);
    }

    CMapManager maps;
    CZOLTMap* map = nullptr;
    CZOLTWalkHelpMap* help = nullptr;
    CSceneObjManager scene;
};

// A scene object that records its draws and updates in a shared log.
class RecordingObj : public CSceneObj {
public:
    RecordingObj(std::vector<std::string>* log, std::string label, int32_t px, int32_t py, int32_t kind = 2)
        : CSceneObj(0, true), m_log(log), m_label(std::move(label)), m_kind(kind)
    {
        x = px;
        y = py;
    }
    void Draw(int32_t dx, int32_t dy, uint32_t) override
    {
        drawnAt = VyLib::IntPos(dx, dy);
        const CGraphicsManager* graphics = GetGraphicsManager();
        if (graphics) {
            alphaAtDraw = graphics->GetAlpha();
            layerAtDraw = graphics->GetDrawLayer();
        }
        if (m_log) m_log->push_back("draw " + m_label);
    }
    void Update(int32_t now) override
    {
        lastUpdate = now;
        if (m_log) m_log->push_back("update " + m_label);
        if (onUpdate) onUpdate();
    }
    int32_t GetKind() const override { return m_kind; }
    int32_t GetDepthOffsetY() const override { return depthOffsetY; }
    bool Load(const std::string&) override { return true; }
    void Unload() override {}

    int32_t depthOffsetY = 0;
    int32_t lastUpdate = -1;
    float alphaAtDraw = -1.0f;
    int32_t layerAtDraw = -1;
    VyLib::IntPos drawnAt{-1, -1};
    std::function<void()> onUpdate;

private:
    std::vector<std::string>* m_log;
    std::string m_label;
    int32_t m_kind;
};

} // namespace RoleTest

#include "game/flow/config/GameConfig.h"
#include "effects/objects/Vy3DObj.h"
#include "game/roles/RoleModel.h"

namespace RoleTest {

// A model that remembers what the role did to it.
class FakeModel : public VyLib::CVy3DObj {
public:
    void SetPosition(int32_t px, int32_t py, float pz) override { x = px, y = py, z = pz; }
    void Update(uint32_t) override {}
    void SetScale(float s) override { scale = s; }
    void Rotate(float, float, float, float angle, bool) override { turned += angle; }
    void ResetTurn(bool) override {}
    std::shared_ptr<VyLib::CVy3DObj> Clone() override { return nullptr; }
    void SetOrientation(const Ogre::Quaternion&) override {}
    void SetVisible(bool v) override { visible = v; }
    void PlayAnimation(const char* name, bool loop, int32_t blendMs, float speed, bool) override
    {
        played.push_back(name);
        lastLoop = loop;
        lastBlend = blendMs;
        lastSpeed = speed;
    }
    void PauseAnimations(bool p) override { paused = p; }
    bool IsAnimationDone() override { return done; }
    float GetAnimationLength(const char*) override { return animationLength; }
    int32_t GetObjectKind() const override { return 0; }
    Ogre::Entity* GetEntity() const override { return nullptr; }
    Ogre::SceneNode* GetSceneNode() const override { return nullptr; }
    void DetachFromBone(const std::string&) override {}
    void AttachToBone(const std::string&, const std::shared_ptr<VyLib::CVy3DObj>&) override {}
    void SetTint(float r, float g, float b, int32_t w) override
    {
        tint[0] = r, tint[1] = g, tint[2] = b, tint[3] = static_cast<float>(w);
    }
    void GetTint(float*, float*, float*, int32_t*) const override {}
    void SetDiffuse(float r, float g, float b, float a) override { diffuse[0] = r, diffuse[1] = g, diffuse[2] = b, diffuse[3] = a; }
    void GetDiffuse(float* r, float* g, float* b, float* a) const override
    {
        *r = diffuse[0], *g = diffuse[1], *b = diffuse[2], *a = diffuse[3];
    }
    void SetQueryFlags(uint32_t mask) override { queryFlags = mask; }

    int32_t x = 0, y = 0;
    float z = 0, scale = 0, turned = 0;
    bool visible = true, paused = false, done = false, lastLoop = false;
    int32_t lastBlend = 0;
    float lastSpeed = 0;
    float animationLength = 2.0f;   // seconds, every animation
    float diffuse[4] = {1, 1, 1, 1};
    float tint[4] = {1, 1, 1, 0};
    uint32_t queryFlags = 0;
    std::vector<std::string> played;
};

// Role parameters for a few codes (read from "../Data/RoleParam.txt",
// which the test's data root must hold: see kRoleParamTable) and a model
// loader that hands out fake models ("missing" does not load).
inline const char* const kRoleParamTable =
    "// code name model scale speed size range actions bounding footprint ai head anchor bone mesh\n"
    "1 role1 hero 1.0 300 20,10 0,100 ../Data/Action/test.txt 30,30 0\n"
    "101 role101 wolf 1.0 200 20,10 0,100 ../Data/Action/test.txt 30,30 0\n"
    "102 role102 bandit 1.0 200 20,10 0,100 ../Data/Action/test.txt 30,30 1\n"
    "201 role201 healer 1.0 300 20,10 0,100 ../Data/Action/test.txt 30,30 0\n"
    "301 role301 elder 1.0 100 20,10 0,100 ../Data/Action/test.txt 30,30 0\n"
    "999 role999 missing 1.0 100 20,10 0,100 ../Data/Action/test.txt 30,30 0\n"
    // Scales a modder might write that are no finite number.
    "103 role103 wolf nan 200 20,10 0,100 ../Data/Action/test.txt 30,30 0\n"
    "104 role104 wolf 1e39 200 20,10 0,100 ../Data/Action/test.txt 30,30 0\n"
    "105 role105 wolf 1.5 200 20,10 0,100 ../Data/Action/test.txt 30,30 0\n"
    // An elder that blocks four cells round it.
    "106 role106 elder 1.0 100 20,10 0,100 ../Data/Action/test.txt 30,30 4\n";

class RoleSetup {
public:
    RoleSetup()
    {
        config.LoadRoleParams("../Data/RoleParam.txt");
        SetRoleModelLoader([this](const std::string& name) -> std::shared_ptr<VyLib::CVy3DObj> {
            if (name == "missing") return nullptr;
            auto model = std::make_shared<FakeModel>();
            models.push_back(model);
            return model;
        });
    }
    ~RoleSetup() { SetRoleModelLoader(nullptr); }

    CGameConfig config;
    std::vector<std::shared_ptr<FakeModel>> models;
};

} // namespace RoleTest
