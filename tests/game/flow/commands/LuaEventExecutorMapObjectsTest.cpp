// The map-object script commands, called by a map script through the
// command object: objects added, locked, used and removed by id or code,
// save points with and without their statue, and items dropped on the
// ground; the global script's hooks see the objects' calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/data/GameDataRecords.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MapObj.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Records: code model reach size scale cursor kind params blocks bullets name animation effect.
const char* const kObjects = "1 null 90 64,40,0,50 1.0 13 7 1,2,3,4,5 1 0 Chest null null\n"
                             "3 null 100 50,30,0,90 1.0 -1 0 200,160,0,0,0 1 0 Statue null null\n";
// Item 100 is the only one with a record, so a drop of any other code must fail.
const char* const kItems = "100\tSword\tm\t1.0\tp\t1\t0,2,0,0,0\t1\t1\t0\t1\t1\t5,0,10,100,0\n";

// Makes the map's objects as the running game does.
struct ObjectHost : CMapHost {
    // Making the host registers it and destroying it takes it away again, so a fixture only has to
    // hold one as a member.
    ObjectHost() { SetMapHost(this); }
    ~ObjectHost() override { SetMapHost(nullptr); }
    std::unique_ptr<CMapSceneObject> CreateMapObject(int32_t code, const MapObjectData& record,
                                                     const VyLib::IntPos& position) override
    {
        // The caller takes over the object. Its picture comes from the record and its place from
        // the script's call.
        auto object = std::make_unique<CMapObj>(code);
        object->ChangeResource(record.resourceName);
        object->PlaceAt(position);
        return object;
    }
};

// Two scripts take part, each in its own slot: the map script gives the commands and the global
// script records the hooks they set off. Members are destroyed in reverse order, so the host is
// unregistered before the map world goes.
class ExecutorMapObjectsTest : public ::testing::Test {
protected:
    ExecutorMapObjectsTest()
    {
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        // Both tables are read before a script loads, as the commands look up their codes in them.
        data.Read(&CGameDataTableLoader::ReadMapObjectTable, kObjects)
            .Read(&CGameDataTableLoader::ReadItemTable, kItems);
    }
    int32_t Var(const char* name) { return scripts.GetIntVariable(ScriptSlot::kMap, name); }
    // The text lives in the global script's state, not in the map script's, which Var reads.
    std::string Calls() { return ScriptTest::GlobalText(scripts.GetState(ScriptSlot::kGlobalEvents), "calls"); }
    // Gives null both for an id without an object and for an object of another type.
    CMapObj* Object(int32_t id) { return dynamic_cast<CMapObj*>(world.map->GetMapObject(id)); }

    ScriptTest::ScriptDataRoot root;
    RoleTest::Clock clock;
    RoleTest::MapWorld world{MapTest::OpenArt(40, 24)};
    GameDataFromText data;
    ObjectHost host;
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
};

