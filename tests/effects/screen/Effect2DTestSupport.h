// Shared pieces of the 2-D effect tests: a data root with the two tables
// (text as given), clocks the test steps, a recording display with images
// of known sizes, and a host that keeps roles as plain records and notes
// what the manager does to them and to the scene.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/screen/Effect2DHost.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace Effect2DTest {

// The system tick the graphics facade reads; tests move it.
inline uint32_t& Tick()
{
    static uint32_t tick = 1000;
    return tick;
}
inline uint32_t ReadTick() { return Tick(); }

struct FakeRole {
    VyLib::IntPos position;
    float facing = 0.0f;
    int32_t base = 20, head = 120;
    int32_t offsetX = 0, offsetY = 0, height = 0;
    int32_t stateCode = 0;
};

struct ColourCall {
    int32_t role;
    float r, g, b, a;   // a: the alpha of a scale, the mode of a tint
    bool always;
};

class FakeHost : public CEffect2DHost {
public:
    bool GetResourceFile(const std::string& key, std::string& file) const override
    {
        const auto found = files.find(key);
        if (found == files.end()) return false;
        file = found->second;
        return true;
    }
    VyLib::IntPos GetScreenSize() const override { return screen; }
    VyLib::IntPos GetConfiguredSize() const override { return configured; }
    bool IsFragEffectEnabled() const override { return fragments; }
    bool HasCurrentMap() const override { return hasMap; }
    // The view's left-top corner lies at `view` on the map.
    VyLib::IntPos MapToScreen(const VyLib::IntPos& p) const override { return p.Offset(-view.x, -view.y); }
    VyLib::IntPos ScreenToMap(const VyLib::IntPos& p) const override { return p.Offset(view.x, view.y); }
    void SetShakeAmplitude(int32_t pixels) override { shakes.push_back(pixels); }
    void SetSceneColourScale(int32_t r, int32_t g, int32_t b) override { colourScale = {r, g, b}; }
    void GetSceneBaseColour(int32_t& r, int32_t& g, int32_t& b) const override
    {
        r = baseColour[0];
        g = baseColour[1];
        b = baseColour[2];
    }
    void SetSceneBaseColour(int32_t r, int32_t g, int32_t b) override
    {
        baseColour = {r, g, b};
        baseColourCalls.push_back(baseColour);
    }
    void SetZoomLimit(float limit) override { zoomLimits.push_back(limit); }

    bool HasRole(int32_t id) const override { return roles.count(id) != 0; }
    bool GetRolePosition(int32_t id, VyLib::IntPos& p) const override
    {
        if (!HasRole(id)) return false;
        p = roles.at(id).position;
        return true;
    }
    float GetRoleFacing(int32_t id) const override { return HasRole(id) ? roles.at(id).facing : 0.0f; }
    bool GetRoleHeights(int32_t id, int32_t& base, int32_t& head) const override
    {
        if (!HasRole(id)) return false;
        base = roles.at(id).base;
        head = roles.at(id).head;
        return true;
    }
    bool GetRoleDrawOffset(int32_t id, int32_t& x, int32_t& y, int32_t& h) const override
    {
        if (!HasRole(id)) return false;
        x = roles.at(id).offsetX;
        y = roles.at(id).offsetY;
        h = roles.at(id).height;
        return true;
    }
    void SetRoleDrawOffset(int32_t id, int32_t x, int32_t y, int32_t h) override
    {
        if (!HasRole(id)) return;
        roles[id].offsetX = x;
        roles[id].offsetY = y;
        roles[id].height = h;
        offsets.push_back({x, y});
    }
    void SetRoleColour(int32_t id, float r, float g, float b, int32_t mode, bool always) override
    {
        tints.push_back({id, r, g, b, static_cast<float>(mode), always});
    }
    void SetRoleColourScale(int32_t id, float r, float g, float b, float a) override
    {
        scales.push_back({id, r, g, b, a, true});
    }
    int32_t GetRoleStateCode(int32_t id) const override { return HasRole(id) ? roles.at(id).stateCode : 0; }
    void TurnRole(int32_t id, float angle, bool immediate, int32_t speed) override
    {
        log.push_back("turn " + std::to_string(id) + " " + std::to_string(angle) + " " +
                      std::to_string(immediate) + " " + std::to_string(speed));
    }
    void PlayRoleAction(int32_t id, int32_t action, bool loop, float speed, int32_t offset, int32_t blend) override
    {
        log.push_back("action " + std::to_string(id) + " " + std::to_string(action) + " " + std::to_string(loop) +
                      " " + std::to_string(speed) + " " + std::to_string(offset) + " " + std::to_string(blend));
    }
    bool IsMainRoleStateFlagSet() const override { return heroStateFlag; }

