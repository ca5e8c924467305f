// Every script command, called by a script in a running game over the
// sample data: what each one changed, and what the bad-argument cases
// answer (the failure value, a log line, and the script going on).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "effects/screen/Effect2DManager.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "engine/math/GameMath.h"
#include "game/data/GameDataManager.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/GameWindow.h"
#include "game/flow/session/services/GameLife.h"
#include "game/flow/session/services/HeroServices.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "gui/VyWindowManager.h"
#include "script/DialogBoard.h"
#include "script/LuaScriptManager.h"
#include "script/MissionHost.h"
#include "script/MissionManager.h"
#include "script/StoryHost.h"
#include "script/StoryPlayer.h"
#include "tests/game/flow/commands/ScriptCommandNames.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/game/flow/RegistryMissionHost.h"
#include "tests/support/TestSupport.h"

namespace {

using ScriptCommandNames::kCommands;

// Sets up a playable session on map 1 without a game window, so the tests can also check what
// window commands answer when there is none. The members are public because the case tables are
// built by free functions and reach the game through a reference to the fixture.
class ExecutorTableTest : public ::testing::Test {
public:
    ExecutorTableTest()
    {
        // The display is handed over before the area is built, so what the area does with graphics
        // goes to the recording one.
        graphics.SetDisplay(&display);
        config.CreateGlobalObjects();
        std::string mapList;
        if (config.GetResourceFile().GetStringTo("MapListFile", mapList)) config.LoadMapList(mapList);
        // The slot number is ignored here: each state the manager calls this for gets the same
        // interface. The formula script in slot 2 still ends up without it, as the hero object's
        // test checks.
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        // Each role gets a fake model of its own whatever file name it asks for, so the roles need
        // no model files.
        SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
        // The area is built last, in the body, when the managers above exist and the map list and
        // loaders are in place.
        area = std::make_unique<CGameArea>();
    }
    ~ExecutorTableTest() override
    {
        // The area goes first, while the managers it works with are still there, then the managers
        // that outlive an area. The global mission host and model loader are reset last. The
        // members are destroyed only after this body, so nothing global still points at
        // missionHost by then.
        area.reset();
        DeleteLastingGameManagers();
        SetMissionHost(nullptr);
        SetRoleModelLoader(nullptr);
    }

    void SetUp() override
    {
        // These checks stand in SetUp and not in the constructor because a failed ASSERT returns
        // from the function, which a constructor does not allow. When one fails here, GoogleTest
        // skips the test's body.
        ASSERT_EQ(area->LoadData(), 100);
        // The game window answers the missions' keys; there is none here.
        SetMissionHost(&missionHost);
        ASSERT_TRUE(GetMissionManager()->LoadMissionData());
        // A map change takes three steps: the request names the map, SetMapReady marks it as
        // ready, and UpdateSession carries the change out. Without the last call the request only
        // stays pending, as the row on saves and map changes shows.
        area->RequestMapChange(1);
        area->SetMapReady();
        area->UpdateSession();
        ASSERT_EQ(GetMapManager()->GetCurrentMapId(), 1) << Log();
    }

    // Runs the text in the global-events slot; the error, or "".
    std::string Run(const std::string& text)
    {
        // Slot 0 keeps its state between calls, so globals set by one script can be read by Var
        // and by later scripts. A name used again in a later row overwrites the earlier value, and
        // one that a script fails to set may still hold an old one.
        lua_State* state = scripts.GetState(0);
        if (!state) return "no global script";
        if (luaL_dostring(state, text.c_str()) == LUA_OK) return "";
        // lua_tostring gives null for an error value that is neither a string nor a number. The
        // "?" keeps such an error from looking like success, which is the empty string.
        std::string error = lua_tostring(state, -1) ? lua_tostring(state, -1) : "?";
        // The error message is left on the Lua stack by luaL_dostring. It is popped after the copy
        // is taken, so many failing scripts in one test do not pile up values.
        lua_pop(state, 1);
        return error;
    }
    // Reads a global of slot 0 as an integer. This is why the scripts turn their booleans into
    // numbers with "and 1 or 0" before a check looks at them.
    int32_t Var(const char* name) { return scripts.GetIntVariable(0, name); }
    // Reads the whole log file anew, so the text also holds the lines of earlier cases in the same
    // test. Finding a message shows that it was written at some time, not that the latest script
    // wrote it.
    std::string Log() const { return TestSupport::ReadFileBytes(log.GetFileName()); }
    CZOLTMap& Map() { return *GetMapManager()->GetCurrentMap(); }
    // Answers null both for an id that no role has and for a role that is not a combat role, so a
    // null result alone does not tell the two apart.
    CCombatRole* Role(int32_t id) { return dynamic_cast<CCombatRole*>(GetRoleManager()->FindRole(id)); }

