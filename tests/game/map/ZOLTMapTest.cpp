/*
 * Tests CZOLTMap's coordinate conversions, its event regions and its connections to other maps.
 * The view tests call the map directly and compare numbers. The region and connection tests move a
 * fake hero with Step, which runs one map update and returns what the Lua hooks recorded during
 * it. The connection fixture builds on the region fixture and also collects blocked-connection
 * events, while completed passages are read from the fake host.
 */
#include "game/map/ZOLTMap.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/map/MapManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/game/map/FakeMapHost.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// ---- coordinates and view angle ---------------------------------------------

TEST(ZOLTMapViewTest, ConvertsBetweenMapScreenAndWorld)
{
    MapTest::FakeMapHost host;
    CZOLTMap map;
    map.SetPictureSize(4096, 3072);
    map.SetViewRect(VyLib::IntRect(10, 20, 1034, 788));
    map.SetViewCentre(1000, 900, false);
    // The viewport is 1024 x 768, so the visible part reaches 512 and 384 to each side of the
    // centre: 1000 - 512 = 488 and 900 - 384 = 516.
    EXPECT_EQ(VyLib::IntRect(488, 516, 1512, 1284), map.GetVisibleRect());
    // The offset from the visible corner, 500 - 488 = 12 and 600 - 516 = 84, is added to the
    // viewport's own corner (10, 20).
    EXPECT_EQ(VyLib::IntPos(10 + 12, 20 + 84), map.MapToScreen(500, 600));
    EXPECT_EQ(VyLib::IntPos(500, 600), map.ScreenToMap(22, 104));
    EXPECT_EQ(VyLib::IntRect(22, 104, 32, 114), map.MapRectToScreen(VyLib::IntRect(500, 600, 510, 610)));
    EXPECT_EQ(VyLib::IntRect(500, 600, 510, 610), map.ScreenRectToMap(VyLib::IntRect(22, 104, 32, 114)));

    // The world: origin at the screen centre, y up at two units a pixel.
    host.screen = VyLib::IntPos(1024, 768);
    float x = 0, y = 0, z = 0;
    // With the centre at (512, 384), x is 100 - 512 = -412 and y is (384 - 84) * 2 = 600.
    map.ScreenToWorld(100, 84, x, y, z);
    EXPECT_FLOAT_EQ(-412.0f, x);
    EXPECT_FLOAT_EQ(600.0f, y);
    EXPECT_FLOAT_EQ(0.0f, z);
    EXPECT_EQ(VyLib::IntPos(100, 84), map.WorldToScreen(x, y, z));
    // z lifts the point by 0.866025 a unit; results truncate toward zero.
    EXPECT_EQ(VyLib::IntPos(512, 297), map.WorldToScreen(0.0f, 0.0f, 100.0f));
    EXPECT_EQ(VyLib::IntPos(511, 384), map.WorldToScreen(-0.5f, 0.0f, 0.0f));
}

TEST(ZOLTMapViewTest, ViewAngleScalesVerticalDistances)
{
    CZOLTMap map;
    const VyLib::IntPos a(100, 100), up(100, 0), side(0, 100);
    EXPECT_EQ(10000, map.DistanceSquared(a, up)) << "90 degrees until set";
    EXPECT_FLOAT_EQ(1.0f, map.GetScaleValue());
    map.SetViewAngle(30.0f);
    EXPECT_NEAR(0.5f, map.GetScaleValue(), 1e-6f);
    // The scale is sin 30 = 0.5, so 100 picture pixels up are 100 / 0.5 = 200 on the ground, and
    // 200 squared is 40000.
    EXPECT_EQ(40000, map.DistanceSquared(a, up)) << "a vertical picture distance counts double";
    EXPECT_EQ(10000, map.DistanceSquared(a, side));
    EXPECT_NEAR(-M_PI / 2, map.DirectionAngle(a, up), 1e-5) << "from up towards a is down on the ground";
    // Screen direction 3 (up-right) is steeper on the ground at 30 degrees.
    const float ground = map.ScreenToGroundAngle(3);
    EXPECT_NEAR(std::atan2(2.0f, 1.0f), ground, 1e-5f);
    EXPECT_NEAR(M_PI / 4, map.GroundToScreenAngle(ground), 1e-5);
    EXPECT_NEAR(0.0f, map.ScreenToGroundAngle(2), 1e-6f);
}