    std::map<std::string, std::string> files;
    VyLib::IntPos screen{1024, 768};
    VyLib::IntPos configured{1024, 768};
    bool fragments = false;
    bool hasMap = true;
    VyLib::IntPos view{0, 0};
    std::vector<int32_t> shakes;
    std::vector<int32_t> colourScale{255, 255, 255};
    std::vector<int32_t> baseColour{255, 255, 255};
    std::vector<std::vector<int32_t>> baseColourCalls;
    std::vector<float> zoomLimits;
    std::map<int32_t, FakeRole> roles;
    bool heroStateFlag = false;
    std::vector<ColourCall> tints;
    std::vector<ColourCall> scales;
    std::vector<VyLib::IntPos> offsets;
    std::vector<std::string> log;
};

// A world for one manager: the data root (tables written by the test), the
// graphics facade on the test's tick with a recording display, and the
// host installed for the world's life.
class World {
public:
    World() : m_bin(m_root.Write("bin/.keep", "")), m_cwd(m_root / "bin")
    {
        Tick() = 1000;
        graphics.SetDisplay(&display);
        graphics.UpdateFrameTime(1000, 1000000);
        SetEffect2DHost(&host);
    }
    ~World()
    {
        manager.reset();
        SetEffect2DHost(nullptr);
    }

    // The tables as texts; then a fresh manager reads them.
    void Tables(const std::string& effects, const std::string& resources = "")
    {
        host.files["Effect2DList"] = "../Data/Effect2DList.txt";
        host.files["Effect2DResList"] = "../Data/Effect2DResList.txt";
        m_root.Write("Data/Effect2DList.txt", effects);
        m_root.Write("Data/Effect2DResList.txt", resources);
        manager.reset();
        manager = std::make_unique<CEffect2DManager>();
    }
    // A file below the data root; the game's name for it ("../...").
    std::string AddFile(const std::string& relative, const std::string& bytes)
    {
        m_root.Write(relative, bytes);
        return "../" + relative;
    }
    // A plain image of the size in the default image set.
    void AddImage(const std::string& name, int32_t w, int32_t h)
    {
        std::vector<uint8_t> colour(static_cast<size_t>(w) * h * 3, 0xff), alpha(static_cast<size_t>(w) * h, 0xff);
        graphics.AddImageFromPixels(colour.data(), alpha.data(), w, h, name, "Default");
    }
    // One frame of ms on both clocks, then the manager's step.
    void Step(int32_t ms)
    {
        Tick() += static_cast<uint32_t>(ms);
        graphics.UpdateFrameTime(1000, 1000000);
        if (manager) manager->Update();
    }
    uint32_t Now() const { return static_cast<uint32_t>(graphics.GetGameTime()); }
    // The draws of one phase (the display's record is cleared first).
    std::vector<TestSupport::SurfaceDraw> DrawPhase(int32_t phase)
    {
        display.draws.clear();
        manager->Draw(phase, false);
        return display.draws;
    }

private:
    TestSupport::ScratchDir m_root;
    std::string m_bin;
    TestSupport::WorkingDir m_cwd;
    CPackFileSystem m_files;

public:
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics{&ReadTick};
    FakeHost host;
    std::unique_ptr<CEffect2DManager> manager;
};

// One table row: id, name, kind, resource, parameters, duration, loop,
// loop time, start, end, delay, clock.
inline std::string Row(int32_t id, int32_t kind, int32_t resource, const std::string& params, int32_t duration,
                       int32_t loop = 0, int32_t loopTime = 0, VyLib::IntPos start = {}, VyLib::IntPos end = {},
                       int32_t delay = 0, int32_t gameClock = 1)
{
    return std::to_string(id) + " e " + std::to_string(kind) + " " + std::to_string(resource) + " " + params + " " +
           std::to_string(duration) + " " + std::to_string(loop) + " " + std::to_string(loopTime) + " " +
           std::to_string(start.x) + " " + std::to_string(start.y) + " " + std::to_string(end.x) + " " +
           std::to_string(end.y) + " " + std::to_string(delay) + " " + std::to_string(gameClock) + "\n";
}

} // namespace Effect2DTest