    // The sample game in a root of its own: its saves and its log are
    // written beside its data.
    TestSupport::OwnDataRoot root;
    // Members are built in this order and destroyed in reverse, so the data root exists before the
    // log and files that use it and goes after them. A new member belongs below whatever it
    // depends on.
    CLogSystem log;
    CPackFileSystem files;
    TestSupport::RecordingDisplay display;
    CGraphicsManager graphics;
    CVyWindowManager windows{nullptr};
    CGameConfig config;
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
    RegistryMissionHost missionHost;
    std::unique_ptr<CGameArea> area;
};

// One row of a table: what names the row in a failure, script has to run without a Lua error, and
// check then looks at the globals and the game it left behind.
struct Case {
    const char* what;
    const char* script;
    std::function<void(ExecutorTableTest&)> check;
};

using T = ExecutorTableTest;

// The rows share one game and run from top to bottom, so a row can see what those before it left.
// The second row, for example, still expects g_gold from the first in the registered names. Moving
// a row can change what another one finds.
std::vector<Case> Cases()
{
    return {
        {"script values", R"(
MyEventExecutor:SetGlobalVal("g_gold", 12)
gold = MyEventExecutor:GetGlobalVal("g_gold")
MyEventExecutor:SetMapVal("g_mapCounter", 7)
mapCounter = MyEventExecutor:GetMapVal("g_mapCounter")
MyEventExecutor:RegistGlobalVal("g_gold") MyEventExecutor:RegistGlobalVal("g_gold")
MyEventExecutor:RegistMapVal("g_mapCounter") MyEventExecutor:RegistMapVal("g_mapCounter")
MyEventExecutor:SetGameLevel(3)
level = MyEventExecutor:GetGameLevel()
MyEventExecutor:AddLog("hello from the table") MyEventExecutor:AddAssert(false)
)",
         [](T& t) {
             EXPECT_EQ(t.Var("gold"), 12);
             // The value is read straight from slot 1, which shows that a map value lives in the
             // map's script, while the next check reads it back through the command.
             EXPECT_EQ(t.scripts.GetIntVariable(1, "g_mapCounter"), 7);
             EXPECT_EQ(t.Var("mapCounter"), 7);
             // The script registers each name twice, and the sets still hold one entry apiece.
             EXPECT_EQ(t.executor.GetRegisteredGlobalVals(), std::set<std::string>{"g_gold"});
             EXPECT_EQ(t.executor.GetRegisteredMapVals(), std::set<std::string>{"g_mapCounter"});
             // The level is kept by the script in slot 2. Where that script is loaded the 3 comes
             // back, and where it is not the command answers 0.
             EXPECT_EQ(t.Var("level"), t.scripts.HasScript(2) ? 3 : 0);
             EXPECT_NE(t.Log().find("LuaLog: hello from the table"), std::string::npos);
         }},
        // What the commands store for a script stays within what the game
        // keeps: registered names a save can hold, the music stack, the
        // decorations a script adds to a map.
        {"what a script stores is bounded", R"(
for i = 1, 5000 do MyEventExecutor:RegistMapVal("v" .. i) end
MyEventExecutor:RegistGlobalVal("nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn")
MyEventExecutor:RegistGlobalVal("")
for i = 1, 100 do MyEventExecutor:PushMusic(3000 + i, 0, 0) end
for i = 1, 40 do MyEventExecutor:AddSceneObj(1, 500, 500) end
)",
         [](T& t) {
             // The count includes g_mapCounter from the row before, so the bound covers the
             // registered map names together and not just those of this loop.
             EXPECT_EQ(t.executor.GetRegisteredMapVals().size(), CSaveManager::kMaxScriptVariables);
             EXPECT_EQ(t.executor.GetRegisteredGlobalVals(), std::set<std::string>{"g_gold"})
                 << "no name a save cannot hold";
             ASSERT_EQ(t.config.GetMusicStack().size(), CGameConfig::kMaxMusicStack);
             // The loop pushes 3001 to 3100. If a full stack dropped its oldest entry to make
             // room, 3100 would be on top, so a smaller id shows that the late pushes were turned
             // away.
             EXPECT_LT(t.config.GetMusicStack().back().soundId, 3100) << "a push onto a full stack is refused";
             size_t added = 0;
             // The map has decorations of its own, so only those with the code and the place used
             // by the script are counted.
             for (const ScenePlacement& p : GetSceneObjManager()->GetPlacements())
                 added += p.code == 1 && p.x == 500 && p.y == 500 ? 1 : 0;
             EXPECT_EQ(added, CSceneObjManager::kMostAddedDecorations);
             // The next row expects exactly one entry after two pushes and a pop, which holds only
             // if it starts from an empty stack.
             t.config.ClearMusicStack();
         }},
        {"music", R"(
MyEventExecutor:PushMusic(3000, 0, 0) MyEventExecutor:PushMusic(3001, 100, 100)
pushed = 1
MyEventExecutor:PopMusic(0, 0)
)",
         [](T& t) {
             // Pushing 3000 and 3001 and popping once takes 3001 off and leaves 3000.
             ASSERT_EQ(t.config.GetMusicStack().size(), 1u);
             EXPECT_EQ(t.config.GetMusicStack().back().soundId, 3000);
             // Here the stack goes from 3000 to 3000 and 3002 by the push, and then to 3003 alone
             // by the change. The second script runs inside the check because the stack left by
             // the first had to be looked at before.
             ASSERT_EQ(t.Run("MyEventExecutor:PushMusic(3002, 0, 0) MyEventExecutor:ChangeMusic(3003, 10, 20)"), "");
             ASSERT_EQ(t.config.GetMusicStack().size(), 1u) << "a change empties the stack first";
             EXPECT_EQ(t.config.GetMusicStack().back().soundId, 3003);
             // Of the two times given to ChangeMusic, 10 and 20, the last one is kept as the
             // fade-in of the new entry.
             EXPECT_EQ(t.config.GetMusicStack().back().fadeIn, 20);
             // The first pop takes 3003 and the second finds nothing left, without raising a
             // script error.
             ASSERT_EQ(t.Run("MyEventExecutor:PopMusic(0, 0) MyEventExecutor:PopMusic(0, 0)"), "");
             EXPECT_TRUE(t.config.GetMusicStack().empty()) << "a pop of an empty stack does nothing";
         }},
        {"sounds", R"(
MyEventExecutor:LoadMusic(3000) MyEventExecutor:PlaySound(3001, false, 0, 0.5) MyEventExecutor:StopSound(3001)
released = MyEventExecutor:ReleaseLoadedMusic(3000) and 1 or 0
)",
         [](T& t) { EXPECT_EQ(t.Var("released"), 0) << "without an audio device nothing was loaded"; }},
        {"play state and speed", R"(
MyEventExecutor:ChangeBattleMode(1)
mode = MyEventExecutor:GetGameMode()
MyEventExecutor:ChangeBattleMode(4)
after = MyEventExecutor:GetGameMode()
MyEventExecutor:SetGameSpeed(5000)
speed = MyEventExecutor:GetCurGameSpeed()
MyEventExecutor:ChangeCurGameSpeed(200)
doubled = MyEventExecutor:GetCurGameSpeed()
MyEventExecutor:ChangeCurGameSpeed(-5)
MyEventExecutor:SetPauseGame(true)
paused = MyEventExecutor:GetCurGameSpeed()
MyEventExecutor:SetPauseGame(false)
time = MyEventExecutor:GetCurGameTime()
MyEventExecutor:SetCanSaveGame(false)
played = MyEventExecutor:GetTotalGameTime()
)",
         [](T& t) {
             EXPECT_EQ(t.Var("mode"), 1);
             EXPECT_EQ(t.Var("after"), 1) << "state 4 is no play state";
             EXPECT_EQ(t.Var("speed"), 5000);
             // ChangeCurGameSpeed works in percent of the current speed: 5000 * 200 / 100 = 10000.
             // The later call with -5 is refused with a log line, so the speed stays at 10000.
             EXPECT_EQ(t.Var("doubled"), 10000);
             // While the game is paused the speed reads 0, though the set speed is remembered
             // apart from it and returns with the resume.
             EXPECT_EQ(t.Var("paused"), 0);
             EXPECT_EQ(t.graphics.GetTimeScale(), 10000) << "the resume keeps the speed";
             // The two times can be compared exactly only because no frame runs between the script
             // and this check.
             EXPECT_EQ(t.Var("time"), t.graphics.GetGameTime());
             EXPECT_FALSE(GetGameStateController()->CanSaveGame());
             EXPECT_GE(t.Var("played"), 0);
             EXPECT_NE(t.Log().find("ChangeBattleMode: play state 4 is outside 0 to 3"), std::string::npos);
             EXPECT_NE(t.Log().find("ChangeCurGameSpeed"), std::string::npos);
         }},
        {"records", R"(
MyEventExecutor:SetGameRecord("wolvesKilled", 4)
MyEventExecutor:AddOneToGameRecord("wolvesKilled")
kills = MyEventExecutor:GetGameRecord("wolvesKilled")
MyEventExecutor:AddMonsterRecord(101)
wolfSeen = MyEventExecutor:HasMonsterRecord(101) and 1 or 0
banditSeen = MyEventExecutor:HasMonsterRecord(102) and 1 or 0
MyEventExecutor:AddNameTitleRecord(2)
titled = MyEventExecutor:HasNameTitleRecord(2) and 1 or 0
MyEventExecutor:SaveEternalRecord()
)",
         [](T& t) {
             // The record is set to 4 and raised by one, which gives 5.
             EXPECT_EQ(t.Var("kills"), 5);
             EXPECT_EQ(t.Var("wolfSeen"), 1);
             EXPECT_EQ(t.Var("banditSeen"), 0);
             EXPECT_EQ(t.Var("titled"), 1);
             // The eternal record is a file of its own in the save folder under the test's own
             // data root, apart from the numbered saves.
             EXPECT_TRUE(TestSupport::PathExistsForTest((t.root.Root() / "Save/eternal.dat").string()));
         }},
        {"maps and regions", R"(
mapId = MyEventExecutor:GetCurMapId()
MyEventExecutor:AddEventRectToCurMap(10, 10, 60, 60, 77)
MyEventExecutor:RemoveEventInvokerInCurMap(77)
MyEventExecutor:AddEventRectToCurMap(10, 10, 60, 60, 78)
MyEventExecutor:LockMap(true)
lockedEnter = MyEventExecutor:CanEnterMapConnect(1) and 1 or 0
MyEventExecutor:LockMap(false)
enter = MyEventExecutor:CanEnterMapConnect(1) and 1 or 0
noEnter = MyEventExecutor:CanEnterMapConnect(999999) and 1 or 0
a = Point() a.x = 0 a.y = 0
b = Point() b.x = 30 b.y = 0
distance = MyEventExecutor:MapDistance(a, b)
MyEventExecutor:SetLockMapDialog(905, 1, -1)
MyEventExecutor:DisableSavePoints(true)
)",
         [](T& t) {
             EXPECT_EQ(t.Var("mapId"), 1);
             // Both regions use the same rectangle. As 78 is there, adding works, so the absence
             // of 77 comes from its removal.
             EXPECT_EQ(t.Map().GetRegions().count(77), 0u);
             EXPECT_EQ(t.Map().GetRegions().count(78), 1u);
             // The same connection is asked twice: while the map is locked it refuses, and once
             // unlocked it lets the hero through. An unknown connection is refused even on the
             // unlocked map.
             EXPECT_EQ(t.Var("lockedEnter"), 0);
             EXPECT_EQ(t.Var("enter"), 1);
             EXPECT_EQ(t.Var("noEnter"), 0);
             EXPECT_EQ(t.Var("distance"), 30);
             // The dialog was set for map 1 with -1 as the second key, and it is found when asked
             // for with 2, so -1 matches whatever second value is asked for.
             EXPECT_EQ(t.area->FindLockMapDialog(1, 2), 905);
         }},
        {"map objects, scene objects and dropped items", R"(
barrel = MyEventExecutor:AddMapObject(2, 900, 700)
firstBarrel = MyEventExecutor:GetAutoMapObjId(2)
MyEventExecutor:SetLockMapObject(barrel, true)
MyEventExecutor:MassSetLockMapObject(2, false)
used = MyEventExecutor:ActiveMapObject(barrel) and 1 or 0
MyEventExecutor:RemoveMapObject(barrel)
save = MyEventExecutor:AddSavePoint(1200, 900, 3)
item = MyEventExecutor:CreateItem(1001)
raged = MyEventExecutor:CreateItemWithRage(1001, 100, 100, 0, 0)
noItem = MyEventExecutor:CreateItem(424242)
drop = MyEventExecutor:AddDropItem(1001, 700, 700)
MyEventExecutor:ReloadShop(1)
MyEventExecutor:AddSceneObj(1, 500, 500) MyEventExecutor:RemoveSceneObj(1)
)",
         [](T& t) {
             EXPECT_GE(t.Var("barrel"), 0);
             // The barrel's id was valid when it was added. Looking it up after the removal gives
             // null, so a script that keeps the id holds one that leads nowhere.
             EXPECT_EQ(t.Map().GetMapObject(t.Var("barrel")), nullptr) << "removed";
             EXPECT_GE(t.Var("save"), 0);
             EXPECT_GE(t.Var("item"), 0);
             // Item ids rise as items are made, so the raged item has a larger id than the plain
             // one made before it. The drop below is compared in the same way, which shows that it
             // got a new instance.
             EXPECT_GT(t.Var("raged"), t.Var("item"));
             EXPECT_EQ(t.Var("noItem"), -1);
             EXPECT_GT(t.Var("drop"), t.Var("raged")) << "a new item on the ground";
         }},
        {"camera", R"(
MyEventExecutor:SetCamaraMoveSpeed(0, 300) MyEventExecutor:SetCamaraMoveTime(1, 400)
MyEventExecutor:MoveCamaraTo(1000, 800, true)
MyEventExecutor:SetZoomInOut(80, 500)
)",
         [](T& t) {
             const CMapCamera* camera = t.area->GetCamera();
             // Moving the camera by command also ends its following of the hero. A camera that
             // still followed him would be drawn back with the next updates.
             EXPECT_EQ(camera->GetFollowRoleId(), -1) << "the camera no longer follows the hero";
             // No frame runs between the script and this check, so with true as the last argument
             // the camera is at its target at once, whatever move speed or time was set.
             EXPECT_FLOAT_EQ(camera->GetMover().GetX(), 1000.0f);
             EXPECT_FALSE(camera->IsZooming()) << "no game window holds a zoom";
         }},
        {"roles", R"(
elder = MyEventExecutor:GetNPCRoleID(301)
nobody = MyEventExecutor:GetNPCRoleID(4242)
pos = MyEventExecutor:GetRolePos(elder)
elderX = pos.x
gone = MyEventExecutor:GetRolePos(99999).x
MyEventExecutor:HideRole(elder, true)
MyEventExecutor:ChangeRoleDirection(elder, 2, true)
MyEventExecutor:SetRoleTowards(0, pos.x, pos.y, true)
MyEventExecutor:SetRoleFaceTo(elder, 0, true)
MyEventExecutor:SetRoleMoveOption(elder, 0, 1, 200)
MyEventExecutor:AddRoleText(0, "hi", Color(255, 255, 255, 255))
MyEventExecutor:SetRoleStepEffect(0, "null", 0)
MyEventExecutor:SetShowRoleStepEffect(0, false)
bound = MyEventExecutor:AddBindingEffect(0, "", 0, -1)
unbound = MyEventExecutor:RemoveBindingEffect(0, 5)
MyEventExecutor:AddRoleFollowEffect(0, "null", 0)
wolf = MyEventExecutor:AddEnemy(101, 600, 600, 1)
MyEventExecutor:AddDamage(wolf, 5, 0, 0, 0, 0)
MyEventExecutor:RemoveRole(elder)
)",
         [](T& t) {
             EXPECT_GE(t.Var("elder"), 0);
             // An NPC code that no role on the map has answers -1. Id 0 would not do as a failure
             // value, because that is the id by which the commands reach the hero.
             EXPECT_EQ(t.Var("nobody"), -1);
             EXPECT_GT(t.Var("elderX"), 0);
             // GetRolePos answers a point even for a role that does not exist, with -1 as its x,
             // so a script can read .x without testing for nil first.
             EXPECT_EQ(t.Var("gone"), -1);
             EXPECT_EQ(GetRoleManager()->FindRole(t.Var("elder")), nullptr) << "removed";
             EXPECT_FALSE(GetRoleManager()->GetRoleTexts().empty());
             EXPECT_EQ(t.Var("bound"), -1) << "an empty file binds nothing";
             EXPECT_EQ(t.Var("unbound"), 0);
             const CCombatRole* wolf = t.Role(t.Var("wolf"));
             // The pointer is tested before the hit points are read, since Role answers null for
             // an enemy that was never made.
             ASSERT_NE(wolf, nullptr);
             EXPECT_LT(wolf->GetHP(), wolf->GetMaxHP()) << "the direct damage";
             // The clearing runs only now because the damage above had to be read from a living
             // wolf. The wolf pointer must not be used after this line, so the next check looks
             // the role up again by its id.
             ASSERT_EQ(t.Run("MyEventExecutor:ClearAllEnemyNPC()"), "");
             EXPECT_EQ(t.Role(t.Var("wolf")), nullptr);
             EXPECT_NE(GetRoleManager()->GetMainRole(), nullptr) << "the hero stays";
         }},
        {"combat director", R"(
npc = MyEventExecutor:AddNPC(301, 400, 400, 2)
ally = MyEventExecutor:AddAlly(201, 1500, 900, 1)
group = MyEventExecutor:AddEnemyGroup(101, 3, 1, 800, 800, 30, 2)
MyEventExecutor:BindRoleAI(group.x, 1)
born = MyEventExecutor:AddBornPos(101, 2, 40, 1000, 1000)
MyEventExecutor:SetBornPosParam(born, 3, 2000, 50, 1)
MyEventExecutor:SetBornPosStop(born, true)
MyEventExecutor:SetBornPosAI(born, 1)
MyEventExecutor:Buff(group.x, 1000, 9, 1, 1, 0, 0)
MyEventExecutor:MassBuff(101, 1000, 9, 1, 1, 0, 0)
MyEventExecutor:DefaultBuff(group.x, 1, 1)
MyEventExecutor:MassDefaultBuff(101, 1, 2)
wolves = MyEventExecutor:GetRoleCount(1, 101)
MyEventExecutor:MassHideRole(true, 1, 101, -1)
MyEventExecutor:AddAutoNPC(1, 100, true) MyEventExecutor:AddAutoEnemy(1, 100, true)
MyEventExecutor:AddAutoMapObj(1, 100, true) MyEventExecutor:AddAutoBornPos(1, 100, true)
lair = MyEventExecutor:GetAutoBornPosId(1)
MyEventExecutor:ResetAutoBornPos(1, 100) MyEventExecutor:ResetMapAutoBornPos(1)
MyEventExecutor:ResetAutoEnemy(1, 100) MyEventExecutor:ResetMapAutoEnemy(2)
MyEventExecutor:ResetAutoObj(1, 100) MyEventExecutor:ResetMapAutoObj(1)
MyEventExecutor:RefreshAutoEnemy(true) MyEventExecutor:RefreshAutoNPC(true)
MyEventExecutor:RefreshAutoLair(true) MyEventExecutor:RefreshAutoMapObj(true)
MyEventExecutor:SetPauseCombat(true)
MyEventExecutor:RemoveBornPos(born)
MyEventExecutor:ClearAllBornPos()
MyEventExecutor:MassRemoveRole(1, 101)
left = MyEventExecutor:GetRoleCount(1, 101)
)",
         [](T& t) {
             EXPECT_GE(t.Var("npc"), 0);
             EXPECT_GE(t.Var("ally"), 0);
             EXPECT_GE(t.Var("wolves"), 2);
             // MassRemoveRole and GetRoleCount are given the same kind and code, so the count
             // falls to zero even though the roles came from a group, from a birth place or from
             // the map's own enemies.
             EXPECT_EQ(t.Var("left"), 0);
             // The birth place is looked up by the id that AddBornPos gave. It was removed by name
             // and the rest were cleared after it, so the lookup finds nothing.
             EXPECT_EQ(CCombatDirector::GetSingletonPtr()->GetBornPos(t.Var("born")), nullptr);
             const MapEnemyData* row = CGameDataManager::GetSingletonPtr()->FindMapEnemyData(1);
             ASSERT_NE(row, nullptr);
             // A reset row has as many enemies left to place as it is meant to hold, so remaining
             // equals count again after the automatic enemies were added.
             EXPECT_EQ(row->remaining, row->count) << "reset";
         }},
        {"screen effects", R"(
effect = MyEventExecutor:AddEffect(1, 500, 500)
MyEventExecutor:EndEffect(1)
onRole = MyEventExecutor:AddRoleEffect(0, 1, -1)
offRole = MyEventExecutor:AddRoleEffect(99999, 1, -1)
MyEventExecutor:SetRenderColor(100, 255, 128, 0)
MyEventExecutor:SetWidthScreen(100, 10, 10)
)",
         [](T& t) {
             // Role 0 is the hero, who can carry the effect. The id 99999 belongs to no role, and
             // that call answers false instead of raising an error.
             EXPECT_EQ(t.Var("onRole"), 1);
             EXPECT_EQ(t.Var("offRole"), 0);
         }},
        {"dialogs, tips and the story player", R"(
MyEventExecutor:AddDialogEndFunction(0, "OnDialogEnd")
MyEventExecutor:AddDialogEndFunction(401, "OnDialogEnd")
MyEventExecutor:ClearDialogEndFunction()
MyEventExecutor:AddDialog(1001)
group = MyEventExecutor:AddDialogGroup(1)
over = MyEventExecutor:CheckDialogOver() and 1 or 0
MyEventExecutor:SetLockDialogPopup(false)
tipsOver = MyEventExecutor:CheckTipsOver() and 1 or 0
MyEventExecutor:EnableTips(-1, true) MyEventExecutor:SetTipsOverAutoHideMenu(true)
MyEventExecutor:AddDialogToStoryPlayer(1010, 500)
MyEventExecutor:AddVideoToStoryPlayer("../Video/intro.ogv", true)
MyEventExecutor:AddVyAniToStoryPlayer("missing.ani")
MyEventExecutor:InvokeGlobalEvent(5)
)",
         [](T& t) {
             EXPECT_EQ(t.Var("tipsOver"), 1) << "no tips outside the game window";
             // The slots run from 0 to 400. The script uses 0, the first, and 401, one past the
             // last, so only the second is refused and logged.
             EXPECT_NE(t.Log().find("AddDialogEndFunction: slot 401 is outside 0 to 400"), std::string::npos);
         }},
        {"missions", R"(
started = MyEventExecutor:StartMission(1) and 1 or 0
state = MyEventExecutor:MissionState(1)
mission = MyEventExecutor:GetMission(1)
code = mission and mission.code or -1
MyEventExecutor:RetartMission(1)
removed = MyEventExecutor:RemoveMission(1) and 1 or 0
none = MyEventExecutor:GetMission(1) == nil and 1 or 0
)",
         [](T& t) {
             // Removing succeeds just when starting did, so a failed start shows up in the checks
             // below and not as a second, misleading failure here.
             EXPECT_EQ(t.Var("removed"), t.Var("started"));
             EXPECT_EQ(t.Var("none"), 1);
             EXPECT_EQ(t.Var("started"), 1) << "the elder's first task";
             EXPECT_EQ(t.Var("code"), 1);
             EXPECT_NE(t.Var("state"), 0) << "taken";
         }},
        {"windows and the game window", R"(
menu = MyEventExecutor:OpenMainMenu(1) and 1 or 0
badPage = MyEventExecutor:OpenMainMenu(9) and 1 or 0
MyEventExecutor:SetMainMenuBtnBlink(1, true)
MyEventExecutor:SetHideUI(false, 100)
shop = MyEventExecutor:EnterShop(1) and 1 or 0
MyEventExecutor:EnterComposeWindow()
expanded = MyEventExecutor:CheckMinimapExpanded() and 1 or 0
MyEventExecutor:SetMinimapExpanded(true)
MyEventExecutor:BindHotKeySkill(1, 1)
MyEventExecutor:BindHotKeyBackpackSlot(1, 0)
MyEventExecutor:EndGame(0)
)",
         [](T& t) {
             // The menu, page and shop commands answer false when no window is there, and the rest
             // of the row's calls still run to the end of the script.
             EXPECT_EQ(t.Var("menu"), 0) << "no game window";
             EXPECT_EQ(t.Var("badPage"), 0);
             EXPECT_EQ(t.Var("shop"), 0) << "no shop without a game window";
         }},
        {"saves and map changes", R"(
MyEventExecutor:AutoSave() MyEventExecutor:SkipAutoSave()
MyEventExecutor:LoadGame(1)
MyEventExecutor:GoToMapConnect(1, 0)
MyEventExecutor:ChangeMap(2, 0)
)",
         [](T& t) {
             EXPECT_TRUE(t.area->IsAutoSaveRequested());
             // ChangeMap comes after GoToMapConnect and its target is the one kept. The change is
             // only recorded, since nothing calls UpdateSession here. This row also starts a new
             // game below, so it is the last one: a row after it would begin from another state.
             EXPECT_EQ(t.area->GetPendingMap(), 2);
             // The sample's new game registers the value its saves keep.
             t.area->GameStart();
             EXPECT_EQ(t.executor.GetRegisteredGlobalVals().count("g_mapChanges"), 1u);
         }},
    };
}