TEST(ZOLTMapViewTest, ClampedViewStaysInsideThePicture)
{
    CZOLTMap map;
    map.SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
    struct Case {
        int32_t pictureW, pictureH, x, y;
        VyLib::IntPos centre;
    };
    // With a viewport of 1024 x 768 the centre of the large picture may lie in 512..3584 by
    // 384..2688. Each axis is handled alone: in the 1000 x 1200 picture x is centred at 500 while
    // y = 600 is within 384..816 and stays.
    const Case cases[] = {
        {4096, 3072, 10, 10, {512, 384}},
        {4096, 3072, 4090, 3070, {4096 - 512, 3072 - 384}},
        {4096, 3072, 2000, 1000, {2000, 1000}},
        {1000, 1200, 3000, 600, {500, 600}},   // narrower than the viewport: centred
        {1000, 700, 0, 0, {500, 350}},
    };
    for (const Case& c : cases) {
        map.SetPictureSize(c.pictureW, c.pictureH);
        map.SetViewCentre(c.x, c.y, true);
        EXPECT_EQ(c.centre, map.GetMapPoint()) << c.pictureW << "x" << c.pictureH << " at " << c.x << "," << c.y;
        // The viewport keeps its width even over a 1000 pixel picture, where it shows -12..1012.
        EXPECT_EQ(1024, map.GetVisibleRect().Width());
    }
}

// ---- regions and their hooks --------------------------------------------------

int RecordCall(lua_State* state)
{
    // The upvalue is the address of the fixture's m_calls, bound by the registrar. Lua holds it as
    // a light userdata and neither owns nor frees it.
    auto* calls = static_cast<std::vector<std::string>*>(lua_touserdata(state, lua_upvalueindex(1)));
    calls->push_back(luaL_checkstring(state, 1));
    return 0;
}