TEST_F(ExecutorMapObjectsTest, AMapScriptAddsLocksUsesAndRemovesObjectsThroughTheCommandObject)
{
    // Loaded first, because the map script uses the chest while it is still loading and the hooks
    // must be in place by then. CanActiveMapObj answers true, so the hook itself refuses nothing
    // and any refusal comes from the object's state.
    ASSERT_EQ(scripts.LoadScript(ScriptSlot::kGlobalEvents, root.AddScript("global", R"(
calls = ""
function CanActiveMapObj(code, kind) calls = calls .. "Can " .. code .. " " .. kind .. ";" return true end
function OnActiveMapObj(code, kind) calls = calls .. "On " .. code .. " " .. kind .. ";" end
)")),
              ScriptSlot::kGlobalEvents);
    // The order matters: the chest is tried while locked, then unlocked by code and used, then
    // tried again while it opens. The ending "and 1 or 0" turns Lua's true or false into an
    // integer, which Var can read. Id 99 belongs to no object; using or removing it must not stop
    // the script.
    ASSERT_EQ(scripts.LoadScript(ScriptSlot::kMap, root.AddScript("map", R"(
chest = MyEventExecutor:AddMapObject(1, 200, 300)
other = MyEventExecutor:AddMapObject(1, 400, 300)
unknown = MyEventExecutor:AddMapObject(42, 10, 10)
found = MyEventExecutor:GetAutoMapObjId(1)
notFound = MyEventExecutor:GetAutoMapObjId(42)
MyEventExecutor:SetLockMapObject(chest, true)
lockedUse = MyEventExecutor:ActiveMapObject(chest) and 1 or 0
MyEventExecutor:MassSetLockMapObject(1, false)
use = MyEventExecutor:ActiveMapObject(chest) and 1 or 0
again = MyEventExecutor:ActiveMapObject(chest) and 1 or 0
absentUse = MyEventExecutor:ActiveMapObject(99) and 1 or 0
MyEventExecutor:MassSetLockMapObject(1, true)
MyEventExecutor:RemoveMapObject(other)
MyEventExecutor:RemoveMapObject(99)
)")),
              ScriptSlot::kMap);
    EXPECT_EQ(Var("chest"), 0);
    EXPECT_EQ(Var("other"), 1);
    EXPECT_EQ(Var("unknown"), -1) << "a code without a record";
    // Two objects have code 1, and the search answers with the lower id.
    EXPECT_EQ(Var("found"), 0) << "the first object of the code";
    EXPECT_EQ(Var("notFound"), -1);
    EXPECT_EQ(Var("lockedUse"), 0);
    EXPECT_EQ(Var("use"), 1);
    EXPECT_EQ(Var("again"), 0) << "an opening object is not used again";
    EXPECT_EQ(Var("absentUse"), 0);
    // 1 is the code and 7 the kind from the chest's record. CanActiveMapObj is asked before
    // OnActiveMapObj is told, and the locked, repeated and absent uses call neither.
    EXPECT_EQ(Calls(), "Can 1 7;On 1 7;") << "only the one use reached the hooks";
    ASSERT_NE(Object(0), nullptr);
    EXPECT_EQ(Object(0)->GetState(), CMapObj::kLocked) << "locking by code reaches the opening chest";
    // Removing object 1 leaves the chest under its id 0.
    EXPECT_EQ(Object(1), nullptr);
}

TEST_F(ExecutorMapObjectsTest, SavePointsComeWithTheirStatueOrAsAPlainSquareAndDropsLieOnTheMap)
{
    // The third argument is the code of the object to set up: 3 is the statue, 42 has no record,
    // and 1 is a chest, which is placed but does not act as a statue.
    ASSERT_EQ(scripts.LoadScript(ScriptSlot::kMap, root.AddScript("map", R"(
statue = MyEventExecutor:AddSavePoint(500, 400, 3)
plain = MyEventExecutor:AddSavePoint(100, 100, 42)
chestPoint = MyEventExecutor:AddSavePoint(300, 300, 1)
MyEventExecutor:DisableSavePoints(true)
drop = MyEventExecutor:AddDropItem(100, 150, 160)
noDrop = MyEventExecutor:AddDropItem(4242, 150, 160)
)")),
              ScriptSlot::kMap);
    EXPECT_EQ(Var("statue"), 0) << "the statue's id";
    EXPECT_EQ(Var("plain"), 0);
    // This 0 is not the chest's id, for the chest stands as object 1. Only a statue's id is passed
    // back.
    EXPECT_EQ(Var("chestPoint"), 0);
    EXPECT_NE(Object(0), nullptr);
    EXPECT_NE(Object(1), nullptr) << "the chest stands as well";
    std::vector<VyLib::IntRect> savePoints;
    // The map can hold regions of other kinds too, so only save points are gathered.
    for (const auto& region : world.map->GetRegions())
        if (region.second.kind == CZOLTMap::kSavePointRegion) savePoints.push_back(region.second.rect);
    // Sorted by their left edges, which all differ, so the comparison does not depend on the order
    // the map keeps its regions in.
    std::sort(savePoints.begin(), savePoints.end(),
              [](const VyLib::IntRect& a, const VyLib::IntRect& b) { return a.left < b.left; });
    // Each square is centred on its point. The statue at 500, 400 takes 200 x 160 from its first
    // two params: 500 - 100 to 500 + 100 across and 400 - 80 to 400 + 80 down. The chest's params
    // 1 and 2 are not taken as a size, so it gets 80 to each side like the plain point.
    EXPECT_EQ(savePoints, (std::vector<VyLib::IntRect>{VyLib::IntRect(20, 20, 180, 180),
                                                        VyLib::IntRect(220, 220, 380, 380),
                                                        VyLib::IntRect(400, 320, 600, 480)}))
        << "the statue's own 200 x 160, and 160 x 160 where no statue makes one";
    // Disabling sets a state of the map and keeps the regions: all three were still found above,
    // after the script had disabled them.
    EXPECT_TRUE(world.map->AreSavePointsDisabled());
    VyLib::IntPos at;
    // A failed lookup ends the test here, so the position is compared only when the drop exists.
    ASSERT_TRUE(world.map->GetDropItemPosition(Var("drop"), at));
    EXPECT_EQ(at, VyLib::IntPos(150, 160));
    // Item 4242 has no record, so nothing is dropped and no id is given.
    EXPECT_EQ(Var("noDrop"), -1);
}

} // namespace