// Runs the whole table on one game and gathers the commands its scripts call, then compares them
// with the list of names. A command missing from the interface fails, and so does one that is
// registered but that no row calls.
TEST_F(ExecutorTableTest, EveryCommandIsRegisteredAndChangesWhatItNames)
{
    std::set<std::string> called;
    // Captures the name in a call such as MyEventExecutor:AddNPC( and gives AddNPC. It matches
    // letters only and needs the colon, so a command called in another form would not be counted.
    const std::regex call("MyEventExecutor:([A-Za-z]+)\\(");
    for (const Case& row : Cases()) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(Run(row.script), "");
        // The check has to come before the next script, which may overwrite the globals or change
        // the game it looks at.
        row.check(*this);
        const std::string text = row.script;
        for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it) called.insert((*it)[1]);
    }
    // Checks call commands too.
    called.insert({"ClearAllEnemyNPC", "ChangeMusic"});
    for (const char* name : kCommands) {
        // The assert runs inside Lua, so a name that is nil or not a function comes back as an
        // error text, which differs from the expected empty string.
        EXPECT_EQ(Run(std::string("assert(type(MyEventExecutor.") + name + ") == 'function')"), "") << name;
        EXPECT_EQ(called.count(name), 1u) << name << " is not called by the table";
    }
    // A fixed number beside the list makes a command that is added or dropped show up here, even
    // if the list was changed along with it.
    EXPECT_EQ(std::size(kCommands), 147u);
}