class ZOLTMapRegionTest : public ::testing::Test {
protected:
    ZOLTMapRegionTest()
    {
        // Set before either script is loaded, so that the hooks find record as a global when they
        // run.
        m_scripts.SetInterfaceRegistrar([this](lua_State* state, int32_t) {
            lua_pushlightuserdata(state, &m_calls);
            lua_pushcclosure(state, RecordCall, 1);
            lua_setglobal(state, "record");
        });
        // Save points (kind 1) call these hooks in the global script with a position, whereas kind
        // 0 regions call the map script's hooks with their id.
        EXPECT_EQ(ScriptSlot::kGlobalEvents,
                  m_scripts.LoadScript(ScriptSlot::kGlobalEvents,
                                       m_root.AddScript("events", R"(
function OnEnterSavePoint(x, y) record("enter save " .. x .. "," .. y) end
function OnLeaveSavePoint(x, y) record("leave save " .. x .. "," .. y) end)")));
        EXPECT_EQ(ScriptSlot::kMap, m_scripts.LoadScript(ScriptSlot::kMap, m_root.AddScript("map", R"(
function OnEnterEvent(id) record("enter " .. id) end
function OnLeaveEvent(id) record("leave " .. id) end)")));
        m_map.SetPictureSize(2000, 2000);
    }

    std::vector<std::string> Step(int32_t x, int32_t y)
    {
        // Cleared first, so the result holds the calls of this step alone.
        m_calls.clear();
        m_host.Place(x, y);
        m_map.Update();
        return m_calls;
    }
    using Calls = std::vector<std::string>;

    ScriptTest::ScriptDataRoot m_root;
    CLuaScriptManager m_scripts;
    MapTest::FakeMapHost m_host;
    CZOLTMap m_map;
    std::vector<std::string> m_calls;
};

TEST_F(ZOLTMapRegionTest, RegionsAreFoundInIdOrderWithHalfOpenEdges)
{
    m_map.AddEventRegion(VyLib::IntRect(0, 0, 100, 100), 7, 0);
    m_map.AddEventRegion(VyLib::IntRect(50, 50, 150, 150), 3, 1);
    EXPECT_EQ(3, m_map.FindRegionAt(60, 60)) << "the smaller id wins where regions overlap";
    EXPECT_EQ(7, m_map.FindRegionAt(0, 0));
    EXPECT_EQ(-1, m_map.FindRegionAt(150, 100)) << "right edge excluded";
    EXPECT_EQ(3, m_map.FindRegionAt(149, 50));
    // Id 3 now has a new rectangle as well as a new kind.
    m_map.AddEventRegion(VyLib::IntRect(0, 0, 10, 10), 3, 2);
    EXPECT_EQ(2, m_map.GetRegionKind(3)) << "an existing id is replaced";
    EXPECT_EQ(-1, m_map.GetRegionKind(99));
    EXPECT_TRUE(m_map.RemoveEventRegion(3));
    EXPECT_FALSE(m_map.RemoveEventRegion(3));
    m_map.AddEventRegion(VyLib::IntRect(), 8, 1);
    m_map.RemoveEventRegionsOfKind(1);
    EXPECT_EQ(1u, m_map.GetRegions().size());
    // -1 stands for regions of whatever kind, so region 7 of kind 0 goes too.
    m_map.RemoveEventRegionsOfKind(-1);
    EXPECT_TRUE(m_map.GetRegions().empty());
}

TEST_F(ZOLTMapRegionTest, NewAutoRegionIdsCountDownFromMinusTwo)
{
    // -2 is handed out while it is free, as -1 already means no region. Once it is taken, the next
    // id is one below the lowest: {-5, -2} gives -6, not the gap at -3.
    const struct {
        std::vector<int32_t> ids;
        int32_t expected;
    } cases[] = {{{}, -2}, {{-7, 4}, -2}, {{-2, 7}, -3}, {{-5, -2}, -6}};
    for (const auto& c : cases) {
        m_map.RemoveEventRegionsOfKind(-1);
        for (int32_t id : c.ids) m_map.AddEventRegion(VyLib::IntRect(), id, 1);
        EXPECT_EQ(c.expected, m_map.NewAutoRegionId());
    }
}

TEST_F(ZOLTMapRegionTest, EnterAndLeaveHooksFireInOrderOncePerChange)
{
    m_map.AddEventRegion(VyLib::IntRect(0, 0, 100, 100), 3, 0);
    m_map.AddEventRegion(VyLib::IntRect(100, 0, 200, 100), 5, 1);
    m_map.AddEventRegion(VyLib::IntRect(200, 0, 300, 100), 6, 2);
    EXPECT_EQ(Calls{"enter 3"}, Step(10, 10));
    EXPECT_EQ(Calls{}, Step(20, 20)) << "staying inside fires nothing";
    // The old region is left before the new one is entered. The save point hook gets the centre of
    // its rectangle, (150, 50), not the hero's position (120, 10).
    EXPECT_EQ((Calls{"leave 3", "enter save 150,50"}), Step(120, 10));
    EXPECT_EQ(Calls{"leave save 150,50"}, Step(250, 10)) << "kind 2 is tracked but fires nothing";
    EXPECT_EQ(6, m_map.GetRegionUnderHero());
    EXPECT_EQ(Calls{}, Step(500, 500));
    EXPECT_EQ(-1, m_map.GetRegionUnderHero());

    m_host.halted = true;
    // The region under the hero stays -1 during the halt, which is why the same position still
    // counts as entering afterwards.
    EXPECT_EQ(Calls{}, Step(10, 10)) << "a halted play state freezes the regions";
    m_host.halted = false;
    EXPECT_EQ(Calls{"enter 3"}, Step(10, 10));
    m_host.hasHero = false;
    m_map.Update();
    EXPECT_EQ(3, m_map.GetRegionUnderHero()) << "without a hero nothing is tested";
}

TEST_F(ZOLTMapRegionTest, DisablingSavePointsLeavesTheOneTheHeroStandsIn)
{
    m_map.AddEventRegion(VyLib::IntRect(100, 0, 200, 100), 5, 1);
    EXPECT_EQ(Calls{"enter save 150,50"}, Step(120, 10));
    m_calls.clear();
    m_map.SetSavePointsDisabled(true);
    m_map.SetSavePointsDisabled(true);
    // Disabling fires the leave hook at once, without an update, and the second call adds nothing.
    EXPECT_EQ(Calls{"leave save 150,50"}, m_calls);
    EXPECT_EQ(Calls{}, Step(500, 500)) << "disabled save points fire nothing";
    // Step also empties m_calls, so the enter call expected below can come only from re-enabling.
    EXPECT_EQ(Calls{}, Step(120, 10));
    m_map.SetSavePointsDisabled(false);
    EXPECT_EQ(Calls{"enter save 150,50"}, m_calls) << "re-enabling inside behaves like entering";
}

// ---- connections ----------------------------------------------------------------

class ZOLTMapConnectionTest : public ZOLTMapRegionTest {
protected:
    ZOLTMapConnectionTest()
    {
        MapConnection exit;
        exit.ownerMap = 1;
        exit.trigger = VyLib::IntRect(400, 400, 500, 500);
        DestinationGroup guarded;
        // The group is open while flag 5 lies in 1..3, both ends included: 0 keeps it shut, 2 and
        // 3 open it.
        guarded.conditionFlag = 5;
        guarded.lowValue = 1;
        guarded.highValue = 3;
        guarded.destinations = {7};
        exit.destinationGroups.push_back(guarded);
        m_manager.SetConnection(12, exit);
        MapConnection arrival;
        arrival.ownerMap = 2;
        m_manager.SetConnection(7, arrival);
        m_map.SetId(1);
        m_map.SetConnectionEffect(std::make_shared<MapTest::FakeMarker>("../Effect/marker.effect"));
        m_map.AddConnection(12);
        m_map.BlockedConnectionEvent().PushBack(
            new VyEventHandler<ZOLTMapConnectionTest, VyEventArg>(this, &ZOLTMapConnectionTest::OnBlocked));
    }
    // param2 is the connection's id and param3 the drawn destination, or -1 when none is open.
    void OnBlocked(VyEventArg* arg) { m_blocked.emplace_back(arg->param2, arg->param3); }

    CMapManager m_manager;
    std::vector<std::pair<int32_t, int32_t>> m_blocked;
};

TEST_F(ZOLTMapConnectionTest, ConnectionFiresOnceOnEntryAndOnlyWhenUsable)
{
    Step(450, 450);
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{12, -1}}), m_blocked) << "flag 5 is 0: no destination";
    Step(460, 460);
    EXPECT_EQ(1u, m_blocked.size()) << "not again while the hero stays";
    EXPECT_TRUE(m_host.passages.empty());

    // The hero must leave the trigger before it can fire again.
    Step(0, 0);
    m_host.flags[5] = 2;
    m_map.SetLocked(true);
    Step(450, 450);
    EXPECT_EQ((std::pair<int32_t, int32_t>{12, 7}), m_blocked.back()) << "locked: blocked with the destination drawn";
    EXPECT_TRUE(m_host.passages.empty());

    Step(0, 0);
    m_map.SetLocked(false);
    Step(499, 499);
    // The destination comes first, then the connection the hero walked into.
    EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{7, 12}}), m_host.passages);
    EXPECT_EQ(12, m_map.GetConnectionUnderHero());
    Step(500, 499);
    EXPECT_EQ(-1, m_map.GetConnectionUnderHero()) << "right edge excluded";
}

