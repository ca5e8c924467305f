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
    explicit MapWorld(const std::vector<std::string>& art)
        : map(MapTest::MapFromArt(art)), help(map.get())
    {
        map->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
        map->SetViewCentre(map->GetPixelWidth() / 2, map->GetPixelHeight() / 2, false);
        maps.AttachMap(1, map.get(), &help);
        help.SetObjectQuery(&scene);
    }
    ~MapWorld() { maps.AttachMap(-1, nullptr, nullptr); }

    CMapManager maps;
    std::unique_ptr<CZOLTMap> map;
    CZOLTWalkHelpMap help;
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