// Wrong types raise a script error at the call; values out of range, ids of
// no role and huge numbers answer the failure value and the script goes on.
TEST_F(ExecutorTableTest, BadArgumentsAnswerTheFailureValueOrAScriptErrorNeverMore)
{
    // The flag tells the two kinds of failure apart: true expects a Lua error that ends the
    // script, false expects the call to return so that the script goes on.
    struct Bad {
        const char* script;
        bool raises;
    };
    // The rows fall into groups. A missing or wrong type raises, and so does a call with a dot,
    // which passes no object. Numbers far out of range do not raise, and nil is taken for a name
    // or a switch. IntString raises unless its format takes one integer: '%d' passes, while
    // '%s%s', '%d%d' and the width in '%2000d' do not.
    const Bad cases[] = {
        {"r = MyEventExecutor:GetRolePos(-5).x", false},
        {"r = MyEventExecutor:GetRolePos(2147483647).x", false},
        {"r = MyEventExecutor:AddEnemy('wolf', 1, 2, 3)", true},
        {"r = MyEventExecutor:AddEnemy()", true},
        {"r = MyEventExecutor:AddEnemy(101, 1e300, -1e300, 1e300)", false},
        {"r = MyEventExecutor:AddNPC(301, -2147483648, 5, 0)", false},
        {"r = MyEventExecutor:AddEnemyGroup(101, 2147483647, 2147483647, 600, 600, 30, 2)", false},
        {"r = MyEventExecutor:AddEnemyGroup(101, 3, 1, 600, 600, 2147483647, 2)", false},
        {"r = MyMainRole:MoveTo(-2147483648, 0, true)", false},
        {"r = MyEventExecutor:ChangeRoleDirection(0, 8, true)", false},
        {"r = MyEventExecutor:ChangeRoleDirection(0, -1, true)", false},
        {"r = MyEventExecutor:ChangeBattleMode(-1)", false},
        {"r = MyEventExecutor:SetGameSpeed(-1)", false},
        {"r = MyEventExecutor:AddDialogEndFunction(-1, 'x')", false},
        {"r = MyEventExecutor:AddDialogEndFunction(0, nil)", false},
        {"r = MyEventExecutor:GetGlobalVal('no.such.value')", false},
        {"r = MyEventExecutor:GetGlobalVal(nil)", false},
        {"r = MyEventExecutor:SetMainMenuBtnBlink(7, true)", false},
        {"r = MyEventExecutor:AddDamage(99999, 5, 0, 0, 99999, 0)", false},
        {"r = MyEventExecutor:ResetAutoEnemy(-2147483648, 2147483647)", false},
        {"r = MyEventExecutor:AddRoleText(0, nil, -1)", false},
        {"r = MyEventExecutor:MapDistance(nil, nil)", true},
        {"r = MyEventExecutor.GetCurMapId()", true},
        {"r = MyEventExecutor:IntString('%s', 1)", true},
        {"r = IntString('%s%s', 1)", true},
        {"r = IntString('%d%d', 1)", true},
        {"r = IntString('%2000d', 1)", true},
        {"r = IntString('%d', 1)", false},
        {"MyEventExecutor:HideRole(0, 0)", true},
        {"MyEventExecutor:HideRole(0, 1)", true},
        {"MyEventExecutor:HideRole(0, 'yes')", true},
        {"MyEventExecutor:HideRole(0, nil)", false},
        {"MyEventExecutor:HideRole(0)", false},
        {"MyEventExecutor:SetPauseCombat(0)", true},
    };
    for (const Bad& bad : cases) {
        const std::string error = Run(bad.script);
        // Only whether there was an error is compared. The text of the error is added to the
        // failure message and is checked for a few calls further down.
        EXPECT_EQ(!error.empty(), bad.raises) << bad.script << ": " << error;
    }
    // The number counts the arguments as the script writes them. The object before the colon is
    // left out, so 'far', written after 101, is #2.
    EXPECT_NE(Run("MyEventExecutor:AddEnemy(101, 'far', 2, 3)").find("bad argument #2 to 'AddEnemy'"), std::string::npos);
    // An on/off argument takes a boolean or nil (off): 0 is no way to say
    // "show" (it would be true in Lua), so the hero stays as he is.
    const CMainRole* hero = GetRoleManager()->GetMainRole();
    EXPECT_NE(Run("MyEventExecutor:HideRole(0, 0)").find("bad argument #2 to 'HideRole'"), std::string::npos);
    // The hero is still shown, so the refused call stopped before it changed him. The calls with
    // nil and without the argument in the table above had left him shown as well.
    EXPECT_TRUE(hero->visible);
    EXPECT_EQ(Run("MyEventExecutor:HideRole(0, true)"), "");
    EXPECT_FALSE(hero->visible);
    EXPECT_EQ(Run("MyEventExecutor:HideRole(0, nil)"), "");
    EXPECT_TRUE(hero->visible) << "nil is off: shown again";
    EXPECT_EQ(Run("r = MyEventExecutor:GetRolePos(-5).x"), "");
    EXPECT_EQ(Var("r"), -1);
    EXPECT_NE(Log().find("GetRolePos: role id -5 is negative"), std::string::npos);
    // A role placed past the edge of any map would move the game's
    // rectangles past the integers.
    EXPECT_EQ(Run("r = MyEventExecutor:AddNPC(301, -2147483648, 5, 0)"), "");
    // The coordinate is refused as a whole and no role is made. It is not moved to the nearest
    // allowed place, which would give a valid id here.
    EXPECT_EQ(Var("r"), -1);
    EXPECT_NE(Log().find("AddNPC: x -2147483648 is outside -16777216 to 16777216"), std::string::npos);
    EXPECT_EQ(Run("r = MyEventExecutor:ChangeRoleDirection(0, 8, true) or 1"), "");
    // There are eight directions, 0 to 7, so 8 is the first value past the end.
    EXPECT_NE(Log().find("ChangeRoleDirection: direction 8 is outside 0 to 7"), std::string::npos);
    EXPECT_EQ(Run("r = MyEventExecutor:GetGlobalVal('no.such.value')"), "");
    // A name that was never set reads as 0, so a script cannot tell it from a value that was set
    // to 0.
    EXPECT_EQ(Var("r"), 0);
    // Adding one to 2147483647, the largest 32-bit integer, would overflow. The record stays where
    // it is instead of turning negative.
    EXPECT_EQ(Run("MyEventExecutor:SetGameRecord('most', 2147483647) MyEventExecutor:AddOneToGameRecord('most') "
                  "r = MyEventExecutor:GetGameRecord('most')"),
              "");
    EXPECT_EQ(Var("r"), 2147483647) << "a record at the largest value stays there";
    // '%05d' pads 42 with three zeros to five digits. The texts are compared in Lua because Var
    // reads integers only.
    EXPECT_EQ(Run("s = IntString('%05d', 42) ok = s == '00042' and 1 or 0"), "");
    EXPECT_EQ(Var("ok"), 1);
}

