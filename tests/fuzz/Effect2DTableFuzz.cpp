// Feeds arbitrary bytes to the 2-D effect table as its text, then plays
// what it read: every event is started on the screen, on a role, as a
// number row in its own style and as a combo on the rows, and the manager
// runs and draws frames of several lengths (a long one crosses every
// loop). The reader must refuse a split event with its text and nothing
// else; the elements of any row must never divide by zero, index past
// their slots, hang or grow without bound, and the running elements and
// rows must stay in id order.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "effects/screen/Effect2DHost.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "tests/fuzz/FuzzCheck.h"
#include "tests/support/RecordingDisplay.h"

namespace {

uint32_t g_tick = 1000;
uint32_t Tick() { return g_tick; }

constexpr int32_t kRole = 3;

// Resources of every kind; images exist for the digits "N0".."N9", the
// words and "blackblock".
const char* const kResources =
    "1 2 0 N[10\n"
    "2 3 0 Plus\n"
    "3 3 0 Minus\n"
    "4 2 0 Seq[300\n"
    "5 0 0 ../Effect/missing.Sprite\n"
    "6 1 0 ../Effect/missing.effect\n"
    "7 3 0 Word\n";

// One role at a fixed place with a draw offset the push moves.
class Host : public CEffect2DHost {
public:
    bool HasCurrentMap() const override { return true; }
    bool HasRole(int32_t id) const override { return id == kRole; }
    bool GetRolePosition(int32_t id, VyLib::IntPos& p) const override
    {
        p = VyLib::IntPos(300, 200);
        return id == kRole;
    }
    bool GetRoleHeights(int32_t id, int32_t& base, int32_t& head) const override
    {
        base = 10;
        head = 120;
        return id == kRole;
    }
    bool GetRoleDrawOffset(int32_t id, int32_t& x, int32_t& y, int32_t& h) const override
    {
        x = m_x;
        y = m_y;
        h = 0;
        return id == kRole;
    }
    void SetRoleDrawOffset(int32_t, int32_t x, int32_t y, int32_t) override
    {
        m_x = x;
        m_y = y;
    }
    VyLib::IntPos GetConfiguredSize() const override { return m_configured; }
    void SetConfigured(const VyLib::IntPos& size) { m_configured = size; }

private:
    int32_t m_x = 0, m_y = 0;
    VyLib::IntPos m_configured{1024, 768};
};

// A fresh world each run: the clocks start again, so that no run meets a
// game clock worn out by the ones before it.
struct World {
    World()
    {
        g_tick = 1000;
        graphics.SetDisplay(&display);
        graphics.UpdateFrameTime(1000, 1000000);
        const std::vector<uint8_t> colour(12 * 16 * 3, 0xff), alpha(12 * 16, 0xff);
        for (const std::string& name : {"N0", "N1", "N2", "N3", "N4", "N5", "N6", "N7", "N8", "N9", "Plus", "Minus",
                                        "Word", "Seq0", "Seq5", "blackblock", "PublicSimpleBoard4"})
            graphics.AddImageFromPixels(colour.data(), alpha.data(), 12, 16, name, "Default");
        SetEffect2DHost(&host);
    }
    ~World() { SetEffect2DHost(nullptr); }
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics{&Tick};
    Host host;
};

void Step(World& world, CEffect2DManager& manager, uint32_t ms)
{
    g_tick += ms;
    world.graphics.UpdateFrameTime(1000, 1000000);
    manager.Update();
    world.display.draws.clear();
    for (int32_t phase = -1; phase <= CEffect2DManager::kPhaseCount; ++phase) manager.Draw(phase, phase == 2);
}

template <class Map>
bool InIdOrder(const Map& map, int32_t next)
{
    int32_t last = -1;
    for (const auto& entry : map) {
        if (entry.first <= last || entry.first >= next) return false;
        last = entry.first;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World world;
    CEffect2DManager manager;
    CTextTableReader effects, resources;
    effects.OpenFromString(std::string(reinterpret_cast<const char*>(data), size));
    resources.OpenFromString(kResources);
    try {
        manager.ReadTables(&effects, &resources);
    } catch (const char* message) {
        FuzzCheck(std::string(message).find("wrong, use a same Event ID") != std::string::npos);
        return 0;
    }
    world.host.SetConfigured(size % 2 ? VyLib::IntPos(1280, 768) : VyLib::IntPos(1024, 768));
    for (const auto& event : manager.GetEvents()) {
        const int32_t id = event.first;
        const VyLib::IntPos offset(id % 50, id % 30);
        manager.AddEffect(id, &offset, nullptr, static_cast<float>(id % 200));
        manager.PlayEventEffect(id, "../Effect/missing.Sprite", 0, nullptr, &offset, false, id % 360);
        manager.AttachToRole(id, kRole, static_cast<float>(id % 7));
        manager.ShowNumberEffect(id, id, static_cast<int32_t>(static_cast<uint32_t>(id) * 7919u), offset, id % 2 == 0,
                                 id % 5);
        manager.ShowRoleNumber(id, 1 + id % 7, offset, true, 1);
        manager.ShowComboEffect(id, id % 4);
        manager.EndRoleFlash(kRole);
    }
    manager.SetRenderColor(static_cast<int32_t>(size % 300), 10, 20, 30);
    manager.SetWidthScreen(static_cast<int32_t>(size % 200), static_cast<int32_t>(size % 120), 50);
    manager.AddFloatingText("text", 10, 10, world.graphics.GetRealTime(), static_cast<int32_t>(size % 2000), true);
    for (uint32_t ms : {0u, 1u, 16u, 33u, 250u, 1000u, 4000u, 100000u, 16u}) {
        Step(world, manager, ms);
        FuzzCheck(InIdOrder(manager.GetRunningElements(), INT32_MAX));
        FuzzCheck(InIdOrder(manager.GetNumberGroups(), INT32_MAX));
        FuzzCheck(InIdOrder(manager.GetNumberAnimations(), INT32_MAX));
    }
    manager.AreEffectsDone();
    return 0;
}
