// The game area over the sample game's data with the program's own managers:
// the global script's game start asks for the village through the script
// command object; the connection table, the map list and the map host reach
// the map manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
}

#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "effects/effect/EffectManager.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/graphics/SpriteAnim.h"
#include "game/data/AttackManager.h"
#include "game/data/bullets/BulletManager.h"
#include "game/data/RageController.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/session/services/GameLife.h"
#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/RoleServices.h"
#include "game/flow/session/services/ScreenServices.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/records/SaveFile.h"
#include "game/flow/records/SaveManager.h"
#include "game/map/MapHost.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/SceneObjManager.h"
#include "script/EventManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "script/ScheduleManager.h"
#include "script/StoryPlayer.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/RecordingDisplay.h"
#include "tests/support/TestSupport.h"

namespace {

// The sample game's data root and archive, its configuration with the map
// list read, and the script host.
bool ReadMapList(CGameConfig& config)
{
    std::string mapList;
    if (!config.GetResourceFile().GetStringTo("MapListFile", mapList)) return false;
    config.LoadMapList(mapList);
    return true;
}

struct SampleGame {
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    CGameConfig config;
    bool mapListRead = ReadMapList(config);
    CLuaScriptManager scripts;
};

// The sample game with the script commands registered and role models
// that need no window.
struct ScriptedSampleGame : SampleGame {
    ScriptedSampleGame()
    {
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
    }
    ~ScriptedSampleGame() { SetRoleModelLoader(nullptr); }
    CLuaEventExecutor executor;
};

TEST(GameAreaSample, ANewGameStartsInTheVillageAndWalksThroughAConnectionIntoTheForest)
{
    SampleGame game;
    ASSERT_TRUE(game.mapListRead);
    CLuaScriptManager& scripts = game.scripts;
    CLuaEventExecutor executor;
    scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
    // Models without a window.
    SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
    {
        CGameArea area;
        MapListRow row;
        ASSERT_TRUE(GetMapHost().GetMapListRow(1, row)) << "the game answers the maps";
        EXPECT_EQ(row.mapName, "village");
        EXPECT_EQ(area.LoadData(), 100);
        ASSERT_NE(area.GetCamera(), nullptr);
        ASSERT_NE(GetRoleManager(), nullptr);
        const CMainRole* hero = GetRoleManager()->GetMainRole();
        ASSERT_NE(hero, nullptr) << "the data load makes the hero";
        EXPECT_EQ(hero->GetCode(), 0);
        EXPECT_NE(hero->GetModel(), nullptr) << "from the role parameters read by the data load";
        CMapManager* maps = GetMapManager();
        ASSERT_NE(maps, nullptr);
        EXPECT_FALSE(maps->GetConnections().empty()) << "the registry's connection table is read";

        // A new game: the global script's "GameStart" sends the hero to the
        // village's start connection.
        area.GameStart();
        EXPECT_EQ(area.GetPendingMap(), 1);
        EXPECT_EQ(area.GetPendingConnection(), 3);
        EXPECT_TRUE(area.IsInputBlocked());
        area.UpdateSession();
        EXPECT_EQ(maps->GetCurrentMapId(), -1) << "not before the switch screen is drawn";
        area.SetMapReady();
        area.UpdateSession();
        ASSERT_EQ(maps->GetCurrentMapId(), 1);
        // The new game's intro story: Escape skips it.
        area.OnKeyPress(0x01);
        EXPECT_EQ(area.GetStoryPlayer()->GetCurrentKind(), CStoryPlayer::kNone);
        // The global and the village's scripts heard of the arrival.
        EXPECT_EQ(scripts.GetIntVariable(0, "g_lastMap"), 1);
        EXPECT_EQ(scripts.GetIntVariable(1, "g_arrivedThrough"), -1);
        EXPECT_EQ(scripts.GetIntVariable(1, "g_enteredMap"), 1) << "the map script asks the command object";
        EXPECT_EQ(VyLib::IntPos(hero->x, hero->y), VyLib::IntPos(540, 780)) << "at the start connection's arrival";
        EXPECT_FALSE(hero->IsMoving());
        // The camera holds the hero in the middle of the view (as far as the
        // map's edge allows).
        area.UpdateSession();
        const CZOLTMap* village = maps->GetCurrentMap();
        const VyLib::IntPos screen(village->MapXToScreenX(hero->x), village->MapYToScreenY(hero->y));
        EXPECT_TRUE(village->GetViewRect().Contains(screen)) << screen.x << "," << screen.y;

        // The commands that reach the game area.
        ASSERT_EQ(luaL_dostring(scripts.GetState(0), "MyEventExecutor:SkipAutoSave() MyEventExecutor:AutoSave() "
                                                     "MyEventExecutor:SetLockMapDialog(905, 1, -1)"),
                  0);
        EXPECT_TRUE(area.IsAutoSaveRequested());
        EXPECT_EQ(area.FindLockMapDialog(1, 2), 905);

        // The map hands a connection the hero walked into to the game area.
        const int32_t exit = *maps->GetCurrentMap()->GetConnections().begin();
        const int32_t destination = maps->PickDestination(*maps->GetConnection(exit));
        GetMapHost().GoToMapConnect(destination, exit);
        EXPECT_EQ(area.GetPendingMap(), 2);
        EXPECT_TRUE(area.IsInputBlocked());
        area.SetMapReady();
        area.UpdateSession();
        EXPECT_EQ(maps->GetCurrentMapId(), 2);
        EXPECT_EQ(area.GetPendingConnection(), -1);
        EXPECT_EQ(scripts.GetIntVariable(0, "g_lastMap"), 2);
        EXPECT_EQ(scripts.GetIntVariable(0, "g_mapChanges"), 2);
        EXPECT_EQ(scripts.GetIntVariable(1, "g_arrivedThrough"), exit) << "the forest's script knows the way in";
        EXPECT_EQ(GetRoleManager()->GetMainRole(), hero) << "the hero stays across the change";
        EXPECT_EQ(VyLib::IntPos(hero->x, hero->y), maps->GetConnection(destination)->arrival);

        // A cancelled rage: the combat director gives role 0, the hero, the
        // dispel of the raging set (7, 9, 12, 59), which takes the set away
        // and is not kept itself.
        ASSERT_EQ(hero->GetId(), 0);
        const CombatModifier raging{9, 12, 1, 0, 0};
        GetRoleManager()->GetMainRole()->ApplyBadBuffer(0, -1, std::make_shared<CombatModifier>(raging));
        const size_t modifiers = hero->GetTimedModifiers().size();
        area.CancelRage();
        ASSERT_EQ(hero->GetTimedModifiers().size(), modifiers - 1);
        const auto& timed = hero->GetTimedModifiers();
        EXPECT_TRUE(std::none_of(timed.begin(), timed.end(), [&](const auto& entry) { return *entry.second == raging; }));
    }
    SetRoleModelLoader(nullptr);
    EXPECT_EQ(GetMapManager(), nullptr);
    EXPECT_EQ(GetGameArea(), nullptr);
    MapListRow row;
    EXPECT_FALSE(GetMapHost().GetMapListRow(1, row)) << "the game's host goes with the game";
}

// The sample's partner (the Ranger), called to the hero's side.
constexpr int32_t kRanger = 6000;

// The village's way into the forest: the connection the hero walks into and
// where it leads.
std::pair<int32_t, int32_t> WayIntoTheForest(CMapManager& maps)
{
    for (const int32_t connection : maps.GetCurrentMap()->GetConnections()) {
        const int32_t to = maps.PickDestination(*maps.GetConnection(connection));
        if (to >= 0 && maps.GetConnection(to) && maps.GetConnection(to)->ownerMap == 2) return {connection, to};
    }
    return {-1, -1};
}

void EnterPendingMap(CGameArea& area)
{
    area.UpdateSession();
    area.SetMapReady();
    area.UpdateSession();
}

TEST(GameAreaSample, ACalledPartnerComesThroughAConnectionBesideTheHero)
{
    ScriptedSampleGame game;
    ASSERT_TRUE(game.mapListRead);
    {
        CGameArea area;
        ASSERT_EQ(area.LoadData(), 100);
        area.RequestMapChange(1);
        EnterPendingMap(area);
        CMapManager* maps = GetMapManager();
        ASSERT_EQ(maps->GetCurrentMapId(), 1);
        CMainRole* hero = GetRoleManager()->GetMainRole();
        hero->AddPartner(kRanger, 1);
        ASSERT_TRUE(hero->CallPartner(kRanger));
        CPartnerRole* ranger = hero->GetCurrentPartner();
        ASSERT_NE(ranger, nullptr);
        // The Ranger stands far off on the village's ground, as after a fight.
        ranger->SetMapPosition(maps->GetCurrentWalkHelp()->FindStandPosition(
            *ranger, VyLib::IntPos(hero->x + 420, hero->y + 60), 40, false));

        const auto way = WayIntoTheForest(*maps);
        ASSERT_NE(way.second, -1);
        GetMapHost().GoToMapConnect(way.second, way.first);
        area.SetMapReady();
        area.UpdateSession();
        ASSERT_EQ(maps->GetCurrentMapId(), 2);
        ASSERT_EQ(hero->GetCurrentPartner(), ranger) << "the partner stays across the change";
        const VyLib::IntPos arrival = maps->GetConnection(way.second)->arrival;
        ASSERT_EQ(hero->GetPosition(), arrival);
        // Within 80 pixels of the hero on either axis, on free ground found
        // at most 10 pixels from the point picked.
        EXPECT_LE(std::abs(ranger->GetPosition().x - arrival.x), 90) << ranger->GetPosition().x;
        EXPECT_LE(std::abs(ranger->GetPosition().y - arrival.y), 90) << ranger->GetPosition().y;
        EXPECT_TRUE(maps->GetCurrentWalkHelp()->CanStandAt(*ranger, ranger->GetPosition())) << "on the forest's ground";
        EXPECT_FALSE(ranger->IsMoving()) << "its walk in the village is over";
    }
}

// A saved game the data cannot rebuild (its hero's role is unknown) is
// refused without changing the running game; the map is then entered whole,
// its people, enemies and hooks with it, never half.
TEST(GameAreaSample, ARefusedLoadEntersTheMapWholeOrChangesNothing)
{
    constexpr int32_t kSlot = 5;
    const struct {
        const char* what;
        bool spoiledBeforeTheStart;   // else between the map's request and its change
    } cases[] = {
        {"a slot loaded from the title that the data cannot rebuild", true},
        {"a slot spoiled on disk while its map is being entered", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedSampleGame game;
        ASSERT_TRUE(game.mapListRead);
        CSaveManager saves;
        const auto writeSlot = [&saves](int32_t heroCode) {
            auto block = std::make_unique<SaveGameBlock>();
            CSaveManager::InitGameBlock(*block);
            block->heroCode = heroCode;
            SaveSlotHeader& header = saves.GetSlotHeader(kSlot);
            header.mapId = 1;
            header.playSeconds = 60;
            saves.GetArrays().Clear();
            return saves.WriteSlot(kSlot, *block);
        };
        {
            CGameArea area;
            ASSERT_EQ(area.LoadData(), 100);
            ASSERT_TRUE(writeSlot(c.spoiledBeforeTheStart ? 9999 : 0));
            saves.SetLoadSlot(kSlot);
            area.GameStart();
            area.UpdateSession();
            if (!c.spoiledBeforeTheStart) {
                ASSERT_EQ(area.GetPendingMap(), 1) << "the slot's map is asked for";
                ASSERT_TRUE(writeSlot(9999));
            }
            area.SetMapReady();
            area.UpdateSession();
            ASSERT_EQ(GetMapManager()->GetCurrentMapId(), 1);
            EXPECT_EQ(saves.GetLoadSlot(), -1);
            std::map<int32_t, int32_t> kinds;
            for (const auto& role : GetRoleManager()->GetRoles()) ++kinds[role.second->GetRoleKind()];
            EXPECT_EQ(kinds[kRoleNPC], 3) << "the elder, the trader and the smith";
            EXPECT_EQ(kinds[kRoleEnemy], 2) << "the two wolves";
            EXPECT_EQ(GetMapManager()->GetCurrentMap()->GetMapObjects().size(), 4u);
            EXPECT_EQ(game.scripts.GetIntVariable(0, "g_lastMap"), 1) << "the global script heard of the map";
            EXPECT_EQ(game.scripts.GetIntVariable(1, "g_enteredMap"), 1) << "the village's script runs";

            // The script's load of that slot changes nothing at all.
            const CMainRole* hero = GetRoleManager()->GetMainRole();
            ASSERT_EQ(luaL_dostring(game.scripts.GetState(0), "MyEventExecutor:LoadGame(5)"), 0);
            EXPECT_EQ(area.GetPendingMap(), -1);
            EXPECT_EQ(saves.GetLoadSlot(), -1);
            EnterPendingMap(area);
            EXPECT_EQ(GetRoleManager()->GetMainRole(), hero);
        }
    }
}

// The end of a front technical collects the monster picture of the foe the
// hero's technical struck last.
TEST(GameAreaSample, TheEndOfAFrontTechnicalCollectsTheMonsterTheHeroStruck)
{
    constexpr int32_t kWolf = 101, kBackStab = 801, kFrontTechnical = 800;
    SampleGame game;
    ASSERT_TRUE(game.mapListRead);
    RoleTest::Clock clock;
    CCollectionData records;
    SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
    {
        CGameArea area;
        ASSERT_EQ(area.LoadData(), 100);
        area.RequestMapChange(1);
        EnterPendingMap(area);
        CMainRole* hero = GetRoleManager()->GetMainRole();
        CZOLTWalkHelpMap* walk = GetMapManager()->GetCurrentWalkHelp();
        CEnemyRole* wolf = GetRoleManager()->CreateEnemy(kWolf, 1, -1);
        ASSERT_NE(wolf, nullptr);
        wolf->SetMapPosition(walk->FindStandPosition(*wolf, VyLib::IntPos(1100, 1000), 40, false));
        wolf->TurnTo(0.0f, true, 1200);
        hero->SetMapPosition(VyLib::IntPos(wolf->GetPosition().x - 60, wolf->GetPosition().y));
        hero->LearnSkill(kBackStab);
        hero->SetInitiativeTechnicalSkill(kBackStab);
        GetGameStateController()->SetState(1);   // a fight
        clock.Step(3100);
        ASSERT_TRUE(hero->TechnicalAttack(wolf->GetRoleId())) << "struck from behind";
        ASSERT_FALSE(records.HasMonsterRecord(kWolf));
        area.OnTechnicalTarget(kFrontTechnical);
        EXPECT_FALSE(records.HasMonsterRecord(kWolf)) << "not before the technical ends";
        area.OnTechnicalTarget(-1);
        EXPECT_TRUE(records.HasMonsterRecord(kWolf));
    }
    SetRoleModelLoader(nullptr);
}

// Entering the map that is already current runs the whole change again;
// what it places must not pile up.
TEST(GameAreaSample, EnteringTheVillageOrTheForestAgainFindsEverythingOfItOnce)
{
    ScriptedSampleGame game;
    ASSERT_TRUE(game.mapListRead);
    {
        CGameArea area;
        ASSERT_EQ(area.LoadData(), 100);
        for (int entry = 1; entry <= 3; ++entry) {
            area.RequestMapChange(1);
            area.SetMapReady();
            area.UpdateSession();
            const CZOLTMap* village = GetMapManager()->GetCurrentMap();
            ASSERT_NE(village, nullptr);
            EXPECT_EQ(village->GetMapObjects().size(), 4u) << "the chest, the statue, the shrine and the gate, entry " << entry;
            std::map<int32_t, int32_t> kinds;
            for (const auto& role : GetRoleManager()->GetRoles()) ++kinds[role.second->GetRoleKind()];
            EXPECT_EQ(kinds[kRoleNPC], 3) << "the elder, the trader and the smith, entry " << entry;
            EXPECT_EQ(kinds[kRoleEnemy], 2) << "the two wolves, entry " << entry;
            std::vector<int32_t> regions;
            for (const auto& region : village->GetRegions()) regions.push_back(region.first);
            EXPECT_EQ(regions, (std::vector<int32_t>{-2, 1, 2, 3, 4}))
                << "the statue's save point, the square, the road, the healing shrine, the elder's yard; entry " << entry;
            // Every role, decoration and map object stands in the scene's lists once.
            const CSceneObjManager* scene = GetSceneObjManager();
            std::map<const CSceneObj*, int32_t> listed;
            for (const auto& layer : scene->GetLayers())
                for (const CSceneObj* object : layer.second) ++listed[object];
            for (const auto& object : listed) EXPECT_EQ(object.second, 1) << "entry " << entry;
            size_t decorations = 0;
            for (const CSceneObj* decoration : scene->GetDecorations()) decorations += decoration ? 1 : 0;
            EXPECT_EQ(listed.size(), GetRoleManager()->GetRoles().size() + decorations + village->GetMapObjects().size())
                << "entry " << entry;
        }
        // The forest's objects are made once however often it is entered, and
        // none of them is a save statue.
        std::map<int32_t, int32_t> firstKinds;
        for (int entry = 1; entry <= 3; ++entry) {
            area.RequestMapChange(2);
            area.SetMapReady();
            area.UpdateSession();
            const CZOLTMap* forest = GetMapManager()->GetCurrentMap();
            ASSERT_NE(forest, nullptr);
            EXPECT_EQ(forest->GetMapObjects().size(), 2u) << "the barrel and a chest, entry " << entry;
            std::map<int32_t, int32_t> kinds;
            for (const auto& region : forest->GetRegions()) ++kinds[region.second.kind];
            if (entry == 1) firstKinds = kinds;
            EXPECT_EQ(kinds, firstKinds) << "entry " << entry;
            EXPECT_EQ(kinds[CZOLTMap::kSavePointRegion], 0) << "entry " << entry;
        }
    }
}

// A map whose script asks for another map as it is entered (in its
// "InitMap") sends the hero on: the change follows once the first one has
// ended, behind its own switch screen, and the script hears it granted.
// Maps that send the hero on to each other without end are followed a
// bounded number of times: the next request is refused, the script hears
// false, the log says why, and the game stays on the last map entered,
// where a change asked for later is granted again.
TEST(GameAreaSample, AChangeAMapAsksForAsItIsEnteredFollowsAndAnEndlessChainIsCutShort)
{
    ScriptedSampleGame game;
    ASSERT_TRUE(game.mapListRead);
    CLogSystem log;
    // The answers go to the global script, which counts the changes.
    const auto sendsOnTo = [](int32_t next) {
        return ScriptTest::CompileChunk("function InitMap(from) MyEventExecutor:SetGlobalVal('g_answer', "
                                        "MyEventExecutor:ChangeMap(" + std::to_string(next) + ", 0) and 1 or 0) end");
    };
    const auto global = [&game](const char* name) { return game.scripts.GetIntVariable(0, name); };
    game.cwd.Replace("Data/Lua/Map2Event.out", sendsOnTo(1));
    game.cwd.Replace("Data/Lua/Map1Event.out", ScriptTest::CompileChunk("function InitMap(from) g_village = 1 end"));
    {
        CGameArea area;
        ASSERT_EQ(area.LoadData(), 100);
        CMapManager* maps = GetMapManager();
        area.RequestMapChange(2);
        area.SetMapReady();
        area.UpdateSession();
        ASSERT_EQ(maps->GetCurrentMapId(), 2);
        EXPECT_EQ(global("g_answer"), 1) << "granted";
        EXPECT_EQ(area.GetPendingMap(), 1) << "asked in the forest's InitMap, kept once the change ended";
        EXPECT_FALSE(area.IsMapReady()) << "its switch screen is still to be drawn";
        EXPECT_TRUE(area.IsInputBlocked());
        area.UpdateSession();
        EXPECT_EQ(maps->GetCurrentMapId(), 2) << "not before the switch screen";
        area.SetMapReady();
        area.UpdateSession();
        EXPECT_EQ(maps->GetCurrentMapId(), 1);
        EXPECT_EQ(game.scripts.GetIntVariable(1, "g_village"), 1) << "the village's script ran";
        EXPECT_EQ(global("g_mapChanges"), 2);
        EXPECT_FALSE(area.IsMapChangePending());

        // The village and the forest send the hero to each other.
        game.cwd.Replace("Data/Lua/Map1Event.out", sendsOnTo(2));
        ASSERT_EQ(luaL_dostring(game.scripts.GetState(0), "g_mapChanges = 0 g_answer = -1"), 0);
        area.RequestMapChange(2);
        int changes = 0;
        for (; area.IsMapChangePending() && changes < 3 * CGameArea::kMostChainedMapChanges; ++changes) {
            area.SetMapReady();
            area.UpdateSession();
        }
        EXPECT_EQ(changes, CGameArea::kMostChainedMapChanges + 1) << "the first change and the chain it began";
        EXPECT_EQ(global("g_mapChanges"), changes);
        EXPECT_EQ(global("g_answer"), 0) << "the last request of the chain was refused";
        const int32_t last = changes % 2 == 1 ? 2 : 1;
        EXPECT_EQ(maps->GetCurrentMapId(), last);
        const std::string refused = "Game area: map " + std::to_string(last) + " asked for map " +
                                    std::to_string(3 - last) + " as it was entered, after " +
                                    std::to_string(CGameArea::kMostChainedMapChanges) + " maps in a row";
        const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
        const size_t at = text.find(refused);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find(refused, at + 1), std::string::npos) << "said once";
        area.UpdateSession();
        EXPECT_FALSE(area.IsMapChangePending());
        EXPECT_EQ(maps->GetCurrentMapId(), last) << "the game stays on the last map entered";

        // A change asked for in play is granted again, and its chain is
        // followed as far as before.
        ASSERT_EQ(luaL_dostring(game.scripts.GetState(0), "g_mapChanges = 0 g_asked = MyEventExecutor:ChangeMap(1, 0)"),
                  0);
        lua_getglobal(game.scripts.GetState(0), "g_asked");
        EXPECT_TRUE(lua_toboolean(game.scripts.GetState(0), -1)) << "ChangeMap answers true when it is granted";
        lua_pop(game.scripts.GetState(0), 1);
        for (changes = 0; area.IsMapChangePending() && changes < 3 * CGameArea::kMostChainedMapChanges; ++changes) {
            area.SetMapReady();
            area.UpdateSession();
        }
        EXPECT_EQ(changes, CGameArea::kMostChainedMapChanges + 1);
    }
}

// A model that counts the resets of its turn.
class TurnCountingModel : public RoleTest::FakeModel {
public:
    void ResetTurn(bool) override { ++resets; }
    int resets = 0;
};

// The running game's map host takes the connections' markers from the
// effect manager (every usable connection of the village shows one) and
// puts the hero's view back when a map opens.
TEST(GameAreaSample, TheVillagesConnectionsShowTheEffectManagersMarkerAndTheHerosViewIsReset)
{
    SampleGame game;
    ASSERT_TRUE(game.mapListRead);
    RoleTest::Clock clock;
    CEffectManager effects;
    std::shared_ptr<TurnCountingModel> heroModel;
    SetRoleModelLoader([&](const std::string& name) -> std::shared_ptr<VyLib::CVy3DObj> {
        auto model = std::make_shared<TurnCountingModel>();
        if (name == "kestavin-00") heroModel = model;   // the hero's body, his main part
        return model;
    });
    {
        CGameArea area;
        ASSERT_EQ(area.LoadData(), 100) << "the connection table is read";
        ASSERT_NE(heroModel, nullptr);
        area.RequestMapChange(1);
        area.SetMapReady();
        area.UpdateSession();
        CZOLTMap* village = GetMapManager()->GetCurrentMap();
        ASSERT_NE(village, nullptr);
        EXPECT_EQ(heroModel->resets, 1) << "the village opened once";
        clock.Step(40);
        area.UpdateSession();
        area.Render();   // the map's drawing shows and places the markers
        const auto& markers = village->GetConnectionEffects();
        // The west gate (4) and the road to the forest (1); the start (3) has no trigger.
        std::vector<int32_t> shown;
        for (const auto& marker : markers) {
            EXPECT_EQ(marker.second->GetFile(), "../Effect/c1-jinchuquan.effect");
            if (marker.second->IsVisible()) shown.push_back(marker.first);
        }
        EXPECT_EQ(shown, (std::vector<int32_t>{1, 4}));
        EXPECT_GE(effects.GetCache().ActiveCount(), 2u) << "instances of the effect manager";
    }
    SetRoleModelLoader(nullptr);
    clock.Step(40);
    effects.Update();
    EXPECT_GE(effects.GetCache().IdleCount(), 2u) << "the map gave its markers back";
}

TEST(GameAreaSample, TheGameMakesTheSceneAndRoleManagersAndTheViewReachesTheScene)
{
    SampleGame game;
    ASSERT_TRUE(game.mapListRead);
    {
        CGameArea area;
        ASSERT_NE(GetSceneObjManager(), nullptr);
        ASSERT_NE(GetRoleManager(), nullptr);
        area.RequestMapChange(1);
        area.UpdateSession();
        area.SetMapReady();
        area.UpdateSession();
        CZOLTMap* village = GetMapManager()->GetCurrentMap();
        ASSERT_NE(village, nullptr);
        village->SetViewCentre(900, 700, true);
        const VyLib::IntPos centre = village->GetMapPoint();
        EXPECT_EQ(GetSceneObjManager()->GetLastCentre(), centre) << "the view centre rebuilds the visible set";
    }
    EXPECT_EQ(GetSceneObjManager(), nullptr);
    EXPECT_EQ(GetRoleManager(), nullptr);
}

TEST(GameAreaSample, AGameMakesItsManagersOnceAndLeavesTheLastingOnesToTheNextGame)
{
    SampleGame game;
    ASSERT_TRUE(game.mapListRead);
    CSaveManager saves;
    saves.StartPlayClock(777);
    const auto lasting = [] {
        return std::vector<const void*>{GetScheduleManager(), GetEventManager(), GetAIFactory(),
                                        CCombatDirector::GetSingletonPtr(), GetMissionManager(),
                                        CBulletManager::GetSingletonPtr()};
    };
    std::vector<const void*> first;
    {
        CGameArea area;
        first = lasting();
        for (const void* manager : first) EXPECT_NE(manager, nullptr);
        EXPECT_NE(GetEffect2DManager(), nullptr);
        EXPECT_NE(CAttackManager::GetSingletonPtr(), nullptr);
        EXPECT_NE(area.GetStoryPlayer(), nullptr);
        EXPECT_EQ(area.GetRageController(), nullptr) << "made by the data load";
        EXPECT_EQ(area.LoadData(), 100);
        ASSERT_NE(area.GetRageController(), nullptr);
        EXPECT_EQ(area.GetRageController()->GetCursorPicker(), area.GetCursorPicker());

        // A new game starts the play clock from no seconds played (no
        // graphics here: real time 0).
        area.GameStart();
        EXPECT_EQ(saves.GetPlaySeconds(2500), 2);

        // Rage shows through the rage controller; cancelling it ends the
        // rage and the game area hears the end.
        area.OnRage(true);
        EXPECT_TRUE(area.GetRageController()->IsActive());
        area.CancelRage();
        EXPECT_FALSE(area.GetRageController()->IsActive());
    }
    EXPECT_EQ(GetEffect2DManager(), nullptr) << "the game's own screen effects go with it";
    EXPECT_EQ(CAttackManager::GetSingletonPtr(), nullptr) << "and its attacks";
    EXPECT_EQ(lasting(), first);
    {
        CGameArea next;
        EXPECT_EQ(lasting(), first) << "the next game finds them";
        EXPECT_NE(CAttackManager::GetSingletonPtr(), nullptr) << "and makes its own attack manager";
    }
    // As the application does at exit.
    DeleteLastingGameManagers();
    EXPECT_EQ(lasting(), std::vector<const void*>(6, nullptr));
}

// The program's screen services, noting what the map asks of the scene's lights.
class LightsScreen : public CScreenServices {
public:
    void SetLightsVisible(bool visible) override { lights.push_back(visible); }
    std::vector<bool> lights;
};

TEST(GameAreaSample, AWholeMapShowsTheSceneLightsAStreamedMapLeavesThem)
{
    SampleGame game;
    ASSERT_TRUE(game.mapListRead);
    LightsScreen managers;
    CGameServices services = ProgramGameServices();
    services.screen = &managers;
    CGameArea area(services);
    for (const int32_t mapId : {1, 2}) {
        area.RequestMapChange(mapId);
        area.UpdateSession();
        area.SetMapReady();
        area.UpdateSession();
        ASSERT_EQ(GetMapManager()->GetCurrentMapId(), mapId);
        // The village streams its tiles; the forest is one whole map.
        EXPECT_EQ(managers.lights, mapId == 1 ? std::vector<bool>{} : std::vector<bool>{true}) << mapId;
    }
}


// The program's screen services with a frame counter of their own (no
// application runs here).
class FramedScreen : public CScreenServices {
public:
    uint32_t GetFrameCount() const override { return 12; }
};

// The program's screen services, noting a return to the title.
class TitleReturns : public CScreenServices {
public:
    void ReturnToTitle() override { ++returns; }
    int returns = 0;
};

// The map list cut at a row boundary: cut to its comments, the new game's
// village is refused in a box that names it and the game goes back to the
// title; cut after the village, the way into the forest is refused by name
// and the hero stays in the village. A refused map is logged once.
TEST(GameAreaSample, AMapTheMapListLacksIsRefusedByName)
{
    for (bool villageListed : {false, true}) {
        SCOPED_TRACE(villageListed ? "cut after the village" : "cut to its comments");
        TestSupport::OwnDataRoot cwd;
        CLogSystem log;
        CPackFileSystem files;
        CGameConfig config;
        std::string file, full;
        ASSERT_TRUE(config.GetResourceFile().GetStringTo("MapListFile", file));
        ASSERT_TRUE(files.ReadWholeFile(file, full));
        const size_t cutAt = full.find(villageListed ? "\n2\t" : "\n1\t");
        ASSERT_NE(cutAt, std::string::npos);
        std::ofstream("../CutMapList.txt", std::ios::binary) << full.substr(0, cutAt + 1);
        config.LoadMapList("../CutMapList.txt");
        CLuaScriptManager scripts;
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        CLuaEventExecutor executor;
        SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
        TitleReturns screen;
        CGameServices services = ProgramGameServices();
        services.screen = &screen;
        TestSupport::RecordedMessageBoxes boxes;
        {
            CGameArea area(services);
            area.LoadData();
            area.GameStart();
            CMapManager* maps = GetMapManager();
            if (!villageListed) {
                EXPECT_EQ(area.GetPendingMap(), -1);
                ASSERT_EQ(boxes.Boxes().size(), 1u);
                EXPECT_EQ(boxes.Boxes()[0].text, "Map 1 is not in the map list ../CutMapList.txt: it cannot be entered.");
                area.UpdateSession();
                EXPECT_EQ(screen.returns, 1) << "back to the title";
                EXPECT_EQ(maps->GetCurrentMapId(), -1);
            } else {
                area.SetMapReady();
                area.UpdateSession();
                ASSERT_EQ(maps->GetCurrentMapId(), 1);
                const int32_t exit = *maps->GetCurrentMap()->GetConnections().begin();
                const int32_t destination = maps->PickDestination(*maps->GetConnection(exit));
                for (int attempt = 0; attempt < 2; ++attempt) {
                    GetMapHost().GoToMapConnect(destination, exit);
                    ASSERT_EQ(luaL_dostring(scripts.GetState(0), "MyEventExecutor:ChangeMap(2, -1)"), 0);
                    EXPECT_EQ(area.GetPendingMap(), -1);
                    EXPECT_EQ(area.GetPendingConnection(), -1);
                    area.SetMapReady();
                    area.UpdateSession();
                    EXPECT_EQ(maps->GetCurrentMapId(), 1) << "the hero stays in the village";
                }
                EXPECT_TRUE(boxes.Boxes().empty());
                EXPECT_EQ(screen.returns, 0);
            }
        }
        SetRoleModelLoader(nullptr);
        const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
        const std::string refused = villageListed ? "Map 2 is not in the map list ../CutMapList.txt: it cannot be entered"
                                                  : "Map 1 is not in the map list ../CutMapList.txt: it cannot be entered";
        const size_t at = text.find(refused);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find(refused, at + 1), std::string::npos) << "logged once";
    }
}