// The hero as the scripts see it: found again at each access, so a kept
// object never reaches a hero that is gone.
TEST_F(ExecutorTableTest, TheHeroObjectFindsTheHeroAtEachAccess)
{
    // The script keeps MyMainRole in a variable of its own and works through that, and the checks
    // then compare what it saw with the role in the manager.
    ASSERT_EQ(Run(R"(
hero = MyMainRole
hp = hero.data.HP
hero:ChangeHP(-10)
hpAfter = hero.data.HP
hero:SetVisible(false)
money = hero:GetMoney()
equip = hero:GetEquip(0)
same = rawequal(hero.data, MyMainRole.data) and 1 or 0
hero.dyingFunction = "OnHeroDies"
dying = hero.dyingFunction == "OnHeroDies" and 1 or 0
)"), "");
    const CMainRole* heroRole = GetRoleManager()->GetMainRole();
    // ChangeHP takes a difference and not a new value, and the data object read again afterwards
    // shows the change.
    EXPECT_EQ(Var("hpAfter"), Var("hp") - 10);
    EXPECT_FALSE(heroRole->visible);
    EXPECT_EQ(Var("money"), 0);
    // An empty equipment slot answers -1, the same value that a slot out of range gives in the
    // test further down.
    EXPECT_EQ(Var("equip"), -1);
    EXPECT_EQ(Var("dying"), 1);
    EXPECT_EQ(Var("same"), 1) << "one proxy object per role";
    EXPECT_EQ(heroRole->GetDyingFunction(), "OnHeroDies") << "the hero keeps the name";
    // A formula script sees neither the hero nor the commands.
    ASSERT_TRUE(scripts.HasScript(2));
    // Slot 2 holds the formula script. Its state is asked directly, since Run works on slot 0
    // only.
    lua_State* formula = scripts.GetState(2);
    lua_getglobal(formula, "MyMainRole");
    lua_getglobal(formula, "MyEventExecutor");
    // lua_getglobal pushes a value even when the global is missing, so two nils lie on the stack
    // here and both are popped afterwards.
    EXPECT_TRUE(lua_isnil(formula, -1) && lua_isnil(formula, -2));
    lua_pop(formula, 2);
}

// Fetches the hero anew at each call, so a check does not hold on to an old one. The result is not
// tested for null, so this may be called only while a session with a hero is set up.
const CMainRole& Hero() { return *GetRoleManager()->GetMainRole(); }

// What the hero's object does to the hero's belongings, skills and partners;
// the cases run one after the other on one hero, each checking what changed.
std::vector<Case> HeroCases()
{
    // Most amounts are compared with a value read at the start of the same script, so these rows
    // do not depend on what the hero owns when they begin. The item and skill codes used with
    // fixed counts must be ones he does not yet have.
    return {
        {"money", R"(
m0 = MyMainRole:GetMoney()
MyMainRole:ChangeMoney(250)
m1 = MyMainRole:GetMoney()
MyMainRole:ChangeMoneyByPercent(-20)
m2 = MyMainRole:GetMoney()
)",
         [](T& t) {
             EXPECT_EQ(t.Var("m1"), t.Var("m0") + 250);
             // A change of -20 percent takes a fifth, worked out in integers. From 250 this is 250
             // - 50 = 200.
             EXPECT_EQ(t.Var("m2"), t.Var("m1") - t.Var("m1") / 5);
             EXPECT_EQ(Hero().GetMoney(), t.Var("m2"));
         }},
        {"experience and points", R"(
e0 = MyMainRole:GetEXP()
MyMainRole:AddExp(1)
e1 = MyMainRole:GetEXP()
need = MyMainRole:GetLevelUpEXP()
s0 = MyMainRole:GetSkillPoint() MyMainRole:AddSkillPoint(3) s1 = MyMainRole:GetSkillPoint()
a0 = MyMainRole:GetAbilityPoint() MyMainRole:AddAbilityPoint(2) a1 = MyMainRole:GetAbilityPoint()
reset = MyMainRole:ResetAbilityPoint(-1) and 1 or 0
)",
         [](T& t) {
             // One point of experience is little enough not to raise the hero's level, so the
             // simple sum holds. The test of the window's hosts adds more and has to allow for a
             // new level.
             EXPECT_EQ(t.Var("e1"), t.Var("e0") + 1);
             EXPECT_EQ(Hero().GetEXP(), t.Var("e1"));
             EXPECT_EQ(t.Var("need"), Hero().GetLevelUpEXP());
             EXPECT_EQ(t.Var("s1"), t.Var("s0") + 3);
             EXPECT_EQ(t.Var("a1"), t.Var("a0") + 2);
             EXPECT_EQ(Hero().GetAbilityPoint(), t.Var("a1"));
             // Here -1 is a valid argument: the command takes -1 to 4, and 5 is refused in the
             // test of slots and counts.
             EXPECT_EQ(t.Var("reset"), 1);
         }},
        {"skills", R"(
MyMainRole:LearnSkill(3)
learned = MyMainRole:GetSkillLevel(3)
MyMainRole:AddSkillLevel(3, 2)
raised = MyMainRole:GetSkillLevel(3)
)",
         [](T& t) {
             EXPECT_EQ(t.Var("learned"), 1);
             // Learning gives level 1, and AddSkillLevel adds to it: 1 + 2 = 3.
             EXPECT_EQ(t.Var("raised"), 3);
             EXPECT_EQ(Hero().GetSkillLevel(3), 3);
         }},
        {"bag", R"(
added = MyMainRole:AddItem(2002) and MyMainRole:AddItem(2002) and 1 or 0
held = MyMainRole:GetRoleHasItemCount(2002)
lost = MyMainRole:LoseItem(2002)
left = MyMainRole:GetRoleHasItemCount(2002)
unknown = MyMainRole:AddItem(999999) and 1 or 0
MyMainRole:PushStackItem(2002, 3)
MyMainRole:AddStackItem(false)
stacked = MyMainRole:GetRoleHasItemCount(2002)
)",
         [](T& t) {
             EXPECT_EQ(t.Var("added"), 1);
             EXPECT_EQ(t.Var("held"), 2);
             // LoseItem answers the id of the single instance it took, not the code 2002. The
             // equipment row relies on this to get something it can put on.
             EXPECT_GE(t.Var("lost"), 0) << "the id of the item lost";
             EXPECT_EQ(t.Var("left"), 1);
             EXPECT_EQ(t.Var("unknown"), 0);
             // One item was left and three more were pushed. They reach the bag with AddStackItem,
             // which makes 4.
             EXPECT_EQ(t.Var("stacked"), 4);
             EXPECT_EQ(Hero().GetRoleHasItemCount(2002), 4);
         }},
        {"equipment", R"(
MyMainRole:AddItem(1001)
sword = MyMainRole:LoseItem(1001)
worn = MyMainRole:ChangeEquip(0, sword) and MyMainRole:GetEquip(0) or -2
packed = MyMainRole:PackEquip(0) and 1 or 0
after = MyMainRole:GetEquip(0)
inBag = MyMainRole:GetRoleHasItemCount(1001)
)",
         [](T& t) {
             EXPECT_GE(t.Var("sword"), 0);
             // ChangeEquip wants the id of an instance, so the script puts a sword in the bag and
             // takes it out again to learn its id. The -2 stands for a refused change, which keeps
             // it apart from -1, the answer for an empty slot.
             EXPECT_EQ(t.Var("worn"), t.Var("sword"));
             EXPECT_EQ(t.Var("packed"), 1);
             EXPECT_EQ(t.Var("after"), -1);
             EXPECT_EQ(t.Var("inBag"), 1) << "the piece taken off goes to the bag";
             EXPECT_EQ(Hero().GetEquip(0), -1);
         }},
        {"souls", R"(
gained = MyMainRole:AddSoul(1, 2) and 1 or 0
unknown = MyMainRole:AddSoul(999, 1) and 1 or 0
)",
         [](T& t) {
             EXPECT_EQ(t.Var("gained"), 1);
             EXPECT_EQ(t.Var("unknown"), 0);
             // The owned record holds the amount under the soul's code, here 2 under code 1. The
             // refused code 999 left the script running and answered false.
             EXPECT_EQ(Hero().GetOwnedRecordSet().at(1), 2);
         }},
        {"books", R"(
MyMainRole:AddEquipSkill(1, 1)
bookLevel = MyMainRole:GetEquipSkillLevel(1)
slotted = MyMainRole:ChangeEquipSkill(0, 1) and MyMainRole:GetEquipSkill(0) or -2
)",
         [](T& t) {
             EXPECT_EQ(t.Var("bookLevel"), 1);
             // As with the equipment, a refused change would read -2. The 1 is the code of the
             // book that now lies in slot 0.
             EXPECT_EQ(t.Var("slotted"), 1);
             EXPECT_EQ(Hero().GetEquipSkill(0), 1);
         }},
        {"partners", R"(
MyMainRole:AddPartner(101, 2)
state = MyMainRole:GetPartnerState(101)
MyMainRole:ChangePartnerLevel(101, 3)
level = MyMainRole:GetPartnerLevel(101)
code = MyMainRole.partnerCode
noData = MyMainRole.partnerData == nil and 1 or 0
MyMainRole:RemovePartner(101)
removed = MyMainRole:GetPartnerState(101)
)",
         [](T& t) {
             // The partner is owned but was never called, so he counts as available, while
             // partnerCode and partnerData, which speak of the one in the field, are -1 and nil.
             EXPECT_EQ(t.Var("state"), kPartnerAvailable);
             EXPECT_EQ(t.Var("level"), 3);
             EXPECT_EQ(t.Var("code"), -1) << "none in the field";
             EXPECT_EQ(t.Var("noData"), 1);
             EXPECT_EQ(t.Var("removed"), kPartnerNotOwned);
         }},
        {"button and bound skills", R"(
left = MyMainRole.leftSkill
right = MyMainRole.rightSkill
MyMainRole:LearnSkill(right)
MyMainRole:SetBindSkill(right)
)",
         [](T& t) {
             EXPECT_EQ(t.Var("left"), Hero().GetLeftSkill());
             EXPECT_EQ(t.Var("right"), Hero().GetRightSkill());
             // The script learns and binds whatever the right button holds. With no skill there
             // both sides of the next check could be -1 and would prove nothing, so the test stops
             // here in that case.
             ASSERT_NE(Hero().GetRightSkill(), -1);
             EXPECT_EQ(Hero().GetBindSkill(), Hero().GetRightSkill());
         }},
    };
}

// Runs the hero's rows in order on one hero and stops at the first script that raises an error,
// because later rows would then start from a half-finished state.
TEST_F(ExecutorTableTest, TheHeroObjectChangesTheHerosBelongingsSkillsAndPartners)
{
    for (const Case& c : HeroCases()) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(Run(c.script), "");
        c.check(*this);
    }
    // The log is searched once after all the rows, and as it grows through the test this covers
    // each of them.
    EXPECT_EQ(Log().find("CMainRole.GetMoney: not available"), std::string::npos);
}

// Slots and indexes out of range answer -1 or false with a script error and
// change nothing; so do counts that would make the hero create or hand out
// without end.
TEST_F(ExecutorTableTest, TheHeroObjectRefusesSlotsAndCountsOutOfRange)
{
    // The answer is what the script sees, and logged is the start of the message that has to
    // appear, naming the command and the value it refused.
    struct Bad {
        const char* script;
        int32_t answer;
        const char* logged;
    };
    // The values sit just outside the range, such as 7 for slots 0 to 6, or far beyond it. The two
    // rows with large counts read the result back: 0 levels and 0 items show that the call was
    // refused as a whole, not cut down to 100 or 9999.
    const Bad cases[] = {
        {"r = MyMainRole:GetEquip(7)", -1, "CMainRole.GetEquip: equipment slot 7 is outside 0 to 6"},
        {"r = MyMainRole:ChangeEquip(-1, 5) and 1 or 0", 0, "CMainRole.ChangeEquip: equipment slot -1 is outside"},
        {"r = MyMainRole:PackEquip(2147483647) and 1 or 0", 0, "CMainRole.PackEquip: equipment slot 2147483647"},
        {"r = MyMainRole:GetEquipSkill(2)", -1, "CMainRole.GetEquipSkill: book slot 2 is outside 0 to 1"},
        {"r = MyMainRole:ChangeEquipSkill(-1, 1) and 1 or 0", 0, "CMainRole.ChangeEquipSkill: book slot -1"},
        {"r = MyMainRole:ResetAbilityPoint(5) and 1 or 0", 0, "CMainRole.ResetAbilityPoint: attribute 5 is outside -1 to 4"},
        {"r = MyMainRole:CatchPartner(-2147483648) and 1 or 0", 0, "CMainRole.CatchPartner: radius -2147483648"},
        {"MyMainRole:AddEquipSkill(2, 2000000000) r = MyMainRole:GetEquipSkillLevel(2)", 0,
         "CMainRole.AddEquipSkill: levels 2000000000 is outside 0 to 100"},
        {"MyMainRole:PushStackItem(2002, 2000000000) MyMainRole:AddStackItem(false) "
         "r = MyMainRole:GetRoleHasItemCount(2002)",
         0, "CMainRole.PushStackItem: count 2000000000 is outside 1 to 9999"},
    };
    for (const Bad& bad : cases) {
        SCOPED_TRACE(bad.script);
        // These refusals are written to the log and do not raise a Lua error, so the script has to
        // end normally before its answer is read.
        ASSERT_EQ(Run(bad.script), "");
        EXPECT_EQ(Var("r"), bad.answer);
        // Each row looks for a message with its own command and value, so a line left by an
        // earlier row cannot satisfy it.
        EXPECT_NE(Log().find(bad.logged), std::string::npos);
    }
    // No bad call may have put something on: each slot of the hero is still empty after all of
    // them.
    for (int32_t slot = 0; slot < CMainRole::kEquipSlotCount; ++slot) EXPECT_EQ(Hero().GetEquip(slot), -1);
}