TEST_F(ZOLTMapConnectionTest, MarkersShowOverUsableConnectionsOnly)
{
    m_host.screen = VyLib::IntPos(1024, 768);
    ASSERT_EQ(1u, m_host.markers.size());
    MapTest::FakeMarker& marker = *m_host.markers[0];
    EXPECT_EQ("../Effect/marker.effect", marker.GetFile());
    m_map.Render();
    EXPECT_FALSE(marker.IsVisible()) << "no open destination";
    m_host.flags[5] = 3;
    m_map.Render();
    EXPECT_TRUE(marker.IsVisible());
    EXPECT_TRUE(marker.playing);
    // The marker sits at the trigger's centre (450, 450) in world coordinates: 450 - 512 = -62 and
    // (384 - 450) * 2 = -132.
    EXPECT_FLOAT_EQ(450.0f - 512.0f, marker.x);
    EXPECT_FLOAT_EQ((384.0f - 450.0f) * 2.0f, marker.y);
    m_map.SetLocked(true);
    // Locking hides the marker immediately; showing it again is checked after the next Render.
    EXPECT_FALSE(marker.IsVisible());
    m_map.Render();
    EXPECT_FALSE(marker.IsVisible()) << "locked markers stay hidden";
    m_map.SetLocked(false);
    m_map.Render();
    EXPECT_TRUE(marker.IsVisible());

    m_map.ClearConnections();
    EXPECT_TRUE(m_map.GetConnectionEffects().empty());
    EXPECT_EQ(-1, m_map.FindConnectionAt(450, 450));
}

} // namespace