TEST(GameAreaSample, ALeftPressOnWalkableGroundWalksTheHeroThere)
{
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    RoleTest::Clock clock;
    CGameConfig config;
    std::string file;
    ASSERT_TRUE(config.GetResourceFile().GetStringTo("MapListFile", file));
    config.LoadMapList(file);
    ASSERT_TRUE(config.GetResourceFile().GetStringTo("RoleParamListFile", file));
    config.LoadRoleParams(file);
    std::vector<std::shared_ptr<RoleTest::FakeModel>> models;
    SetRoleModelLoader([&](const std::string&) {
        models.push_back(std::make_shared<RoleTest::FakeModel>());
        return models.back();
    });
    CLuaScriptManager scripts;
    FramedScreen screen;
    CGameServices services = ProgramGameServices();
    services.screen = &screen;
    TestSupport::RecordingDisplay display;
    clock.graphics.SetDisplay(&display);
    ASSERT_TRUE(clock.graphics.LoadUIPositions("../Data/Gui/UIPosition.txt"));
    {
        CGameArea area(services);
        area.LoadData();
        ASSERT_NE(area.GetMarker(), nullptr) << "the click marker's sprite";
        area.RequestMapChange(1);
        area.UpdateSession();
        area.SetMapReady();
        area.UpdateSession();
        CZOLTMap* village = GetMapManager()->GetCurrentMap();
        CZOLTWalkHelpMap* help = GetMapManager()->GetCurrentWalkHelp();
        ASSERT_NE(village, nullptr);
        ASSERT_NE(help, nullptr);
        CMainRole* hero = GetRoleManager()->GetMainRole();
        ASSERT_NE(hero, nullptr) << "the data load makes the hero";
        const VyLib::IntPos start = help->FindStandPosition(*hero, VyLib::IntPos(1024, 1024), 40, false);
        const VyLib::IntPos target = help->FindStandPosition(*hero, VyLib::IntPos(1264, 1104), 40, false);
        ASSERT_NE(start, VyLib::IntPos(-1, -1));
        ASSERT_NE(target, VyLib::IntPos(-1, -1));
        hero->SetMapPosition(start);
        village->SetViewRect(VyLib::IntRect(0, 0, 1024, 768));
        area.GetCamera()->SetFollowRole(hero->GetId(), true);
        area.Update();   // the first frame lets input through

        // A click: pressed and released on the ground, then the frames run.
        const int32_t sx = village->MapXToScreenX(target.x);
        const int32_t sy = village->MapYToScreenY(target.y);
        area.SetMousePosition(sx, sy);
        area.OnLeftPress(sx, sy);
        area.Update();
        area.OnLeftRelease(sx, sy);
        EXPECT_TRUE(hero->IsMoving());
        EXPECT_EQ(area.GetMarkerPosition(), target);
        ASSERT_TRUE(area.GetMarker()->IsPlaying());
        // The marker's ring is drawn centred on the clicked point, at its
        // size on the ground (56 x 40 for a picture made 48 x 48).
        display.draws.clear();
        area.Render();
        const SpriteFrame* ring = area.GetMarker()->GetCurrent();
        ASSERT_NE(ring, nullptr);
        const auto drawn = std::find_if(display.draws.begin(), display.draws.end(),
                                        [&](const TestSupport::SurfaceDraw& d) { return d.surface == ring->surface.get(); });
        ASSERT_NE(drawn, display.draws.end());
        EXPECT_NEAR(drawn->x + drawn->source.Width() * drawn->scaleX / 2, sx, 1.0);
        EXPECT_NEAR(drawn->y + drawn->source.Height() * drawn->scaleY / 2, sy, 1.0);
        EXPECT_FLOAT_EQ(drawn->scaleX, 56.0f / 48.0f);
        EXPECT_FLOAT_EQ(drawn->scaleY, 40.0f / 48.0f);
        for (int frame = 0; frame < 200 && hero->IsMoving(); ++frame) {
            clock.Step(40);
            area.Update();
        }
        EXPECT_FALSE(hero->IsMoving());
        const VyLib::IntPos at = hero->GetPosition();
        EXPECT_LE(std::abs(at.x - target.x) + std::abs(at.y - target.y), 4) << at.x << "," << at.y;
        EXPECT_EQ(hero->GetMoveTarget(), VyLib::IntPos(-1, -1)) << "the walk is over";
        const std::vector<std::string>& played = models.front()->played;
        EXPECT_NE(std::find(played.begin(), played.end(), "walk"), played.end());
        ASSERT_FALSE(played.empty());
        EXPECT_EQ(played.back(), "stand");

        // The hovered role's overlay: a wolf's health bar; the hero has none.
        const std::vector<uint8_t> pixels(4 * 4 * 3, 200);
        ASSERT_TRUE(clock.graphics.AddImageFromPixels(pixels.data(), nullptr, 4, 4, "EnemyBloodBar", "Default"));
        CEnemyRole* wolf = GetRoleManager()->CreateEnemy(101, 1, -1);
        ASSERT_NE(wolf, nullptr);
        wolf->SetMapPosition(target);
        wolf->GetAttributes().maxHP = 100;
        wolf->SetHP(50);
        display.draws.clear();
        services.roles->DrawHoverOverlay(hero->GetId(), -1);
        EXPECT_TRUE(display.draws.empty());
        services.roles->DrawHoverOverlay(wolf->GetId(), -1);
        EXPECT_EQ(display.draws.size(), 1u);
    }
    SetRoleModelLoader(nullptr);
}

} // namespace