// The shortcut slots of the running game ask the hero himself: a bag slot
// binds by what lies in it, equipment is put on from its slot, a soul binds
// while the hero owns it.
TEST_F(ExecutorTableTest, TheShortcutSlotsBindAndUseWhatTheHeroHolds)
{
    // The village hands the hero his healing potions (2001) as he arrives.
    const int32_t potions = Hero().GetRoleHasItemCount(2001);
    // The order matters: the sword is added after the potion and so lies in bag slot 0, with the
    // potions in slot 1. The extra potion makes the count potions + 1.
    ASSERT_EQ(Run("MyMainRole:AddItem(2001) MyMainRole:AddItem(1001) MyMainRole:AddSoul(1, 1)"), "");
    const CMainRole& hero = Hero();
    // The id is kept now because the sword leaves the bag when it is put on, and the later checks
    // still need to recognise it.
    const int32_t sword = hero.GetBag()[0].itemId;
    ASSERT_EQ(hero.GetBag()[0].baseCode, 1001) << "the newest item lies in front";
    ASSERT_GE(sword, 0);
    using A = CGameArea;
    struct Bound {
        int32_t key;
        int32_t kind;
        int32_t code;
    };
    // The shortcuts are counted in three ways. Hot key 1 here is slot 2 for GetShortcutSlot and
    // index 0 for UseShortcutSlot. The potions on hot key 2 are likewise slot 3 and index 1.
    // BindRecordShortcut takes the slot number itself, so its 4 and 5 stay 4 and 5.
    area->BindHotKeyBackpackSlot(1, 0);
    area->BindHotKeyBackpackSlot(2, 1);
    area->BindRecordShortcut(4, 1);
    area->BindRecordShortcut(5, 2);
    area->BindHotKeyBackpackSlot(5, 7);   // an empty bag slot binds nothing
    const Bound bound[] = {
        {2, A::kEquipShortcut, sword},
        {3, A::kItemShortcut, 2001},
        {4, A::kSoulShortcut, 1},
        {5, A::kNoShortcut, -1},   // a soul the hero does not own
        {6, A::kNoShortcut, -1},
    };
    // The hero owns soul 1 but not soul 2, so slot 4 is filled and slot 5 stays empty. The refused
    // bag slot belongs to hot key 5, which is slot 6.
    for (const Bound& b : bound) {
        SCOPED_TRACE(b.key);
        const A::ShortcutSlot* slot = area->GetShortcutSlot(b.key);
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->kind, b.kind);
        // An empty shortcut has no item or soul behind it, so only its kind is compared.
        if (b.kind == A::kNoShortcut) continue;
        // Equipment is bound by the id of the one piece, while potions and souls are bound by
        // their code, so any potion of that code will do.
        EXPECT_EQ(slot->code, b.code);
        EXPECT_FALSE(slot->text.empty());
    }
    // Using the equipment slot puts the sword on; its bag slot is empty then.
    EXPECT_TRUE(area->UseShortcutSlot(0));
    // The test does not settle which equipment slot a sword belongs to. It looks through all of
    // them for the id and only asks that one was found.
    int32_t worn = -1;
    for (int32_t slot = 0; slot < CMainRole::kEquipSlotCount; ++slot)
        if (hero.GetEquip(slot) == sword) worn = slot;
    EXPECT_NE(worn, -1);
    // The binding went by the one piece that lay in the bag. Now that the piece is worn, the
    // shortcut empties itself.
    EXPECT_EQ(area->GetShortcutSlot(2)->kind, A::kNoShortcut);
    EXPECT_EQ(hero.GetRoleHasItemCount(2001), potions + 1);

    // Using the potion's slot: the hero drinks one, and the slot counts the
    // potion's cooldown down, which refuses the next use.
    EXPECT_TRUE(area->UseShortcutSlot(1));
    // From potions + 1 one was drunk, so the count is back at the number the village gave.
    EXPECT_EQ(hero.GetRoleHasItemCount(2001), potions);
    // Refreshing takes the same index as using, so 1 brings the counters of slot 3 up to date
    // before they are read.
    area->RefreshShortcutSlot(1);
    EXPECT_EQ(area->GetShortcutSlot(3)->total, 3000);
    EXPECT_GT(area->GetShortcutSlot(3)->remaining, 0);
    // The second use comes while the cooldown still runs. It answers false and, as the next line
    // checks, takes no potion.
    EXPECT_FALSE(area->UseShortcutSlot(1));
    EXPECT_EQ(hero.GetRoleHasItemCount(2001), potions);
}

// A shortcut used with Shift gives the item to the partner; the game has a
// partner as soon as the hero owns one.
TEST_F(ExecutorTableTest, TheHerosServicesGiveAnItemToHisPartner)
{
    // The services are tried on their own here, without a window or a shortcut slot, and the hero
    // and his partner are checked directly.
    CMainRole& hero = *GetRoleManager()->GetMainRole();
    CHeroServices services;
    EXPECT_FALSE(services.HeroHasActivePartner());
    hero.AddPartner(201, 1);
    // Owning a partner is enough for this answer. He comes into the field only with CallPartner
    // below, and only then is there a role to heal.
    EXPECT_TRUE(services.HeroHasActivePartner());
    ASSERT_TRUE(hero.CallPartner(201));
    CPartnerRole* partner = hero.GetCurrentPartner();
    ASSERT_NE(partner, nullptr);
    // With a single hit point left, the healing can be seen in full: 1 + 60 = 61, or the partner's
    // maximum where that is smaller.
    partner->SetHP(1);
    const int32_t potions = hero.GetRoleHasItemCount(2001);
    ASSERT_GT(potions, 0) << "the village's potions";
    // The second argument sends the potion to the partner, but it is still taken from the hero's
    // bag.
    EXPECT_TRUE(services.HeroUseItem(2001, true));
    EXPECT_EQ(partner->GetHP(), std::min(partner->GetMaxHP(), 61));
    EXPECT_EQ(hero.GetRoleHasItemCount(2001), potions - 1);
    EXPECT_EQ(hero.GetHP(), hero.GetMaxHP()) << "the hero drank nothing";
}

// The running game's hosts of the story and the missions (the game
// window's) reach the game's own managers: a cut-scene's turn faces the
// point it names, its effects start and are waited for, the partner counts
// in the party the cut-scene waits for and stops, the hero speaks under his
// title, and a mission counts the hero's belongings and pays him.
TEST_F(ExecutorTableTest, TheGameWindowsHostsReachTheRolesTheEffectsAndTheHero)
{
    // The story and mission hosts fetched below are the window's, so the window has to stay alive
    // to the end of the test. As a local variable it is gone before the fixture takes the area and
    // the managers down.
    CGameWindow window;
    CMainRole& hero = *GetRoleManager()->GetMainRole();
    CActionRole* elder = GetRoleManager()->FindRoleByCode(301);
    ASSERT_NE(elder, nullptr);
    const VyLib::IntPos here(1000, 1000);
    // The hero is put at a known point, since the angles below are worked out from the offset
    // between him and the target.
    hero.SetMapPosition(here);
    const std::string elderId = std::to_string(elder->GetId());

    // Turns: up the screen is +pi/2, the map's y growing downwards.
    const float pi = 3.14159265f;
    // Each row gives an offset on the map and the facing it must lead to. North-east is 300 to the
    // right and 300 up, so dy is -300 and the angle is pi / 4.
    struct Way {
        const char* name;
        int32_t dx, dy;
        float angle;
    } ways[] = {{"east", 300, 0, 0.0f}, {"north", 0, -300, pi / 2}, {"west", -300, 0, pi}, {"south", 0, 300, -pi / 2},
                {"north-east", 300, -300, pi / 4}};
    // Three ways to turn the hero have to agree on the same angles: by a point, by another role
    // and by the cut-scene's host.
    const struct Turn {
        const char* how;
        std::function<void(ExecutorTableTest&, const VyLib::IntPos&)> turn;
    } turns[] = {
        {"the command toward a point",
         [](T& t, const VyLib::IntPos& p) {
             EXPECT_EQ(t.Run("MyEventExecutor:SetRoleTowards(0, " + std::to_string(p.x) + ", " + std::to_string(p.y) +
                             ", true)"),
                       "");
         }},
        {"the command toward a role",
         [&elderId, elder](T& t, const VyLib::IntPos& p) {
             // This command names a role and not a point, so the elder is moved to the point first
             // and the hero is then turned toward him.
             elder->SetMapPosition(p);
             EXPECT_EQ(t.Run("MyEventExecutor:SetRoleFaceTo(0, " + elderId + ", true)"), "");
         }},
        {"the cut-scene's turn", [](T&, const VyLib::IntPos& p) { GetStoryHost().TurnRoleToward(0, p, true); }},
    };
    for (const Turn& turn : turns)
        for (const Way& way : ways) {
            // The hero is first turned two radians away from the wanted angle. Otherwise a turn
            // that does nothing could pass by finding him already facing the right way.
            hero.TurnTo(way.angle + 2.0f, true, 1200);
            turn.turn(*this, VyLib::IntPos(here.x + way.dx, here.y + way.dy));
            // The difference is taken between angles, so west passes whether the facing comes out
            // as pi or as -pi, which are the same direction.
            EXPECT_NEAR(AngleDifference(hero.GetFacing(), way.angle), 0.0f, 0.01f) << turn.how << ", " << way.name;
        }

    // The cut-scene's effects: the howl's burst on the map, the line's glow
    // on its speaker; the schedule waits until they are over.
    CEffect2DManager& effects = *GetEffect2DManager();
    CStoryHost& story = GetStoryHost();
    EXPECT_TRUE(story.AreEffectsOver());
    // The map may have effects of its own running, so the burst is checked as one more than
    // before.
    const size_t running = effects.GetRunningElements().size();
    story.AddEffect(55, VyLib::IntPos(900, 900));
    EXPECT_EQ(effects.GetRunningElements().size(), running + 1) << "the burst";
    EXPECT_FALSE(story.AreEffectsOver());
    story.AttachEffectToRole(56, hero.GetId(), hero.GetFacing());
    EXPECT_EQ(effects.GetRoleElements(CEffect2DManager::kFlashList).count(hero.GetId()), 1u) << "the glow";

    // The party: the partner in the field counts.
    hero.AddPartner(6000, 1);
    // The cut-scene waits for the partner only while he is in the field, so he is called after
    // being added.
    ASSERT_TRUE(hero.ForceCallPartner(6000));
    CPartnerRole* partner = hero.GetCurrentPartner();
    ASSERT_NE(partner, nullptr);
    // Hero and partner start with the same action, in which the party counts as at rest. Only the
    // partner is then changed, so what follows can come from him alone.
    hero.PlayAction(0, true, 1.0f, 0, 1);
    partner->PlayAction(0, true, 1.0f, 0, 1);
    EXPECT_TRUE(story.IsPartyAtRest());
    EXPECT_FALSE(story.IsPartyAttacking());
    partner->PlayAction(1, true, 1.0f, 0, 1);
    EXPECT_FALSE(story.IsPartyAtRest()) << "the partner is busy";
    // The attack window opens at the current game time, so the party counts as attacking at once,
    // without a frame in between.
    partner->SetAttackWindow(CurrentGameTime(), 1000);
    EXPECT_TRUE(story.IsPartyAttacking()) << "the partner strikes";
    // The partner is sent walking so that StopParty has a movement to end. Were he standing
    // already, the check that he does not move would show nothing.
    partner->MoveTo(here.x + 400, here.y, true);
    story.StopParty();
    EXPECT_TRUE(partner->IsAIPaused());
    EXPECT_FALSE(partner->IsMoving());
    EXPECT_FALSE(hero.IsAIPaused()) << "the hero has no mind to rest";
    // Stopping the party pauses the combat director as well as the partner's own behaviour.
    EXPECT_TRUE(CCombatDirector::GetSingleton().IsPaused());

    // The hero's line under his collected title.
    config.SetUsingName(1);
    // The title is chosen in the settings before it has been collected, and the name then stays
    // plain. Once it is recorded, the title and two spaces stand in front of it.
    EXPECT_EQ(story.GetSpeakerName(0), "Hero") << "a title not yet collected";
    config.GetRecords()->AddNameTitleRecord(1);
    EXPECT_EQ(story.GetSpeakerName(0), config.GetRecords()->GetNameTitleName(1) + "  Hero");
    EXPECT_EQ(story.GetSpeakerName(301), "Elder") << "only the hero has a title";

    // The missions' questions and rewards.
    CMissionHost& missions = GetMissionHost();
    // The host's answer is compared with the hero's own, and the next line asks for more than
    // zero, since a host that answers 0 for everything could otherwise match by chance. The skill
    // is checked in the same way.
    EXPECT_EQ(missions.GetHeroItemCount(2001), hero.GetRoleHasItemCount(2001));
    EXPECT_GT(missions.GetHeroItemCount(2001), 0) << "the village's potions";
    EXPECT_EQ(missions.GetHeroSkillLevel(2), hero.GetSkillLevel(2));
    EXPECT_GT(missions.GetHeroSkillLevel(2), 0) << "the elder's whirlwind";
    ASSERT_TRUE(hero.AddSoul(1, 1));
    EXPECT_EQ(missions.GetHeroSoulCount(1), 1);
    EXPECT_FALSE(missions.GetSkillName(2).empty());
    EXPECT_FALSE(missions.GetSoulName(1).empty());
    // These are taken before the rewards so that the test can compare differences and does not
    // depend on what the hero starts with.
    const int32_t money = hero.GetMoney(), exp = hero.GetEXP(), level = hero.GetLevel();
    missions.ChangeHeroMoney(100);
    missions.AddHeroExp(5);
    EXPECT_EQ(hero.GetMoney(), money + 100);
    // Enough experience raises the level and may leave a smaller remainder than before, so either
    // a higher level or more experience counts as paid.
    EXPECT_TRUE(hero.GetLevel() > level || hero.GetEXP() > exp);
}

// Each command that keeps what it makes keeps at most its bound: a loop that
// runs past it leaves the bound's worth, one script error says why, and the
// refused calls answer so (false, or -1 where the command answers an id or
// a count) while the first call answered as done.
// The items' rows come first: the game's bound on items holds for all three.
TEST_F(ExecutorTableTest, EveryCommandThatKeepsWhatItMakesStopsAtItsBound)
{
    // One row for each command: how to call it, what a refused call answers, how many it may keep,
    // and how to count what is there now. The answer is written as Lua text because it goes into
    // the script.
    struct Bound {
        const char* command;
        const char* call;      // inside a loop over i
        const char* refused;   // what a refused call answers
        size_t most;
        std::function<size_t(T&)> kept;
        // Runs before the row's loop. It is needed where an earlier row filled the same store,
        // because the first call must still find room.
        std::function<void(T&)> before = nullptr;   // makes room the rows before took
    };
    // The map's own decorations, besides those the scripts add.
    const size_t ownDecorations = GetSceneObjManager()->GetPlacements().size();
    // The rows run in this order on one game, and some share a store. The bag, the ground and
    // CreateItem draw on the same item instances, so CreateItem comes last of the three: it fills
    // them up, and the other two would find no room after it.
    const std::vector<Bound> bounds = {
        {"CMainRole.AddItem", "MyMainRole:AddItem(1001)", "false", size_t(CMainRole::kMostBagSlots),
         [](T&) {
             // The bag also lists its empty slots, so its size says nothing about how full it is.
             // Only entries with a count above 0 are used ones.
             size_t used = 0;
             for (const BagEntry& e : Hero().GetBag()) used += e.count > 0 ? 1 : 0;
             return used;
         }},
        {"AddDropItem", "MyEventExecutor:AddDropItem(1001, 700, 700)", "-1", CZOLTMap::kMostDropItems,
         [](T& t) { return t.Map().GetDropItems().size(); }},
        {"CreateItem", "MyEventExecutor:CreateItem(2002)", "-1", CGameDataManager::kMostItemInstances,
         [](T&) { return CGameDataManager::GetSingleton().GetItemInstances().size(); }},
        {"AddMapObject", "MyEventExecutor:AddMapObject(2, 900, 700)", "-1", CZOLTMap::kMostMapObjects,
         [](T& t) { return t.Map().GetMapObjects().size(); }},
        {"AddEventRectToCurMap", "MyEventExecutor:AddEventRectToCurMap(0, 0, 10, 10, 5000 + i)", "false",
         CZOLTMap::kMostEventRegions, [](T& t) { return t.Map().GetRegions().size(); }},
        // A save point of its own (the code has no object data) takes a
        // region; the objects and regions the rows before made go first.
        {"AddSavePoint", "MyEventExecutor:AddSavePoint(700, 700, 42)", "-1", CZOLTMap::kMostEventRegions,
         [](T& t) { return t.Map().GetRegions().size(); },
         [](T& t) {
             // The row above left the regions at the very bound used here. Without this clearing
             // the first save point would be refused and the check on the first call would fail.
             t.Map().ClearMapObjects();
             t.Map().RemoveEventRegionsOfKind(-1);
         }},
        {"AddSceneObj", "MyEventExecutor:AddSceneObj(1, 500, 500)", "false", CSceneObjManager::kMostAddedDecorations,
         [&ownDecorations](T&) { return GetSceneObjManager()->GetPlacements().size() - ownDecorations; }},
        {"AddEffect", "MyEventExecutor:AddEffect(effectEvent, 500, 500)", "-1", CEffect2DManager::kMostRunningForScripts,
         [](T&) { return GetEffect2DManager()->GetRunningElements().size(); }},
        {"SetLockMapDialog", "MyEventExecutor:SetLockMapDialog(905, i, -1)", "false", CGameArea::kMostLockMapDialogs,
         [](T& t) { return t.area->GetLockMapDialogs().size(); }},
        {"AddVideoToStoryPlayer", "MyEventExecutor:AddVideoToStoryPlayer('../Video/intro.ogv', true)", "false",
         CStoryPlayer::kMostQueuedItems, [](T& t) { return t.area->GetStoryPlayer()->GetQueue().size(); }},
        // The videos queued before play out first (none is found: each ends
        // at once).
        {"AddVyAniToStoryPlayer", "MyEventExecutor:AddVyAniToStoryPlayer('../Ani/story.ani')", "false",
         CStoryPlayer::kMostQueuedItems, [](T& t) { return t.area->GetStoryPlayer()->GetQueue().size(); },
         [](T& t) {
             CStoryPlayer& story = *t.area->GetStoryPlayer();
             // The limit on the frames ends the loop even if the queue never empties, so that case
             // fails at the check below and does not hang the test.
             for (size_t frame = 0; frame < 4 * CStoryPlayer::kMostQueuedItems && !story.GetQueue().empty(); ++frame)
                 story.Update();
             // A failed ASSERT leaves only this lambda. The failure is recorded, but the row's
             // loop still runs.
             ASSERT_TRUE(story.GetQueue().empty());
         }},
        {"AddDialogToStoryPlayer", "MyEventExecutor:AddDialogToStoryPlayer(1010, i)", "false",
         CStoryPlayer::kMostTimedDialogs, [](T& t) { return t.area->GetStoryPlayer()->GetTimedDialogs().size(); }},
        {"RegistMapVal", "MyEventExecutor:RegistMapVal('v' .. i)", "false", CSaveManager::kMaxScriptVariables,
         [](T& t) { return t.executor.GetRegisteredMapVals().size(); }},
        {"RegistGlobalVal", "MyEventExecutor:RegistGlobalVal('g' .. i)", "false", CSaveManager::kMaxScriptVariables,
         [](T& t) { return t.executor.GetRegisteredGlobalVals().size(); }},
        {"PushMusic", "MyEventExecutor:PushMusic(3000 + i, 0, 0)", "false", CGameConfig::kMaxMusicStack,
         [](T& t) { return t.config.GetMusicStack().size(); }},
    };
    // The sample's first effect event, and the elements it starts at once.
    const auto& events = GetEffect2DManager()->GetEvents();
    // The next lines read the first event, which is not allowed on an empty table.
    ASSERT_FALSE(events.empty());
    ASSERT_EQ(Run("effectEvent = " + std::to_string(events.begin()->first)), "");
    // One AddEffect starts this many elements together, which is why the bound on running effects
    // may be passed by a little.
    const size_t eventRows = events.begin()->second.size();
    // The game may already have put music on the stack, and both the bound and the id expected on
    // top later on count from an empty one.
    config.ClearMusicStack();
    for (const Bound& bound : bounds) {
        SCOPED_TRACE(bound.command);
        if (bound.before) bound.before(*this);
        const std::string refused = bound.refused;
        // Builds a loop that makes 50 calls more than the bound and keeps the first and the last
        // answer. The first has to be neither the refusal nor nil, so a command that answers
        // nothing does not pass as done. The loop's i can be used in the call, which gives a new
        // name or key each time.
        const std::string script = "first, last = nil, nil for i = 1, " + std::to_string(bound.most + 50) +
                                   " do local answer = " + bound.call +
                                   " if i == 1 then first = answer end last = answer end "
                                   "firstDone = first ~= " + refused + " and first ~= nil and 1 or 0 "
                                   "lastRefused = last == " + refused + " and 1 or 0";
        ASSERT_EQ(Run(script), "");
        const size_t kept = bound.kept(*this);
        // The lower limit shows that the room can really be filled. With the line below, it makes
        // the count exact for each command but AddEffect.
        EXPECT_GE(kept, bound.most);
        // AddEffect checks for room before it starts an event. With an event of 3 elements and one
        // place left, all 3 start, which is 2 over the bound, or eventRows - 1.
        EXPECT_LE(kept, bound.most + (std::string(bound.command) == "AddEffect" ? eventRows - 1 : 0));
        EXPECT_EQ(Var("firstDone"), 1) << "a call with room answers as done";
        EXPECT_EQ(Var("lastRefused"), 1) << "a refused call answers " << refused;
        const std::string log = Log(), error = std::string("Lua script error: ") + bound.command + ": ";
        // This has to stop the test when the message is missing: both searches would then answer
        // npos and the check that it was said once would pass.
        ASSERT_NE(log.find(error), std::string::npos) << error;
        // The first and the last place of the message are the same only if it stands in the log
        // once, although about 50 calls were refused.
        EXPECT_EQ(log.find(error), log.rfind(error)) << "said once";
    }
    // The stack keeps the first pushes: the refused ones changed nothing.
    EXPECT_EQ(config.GetMusicStack().back().soundId, 3000 + int32_t(CGameConfig::kMaxMusicStack));
    // Changing what is kept takes no room, and does not make the refusals
    // of new ones speak again.
    ASSERT_EQ(Run("for i = 1, 10 do MyEventExecutor:SetLockMapDialog(906, 1, -1) "
                  "MyEventExecutor:SetLockMapDialog(905, 100000 + i, -1) end"),
              "");
    // The table was full, yet the entry for map 1 now holds 906, because its key was there
    // already. The keys 100001 to 100010 are new and were refused.
    EXPECT_EQ(area->FindLockMapDialog(1, -1), 906);
    const std::string log = Log(), error = "Lua script error: SetLockMapDialog: ";
    // Ten more refusals have followed since the row was checked, mixed with ten accepted changes,
    // and the message still stands in the log once.
    EXPECT_EQ(log.find(error), log.rfind(error));
    // Doubling 'v' 11 times gives 2 to the power of 11, or 2048 bytes, which is twice the allowed
    // 1024. The name is refused in the log, and no Lua error is raised.
    EXPECT_EQ(Run("local v = 'v' for i = 1, 11 do v = v .. v end MyEventExecutor:AddVideoToStoryPlayer(v, true)"), "");
    EXPECT_NE(Log().find("AddVideoToStoryPlayer: a name of at most 1024 bytes"), std::string::npos);
}

} // namespace

namespace {

// Items left on the ground of a map the hero leaves go with the map, as a
// sold or used item goes: their instances are freed. What the hero or his
// party holds stays, even an instance that also lay on that ground; a save
// taken on the map holds the ground's items, and a long session of drops
// and map changes never runs out of item instances.
TEST_F(ExecutorTableTest, ItemsLeftOnTheGroundOfAMapTheHeroLeavesAreFreedAndWhatHeHoldsIsKept)
{
    CMainRole& hero = *GetRoleManager()->GetMainRole();
    CGameDataManager& data = CGameDataManager::GetSingleton();
    // Two items on the village's ground, a third that a script also puts
    // on the hero, a fourth that his partner's record wears.
    ASSERT_EQ(Run("g1 = MyEventExecutor:AddDropItem(1001, 700, 700) g2 = MyEventExecutor:AddDropItem(2001, 720, 700) "
                  "worn = MyEventExecutor:AddDropItem(1001, 740, 700) MyMainRole:ChangeEquip(0, worn) "
                  "kept = MyEventExecutor:AddDropItem(1001, 760, 700) MyMainRole:AddItem(1001)"),
              "");
    // Each id stands for one way to hold an item: g1 and g2 lie on the ground only, worn is also
    // on the hero, and kept is about to go into the partner's record.
    const int32_t g1 = Var("g1"), g2 = Var("g2"), worn = Var("worn"), kept = Var("kept");
    for (int32_t id : {g1, g2, worn, kept}) ASSERT_GE(id, 0);
    hero.AddPartner(201, 1);
    // The partner is not called into the field. His record alone has to be enough to keep the
    // item.
    hero.SetPartnerRecordEquip(201, 5, kept);
    // The script's last call put a sword into the bag, and the newest item lies in front, so this
    // is a fifth instance that never lay on the ground.
    const int32_t bagged = hero.GetBag()[0].itemId;
    ASSERT_GE(bagged, 0);
    ASSERT_EQ(hero.GetEquip(0), worn);

    // A save taken on the map holds what the hero and his party hold, not
    // the items of its ground (a save keeps no ground), and leaves the
    // ground as it is.
    CSaveManager* saves = GetSaveManager();
    ASSERT_NE(saves, nullptr);
    ASSERT_TRUE(saves->SaveGame(5));
    // The slot has to be read successfully before the arrays below are searched for the items.
    ASSERT_NE(saves->ReadSlot(5), nullptr);
    std::set<int32_t> saved;
    for (const SavedItem& item : saves->GetArrays().items) saved.insert(item.id);
    for (int32_t id : {worn, kept, bagged}) EXPECT_EQ(saved.count(id), 1u) << id;
    for (int32_t id : {g1, g2}) EXPECT_EQ(saved.count(id), 0u) << id;
    // Leaving the ground's items out of the save must not take them off the map, as the game goes
    // on after it.
    EXPECT_TRUE(Map().HasDropItem(g1));

    // Taken after the save and right before the change, so the difference checked later comes from
    // leaving the map.
    const size_t before = data.GetItemInstances().size();
    area->RequestMapChange(2);
    area->SetMapReady();
    area->UpdateSession();
    ASSERT_EQ(GetMapManager()->GetCurrentMapId(), 2);
    // Map() answers the current map, so this looks at the ground of map 2, where nothing has been
    // dropped yet.
    EXPECT_TRUE(Map().GetDropItems().empty());
    // The instance itself is gone, not just its place on the ground, so an old id finds nothing.
    EXPECT_EQ(data.FindItem(g1), nullptr);
    EXPECT_EQ(data.FindItem(g2), nullptr);
    EXPECT_NE(data.FindItem(worn), nullptr) << "the hero wears it";
    EXPECT_NE(data.FindItem(kept), nullptr) << "his partner wears it";
    EXPECT_NE(data.FindItem(bagged), nullptr) << "it lies in his bag";
    EXPECT_EQ(hero.GetEquip(0), worn);
    // Exactly the two items that lay only on the ground are missing. Fewer would mean that
    // something else was freed too.
    EXPECT_EQ(data.GetItemInstances().size(), before - 2);

    // More drops over the session than the game holds items: each map
    // change takes its ground's items with it.
    const size_t rounds = CGameDataManager::kMostItemInstances / CZOLTMap::kMostDropItems + 2;
    // The number of rounds is the item limit divided by one ground's limit, plus 2. With limits of
    // 1000 and 300 this would be 3 + 2 = 5 rounds and 1500 drops, so the session passes the limit
    // unless each change frees its items.
    for (size_t round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(Run("dropped = 0 for i = 1, " + std::to_string(CZOLTMap::kMostDropItems) +
                      " do if MyEventExecutor:AddDropItem(2001, 700, 700 + i % 64) >= 0 then dropped = dropped + 1 end "
                      "end"),
                  "");
        // Each drop of the round has to succeed, so the ground was empty at its start and there
        // were instances enough to fill it.
        ASSERT_EQ(Var("dropped"), int32_t(CZOLTMap::kMostDropItems));
        // The session stands on map 2 when the loop begins, so even rounds go to map 1 and odd
        // ones back to 2. Each request therefore really leaves the map that holds the drops.
        area->RequestMapChange(round % 2 == 0 ? 1 : 2);
        area->SetMapReady();
        area->UpdateSession();
    }
    // The number left is compared with one ground's worth above the start. If even one round's
    // items had stayed behind, it would be passed.
    EXPECT_LT(data.GetItemInstances().size(), before + CZOLTMap::kMostDropItems);
    ASSERT_EQ(Run("made = MyEventExecutor:CreateItem(2002)"), "");
    EXPECT_GE(Var("made"), 0) << "item creation still has room";
    // The items held by the hero and his partner have to last through all the changes, not only
    // through the first one.
    EXPECT_NE(data.FindItem(worn), nullptr);
    EXPECT_NE(data.FindItem(kept), nullptr);
    EXPECT_NE(data.FindItem(bagged), nullptr);
}

} // namespace
