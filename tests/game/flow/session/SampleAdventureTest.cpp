// The sample adventure's story over the program's own managers and the
// sample's compiled scripts: the intro story of a new game, the forest's
// cut-scene beside the village's gate flag, the healing shrine, the name
// title a third kill earns and the alpha wolf's fall that wins the game.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/files/ConfigFile.h"
#include "engine/files/PackFileSystem.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/config/GameConfig.h"
#include "game/data/Attack.h"
#include "game/data/GameDataManager.h"
#include "game/data/SoulData.h"
#include "game/flow/records/CollectionData.h"
#include "game/flow/records/SaveManager.h"
#include "game/data/CombatModifier.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/flow/session/services/GameServices.h"
#include "game/flow/session/services/ScreenServices.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/CombatRole.h"
#include "game/roles/MainRole.h"
#include "game/roles/MapObj.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/LuaAI.h"
#include "game/windows/skills/HeroSkillHost.h"
#include "game/windows/trade/ComposeShopWindow.h"
#include "platform/Random.h"
#include "script/DialogBoard.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "script/ScriptSlot.h"
#include "script/StoryHost.h"
#include "script/StoryPlayer.h"
#include "tests/game/flow/RegistryMissionHost.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t kVillage = 1, kForest = 2;
constexpr int32_t kChestFlag = 10, kAlphaDownFlag = 20, kIntroFlag = 21, kForestSceneFlag = 22;
constexpr int32_t kAlphaWolf = 105, kGreyWolf = 101;
constexpr int32_t kIntroDialog = 1050;
constexpr int32_t kChargedThrust = 14, kWhirlwind = 2;
constexpr int32_t kIronBody = 203, kSwiftFeet = 204, kInnerFocus = 205;
constexpr int32_t kOwlEyeTonic = 2004;

bool ReadMapList(CGameConfig& config)
{
    std::string mapList;
    if (!config.GetResourceFile().GetStringTo("MapListFile", mapList)) return false;
    config.LoadMapList(mapList);
    return true;
}

// The sample's data root, the game's managers and a game area whose maps
// change at once.
class SampleAdventure : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mapListRead);
        // The one random generator of the process: the same numbers for
        // every test (the wolves' controllers, the combat script's odds),
        // whatever ran before it.
        Sys::SeedRandom(1);
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
        area = std::make_unique<CGameArea>();
        ASSERT_EQ(area->LoadData(), 100);
    }
    void TearDown() override
    {
        area.reset();
        SetRoleModelLoader(nullptr);
    }

    // Frames of the session; the game clock runs 40 ms a frame.
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            clock.Step(40);
            area->UpdateSession();
        }
    }
    // A new game in the village, its intro story skipped: the hero.
    CMainRole* StartInTheVillage()
    {
        area->GameStart();
        area->SetMapReady();
        Frames(1);
        area->GetStoryPlayer()->Skip();
        Frames(2);
        return GetRoleManager()->GetMainRole();
    }
    void Enter(int32_t map)
    {
        area->RequestMapChange(map);
        area->SetMapReady();
        Frames(2);
    }
    CCombatRole* FindAlpha() { return FindFighter(kAlphaWolf); }
    // The first living fighter of the role code on the map (waiting up to
    // 50 frames for the spawn tables to place it).
    CCombatRole* FindFighter(int32_t code)
    {
        for (int i = 0; i < 50; ++i) {
            for (const auto& role : GetRoleManager()->GetRoles()) {
                auto* fighter = dynamic_cast<CCombatRole*>(&*role.second);
                if (fighter && fighter->GetCode() == code && !fighter->IsDead()) return fighter;
            }
            Frames(1);
        }
        return nullptr;
    }
    // A new game's first skills, and the thrust the elder teaches.
    void LearnTheThrust()
    {
        ASSERT_EQ(luaL_dostring(scripts.GetState(0), "for _, s in ipairs(g_firstSkills) do MyMainRole:LearnSkill(s) end"),
                  0);
        ASSERT_EQ(luaL_dostring(scripts.GetState(1), "MyMainRole:LearnSkill(14)"), 0);
    }
    int32_t Flag(int32_t flag) const { return GetEventFlagManager()->GetEventFlagValue(flag); }

    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    CGameConfig config;
    bool mapListRead = ReadMapList(config);
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
    RoleTest::Clock clock;
    TestSupport::RecordedMessageBoxes boxes;
    std::unique_ptr<CGameArea> area;
};

} // namespace

// (Escape's skip runs through the game window: the end-to-end run skips it.)
TEST_F(SampleAdventure, ANewGameOpensWithTheIntroStoryAndOnlyOnce)
{
    area->GameStart();
    area->SetMapReady();
    // The frame that enters the village; without a window the movie ends in
    // the frames after it.
    Frames(1);
    ASSERT_EQ(GetMapManager()->GetCurrentMapId(), kVillage);
    const CStoryPlayer* story = area->GetStoryPlayer();
    ASSERT_EQ(story->GetQueue().size(), 1u) << "the village's movie";
    EXPECT_EQ(story->GetQueue().front().name, "../Video/intro.ogv");
    EXPECT_TRUE(story->CanSkip());
    ASSERT_EQ(story->GetTimedDialogs().size(), 1u);
    EXPECT_EQ(story->GetTimedDialogs().front().dialog, kIntroDialog);
    Frames(2);
    EXPECT_EQ(Flag(kIntroFlag), 1);

    // Into the forest and back: the village does not queue it again (the
    // story host of a game without its window leaves the first unplayed;
    // the forest queues its banner behind it).
    Enter(kForest);
    Enter(kVillage);
    EXPECT_EQ(std::count_if(story->GetQueue().begin(), story->GetQueue().end(),
                            [](const auto& piece) { return piece.name == "../Video/intro.ogv"; }),
              1);
    EXPECT_EQ(story->GetTimedDialogs().size(), 1u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The chest's flag opens the village's gate; the forest's cut-scene keeps a
// flag of its own, so an opened chest does not take the cut-scene away and a
// visit to the forest does not open the gate.
TEST_F(SampleAdventure, TheForestsCutSceneAndTheVillagesGateKeepFlagsOfTheirOwn)
{
    Enter(kVillage);
    area->GetStoryPlayer()->Skip();
    Frames(1);
    Enter(kForest);
    EXPECT_EQ(scripts.GetIntVariable(1, "g_forestScenes"), 1) << "the first visit plays the cut-scene";
    const CStoryPlayer* story = area->GetStoryPlayer();
    ASSERT_FALSE(story->GetQueue().empty()) << "the one-shot script's banner";
    EXPECT_EQ(story->GetQueue().back().name, "../Image/Opening.xml");
    EXPECT_FALSE(scripts.HasScript(ScriptSlot::kFirstOneShot)) << "the one-shot slot is free again";
    Frames(1);
    EXPECT_EQ(Flag(kForestSceneFlag), 1);
    EXPECT_EQ(Flag(kChestFlag), 0) << "the gate stays locked";

    GetEventFlagManager()->SetEventFlagValue(kForestSceneFlag, 0);
    GetEventFlagManager()->SetEventFlagValue(kChestFlag, 1);
    Frames(1);
    Enter(kForest);
    EXPECT_EQ(scripts.GetIntVariable(1, "g_forestScenes"), 1) << "the chest's flag leaves the cut-scene to play";
}

// A new game gives the player time to read: the village's wolves keep to
// their den, out of reach of where the hero starts, and come for him only
// when he walks up to them.
TEST_F(SampleAdventure, TheVillagesWolvesLeaveANewHeroInPeaceUntilHeComesNear)
{
    area->GameStart();
    area->SetMapReady();
    Frames(1);
    ASSERT_EQ(GetMapManager()->GetCurrentMapId(), kVillage);
    area->GetStoryPlayer()->Skip();
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    std::vector<CCombatRole*> wolves;
    for (const auto& role : GetRoleManager()->GetRoles()) {
        auto* fighter = dynamic_cast<CCombatRole*>(&*role.second);
        if (fighter && fighter->GetCode() == kGreyWolf) wolves.push_back(fighter);
    }
    ASSERT_EQ(wolves.size(), 2u) << "the village's two wolves";
    const CZOLTMap* village = GetMapManager()->GetCurrentMap();
    const auto nearest = [&] {
        int64_t d = INT64_MAX;
        for (const CCombatRole* wolf : wolves)
            d = std::min<int64_t>(d, village->DistanceSquared(wolf->GetPosition(), hero->GetPosition()));
        return static_cast<int64_t>(std::sqrt(static_cast<double>(d)));
    };
    const int32_t full = hero->GetHP();
    const int64_t atStart = nearest();
    EXPECT_GT(atStart, 250) << "the den lies out of reach of the start";

    // Twenty seconds of play at the start: the wolves prowl round their den.
    Frames(500);
    EXPECT_EQ(hero->GetHP(), full) << "no wolf bit the hero";
    EXPECT_GT(nearest(), 180) << "no wolf came for him";

    // Close to the den they come and bite.
    const VyLib::IntPos den = wolves.front()->GetPosition();
    hero->SetMapPosition(GetMapManager()->GetCurrentWalkHelp()->FindStandPosition(
        *hero, VyLib::IntPos(den.x - 120, den.y), 40, false));
    for (int i = 0; i < 500 && hero->GetHP() == full; ++i) Frames(1);
    EXPECT_LT(hero->GetHP(), full) << "the pack bites a hero at its den";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The score screen's figures count what their names say: a potion drunk is
// an item used, the sword worn twice one piece of equipment, the trader met
// twice and the smith once two shops, the gold what the bag holds at the
// end, a wolf the hero struck down a killing blow.
TEST_F(SampleAdventure, TheScoresFiguresCountWhatTheirNamesSay)
{
    CMainRole* hero = StartInTheVillage();
    ASSERT_NE(hero, nullptr);
    ASSERT_TRUE(hero->UseItemByCode(2001)) << "a healing potion from the elder's three";

    ASSERT_EQ(luaL_dostring(scripts.GetState(1), "MyMainRole:AddItem(1001)"), 0);
    const auto swordSlot = [&] {
        const std::vector<BagEntry>& bag = hero->GetBag();
        for (size_t i = 0; i < bag.size(); ++i)
            if (bag[i].count > 0 && bag[i].baseCode == 1001) return static_cast<int32_t>(i);
        return -1;
    };
    ASSERT_TRUE(hero->EquipFromBag(swordSlot(), -1));
    Frames(1);
    int32_t worn = -1;
    for (int32_t slot = 0; slot < CMainRole::kEquipSlotCount; ++slot)
        if (hero->GetEquip(slot) != -1) worn = slot;
    ASSERT_NE(worn, -1);
    ASSERT_TRUE(hero->PackEquip(worn));
    ASSERT_TRUE(hero->EquipFromBag(swordSlot(), -1)) << "worn again";
    Frames(1);

    for (int32_t npc : {302, 303, 302}) {
        area->TalkToNPC(npc);
        Frames(30);
    }

    CCombatRole* wolf = nullptr;
    for (const auto& role : GetRoleManager()->GetRoles()) {
        auto* fighter = dynamic_cast<CCombatRole*>(&*role.second);
        if (fighter && fighter->GetCode() == kGreyWolf) wolf = fighter;
    }
    ASSERT_NE(wolf, nullptr);
    wolf->Die(static_cast<int32_t>(CurrentGameTime()), hero->GetId());
    Frames(2);
    scripts.CallFunction(400, "EndGame");
    Frames(2);

    EXPECT_EQ(Flag(121), 1) << "items used";
    EXPECT_EQ(Flag(123), 1) << "equipment";
    EXPECT_EQ(Flag(212), 2) << "shops visited";
    EXPECT_EQ(Flag(204), hero->GetMoney()) << "gold";
    EXPECT_GT(hero->GetMoney(), 0) << "the wolf's reward";
    EXPECT_EQ(Flag(217), 1) << "the hero's killing blows";
    EXPECT_EQ(Flag(218), Flag(219)) << "of his hits";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The score's "Skills learned": the whirlwind and the thrust the elder
// teaches and the passives bought on the skill tree, each once however many
// levels it gains; not the cuts a new hero knows from the start.
TEST_F(SampleAdventure, TheScoresSkillsLearnedCountTheLessonsAndTheSkillTreesPurchases)
{
    CMainRole* hero = StartInTheVillage();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(hero->GetSkillLevel(kWhirlwind), 1) << "taught on the way into the village";
    ASSERT_EQ(luaL_dostring(scripts.GetState(1), "GiveElderTasks()"), 0);
    ASSERT_EQ(hero->GetSkillLevel(kChargedThrust), 1);
    hero->AddSkillPoint(10);
    CHeroSkillHost tree;
    for (const int32_t skill : {kIronBody, kIronBody, kSwiftFeet}) tree.SpendSkillPoint(skill);
    ASSERT_EQ(hero->GetSkillLevel(kIronBody), 2);
    ASSERT_EQ(hero->GetSkillLevel(kSwiftFeet), 1);
    Frames(2);
    scripts.CallFunction(400, "EndGame");
    Frames(2);
    EXPECT_EQ(Flag(122), 4);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The README's smith: the hunting knife laid first, the worn iron sword
// second and a spark make a new iron sword; with the knife's first row (its
// attack) and the sword's own first row dragged into it, it hits harder
// than the sword did, whatever the pieces rolled.
TEST_F(SampleAdventure, TheSmithsRecipeMakesASwordThatHitsHarderThanTheSwordItTakes)
{
    constexpr int32_t kSword = 1001, kKnife = 1006, kSpark = 3005;
    Enter(kVillage);
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    ASSERT_NE(data, nullptr);
    const ItemData* spark = data->FindItemBase(kSpark);
    ASSERT_NE(spark, nullptr);
    CComposeWindow smith;
    const auto wear = [&](int32_t id) {
        ASSERT_TRUE(hero->GainItem(id));
        ASSERT_TRUE(hero->EquipFromBag(hero->FindBagSlot(id), -1));
    };
    for (int round = 0; round < 12; ++round) {
        const int32_t sword = data->CreateItem(kSword, UniformRoll(), UniformRoll());
        const int32_t knife = data->CreateItem(kKnife, UniformRoll(), UniformRoll());
        const int32_t bare = hero->GetAttributes().attack;
        wear(knife);
        const int32_t withKnife = hero->GetAttributes().attack;
        ASSERT_TRUE(hero->ChangeEquip(0, -1));
        hero->RemoveBagItem(hero->FindBagSlot(knife));
        wear(sword);
        const int32_t withSword = hero->GetAttributes().attack;
        EXPECT_GT(withSword, withKnife) << "the knife alone is no match for the sword";
        ASSERT_TRUE(hero->ChangeEquip(0, -1)) << "the worn sword onto the anvil";
        hero->RemoveBagItem(hero->FindBagSlot(sword));
        EXPECT_EQ(hero->GetAttributes().attack, bare);

        smith.SetSources(knife, sword, spark->classParams[0]);
        const ItemEffectRow* kept = smith.SourceEffect(0);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(kept->param1, 2) << "the knife's first row is its attack";
        ASSERT_TRUE(smith.PlaceRow(0, 0));
        // The sword's own first row (when it rolled one) into the next.
        if (smith.SourceEffect(10)) EXPECT_TRUE(smith.PlaceRow(10, 1));
        const int32_t made = smith.Compose();
        ASSERT_NE(made, -1);
        smith.Reset();
        EXPECT_EQ(data->FindItem(made)->baseCode, kSword) << "a sword comes out";
        wear(made);
        EXPECT_GT(hero->GetAttributes().attack, withSword) << "round " << round;
        ASSERT_TRUE(hero->ChangeEquip(0, -1));
        hero->RemoveBagItem(hero->FindBagSlot(made));
    }
}

// The README's order: the wolves are the hero's own fight; the elder sends
// the Ranger with the pay for them (the end-to-end play sees him come
// then), not with the tasks.
TEST_F(SampleAdventure, TheElderGivesHisTasksWithoutTheRanger)
{
    constexpr int32_t kRanger = 6000;
    CMainRole* hero = StartInTheVillage();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(luaL_dostring(scripts.GetState(1), "GiveElderTasks()"), 0);
    Frames(2);
    EXPECT_LT(hero->GetPartnerState(kRanger), 0) << "not with the tasks";
    ASSERT_EQ(luaL_dostring(scripts.GetState(1), "ElderPaysOnReturn()"), 0);
    EXPECT_LT(hero->GetPartnerState(kRanger), 0) << "nothing to pay for yet";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The alpha wolf's map row leaves the AI to its role's row: its boss
// script starts once, not once for the role and again for the row.
TEST_F(SampleAdventure, TheAlphaWolfsBossScriptStartsOnce)
{
    int bossScripts = 0;
    scripts.SetInterfaceRegistrar([&bossScripts](lua_State* state, int32_t slot) {
        CLuaEventExecutor::RegisterInterface(state);
        if (ScriptSlot::IsAI(slot)) ++bossScripts;
    });
    GetEventFlagManager()->SetFlagDirect(kForestSceneFlag, 1);
    Enter(kForest);
    const CCombatRole* alpha = FindAlpha();
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->GetAICode(), 100);
    EXPECT_EQ(bossScripts, 1);
    scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
}

// The shrine stands in the village where its region heals (the map object
// "shrine" on the square the walk grid keeps for it); walking into the
// region heals the hero, and so does a click on the shrine.
TEST_F(SampleAdventure, TheShrineStandsInTheVillageAndHealsTheHeroWhoWalksIntoItOrClicksIt)
{
    constexpr int32_t kShrineObject = 5;
    Enter(kVillage);
    area->GetStoryPlayer()->Skip();
    Frames(1);
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    const CZOLTMap* village = GetMapManager()->GetCurrentMap();
    int32_t shrine = -1;
    for (const auto& entry : village->GetMapObjects()) {
        const auto* object = dynamic_cast<const CMapObj*>(entry.second.second.get());
        if (object && object->GetObjectCode() == kShrineObject) {
            shrine = entry.first;
            // On the square its walk grid keeps (832..896, 768..832), in
            // the healing region (800..930, 740..860).
            EXPECT_EQ(object->GetX(), 864);
            EXPECT_GE(object->GetY(), 768);
            EXPECT_LE(object->GetY(), 832);
            // Its (stand-in) model has nothing to play: an activation is over at once.
            if (auto* model = dynamic_cast<RoleTest::FakeModel*>(object->model.get())) model->done = true;
        }
    }
    ASSERT_NE(shrine, -1) << "the shrine stands in the village";
    const MapObjectData* data = CGameDataManager::GetSingleton().FindMapObjectData(kShrineObject);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->resourceName, "shrine") << "its own model";

    hero->SetHP(5);
    hero->SetMP(0);
    hero->SetMapPosition(VyLib::IntPos(820, 800));
    Frames(3);
    EXPECT_EQ(hero->GetHP(), hero->GetMaxHP());
    EXPECT_EQ(hero->GetMP(), hero->GetMaxMP());
    EXPECT_EQ(scripts.GetIntVariable(1, "g_shrineHeals"), 1);
    EXPECT_EQ(Flag(kAlphaDownFlag), 0) << "the shrine no longer ends the game";

    // Still in its region: a click on the shrine heals him again.
    hero->SetHP(5);
    hero->MoveToMapObject(shrine);
    for (int i = 0; i < 50 && hero->GetHP() == 5; ++i) Frames(1);
    EXPECT_EQ(hero->GetHP(), hero->GetMaxHP());
    EXPECT_EQ(scripts.GetIntVariable(1, "g_shrineHeals"), 2);
}

TEST_F(SampleAdventure, TheAlphaWolfsFallWinsTheGame)
{
    GetEventFlagManager()->SetFlagDirect(kForestSceneFlag, 1);
    Enter(kForest);
    CCombatRole* alpha = FindAlpha();
    ASSERT_NE(alpha, nullptr) << "the alpha wolf waits in the forest";
    EXPECT_EQ(alpha->GetLevel(), 3);
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(Flag(kAlphaDownFlag), 0);
    alpha->Die(static_cast<int32_t>(CurrentGameTime()), hero->GetId());
    Frames(3);
    EXPECT_EQ(Flag(kAlphaDownFlag), 1);
    EXPECT_EQ(scripts.GetIntVariable(0, "g_gameWon"), 0) << "a moment to see it fall";
    Frames(60);
    EXPECT_EQ(scripts.GetIntVariable(0, "g_gameWon"), 1) << "the global script ends the game won";
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The sample's name title: "Fighter" with the third enemy of a game
// defeated, announced once and kept in the cross-game records.
TEST_F(SampleAdventure, TheHeroEarnsTheFighterTitleWithTheThirdEnemyHeDefeats)
{
    constexpr int32_t kFighterTitle = 1;
    CCollectionData records;
    int notices = 0;
    records.SetNoticeSink([&notices](const std::string&, const std::string&, int32_t) { ++notices; });
    CMainRole* hero = GetRoleManager()->GetMainRole();
    const auto livingFoes = [] {
        std::vector<CCombatRole*> foes;
        for (const auto& role : GetRoleManager()->GetRoles())
            if (auto* fighter = dynamic_cast<CCombatRole*>(&*role.second))
                if (fighter->GetRoleKind() == kRoleEnemy && !fighter->IsDead()) foes.push_back(fighter);
        return foes;
    };
    // Up to `count` foes of the map fall to the hero, a frame or two apart.
    const auto defeat = [&](size_t count) {
        for (int i = 0; i < 100 && livingFoes().size() < count; ++i) Frames(1);
        std::vector<CCombatRole*> foes = livingFoes();
        if (foes.size() > count) foes.resize(count);
        for (CCombatRole* foe : foes) {
            foe->Die(static_cast<int32_t>(CurrentGameTime()), hero->GetId());
            Frames(2);
        }
        return foes.size();
    };
    Enter(kVillage);
    area->GetStoryPlayer()->Skip();
    Frames(1);
    ASSERT_EQ(defeat(2), 2u) << "the village's two wolves";
    EXPECT_FALSE(records.HasNameTitleRecord(kFighterTitle)) << "two are not enough";
    const int before = notices;
    GetEventFlagManager()->SetEventFlagValue(kForestSceneFlag, 1);
    Enter(kForest);
    ASSERT_EQ(defeat(2), 2u) << "the forest's foes";
    EXPECT_TRUE(records.HasNameTitleRecord(kFighterTitle)) << "the third one earns it";
    EXPECT_EQ(records.GetNameTitleName(kFighterTitle), "Fighter");
    EXPECT_GE(notices - before, 1) << "announced";
    EXPECT_EQ(scripts.GetIntVariable(400, "g_kills"), 4);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The way from the village arrives inside the edge of the forest, whose
// region plays the cut-scene too: in the frame of the arrival the story
// flag is not yet written, and the cut-scene (with its line) plays once.
TEST_F(SampleAdventure, TheForestsCutScenePlaysOnceForAHeroWhoArrivesInItsRegion)
{
    Enter(kVillage);
    area->GetStoryPlayer()->Skip();
    Frames(1);
    constexpr int32_t kFromTheVillage = 2, kWestGate = 1;
    area->GoToMapConnect(kFromTheVillage, kWestGate);
    for (int i = 0; i < 10 && GetMapManager()->GetCurrentMapId() != kForest; ++i) {
        area->SetMapReady();
        Frames(1);
    }
    ASSERT_EQ(GetMapManager()->GetCurrentMapId(), kForest);
    const VyLib::IntPos at = GetRoleManager()->GetMainRole()->GetPosition();
    EXPECT_LT(std::abs(at.x - 160) + std::abs(at.y - 600), 60) << "inside the edge of the forest";
    Frames(20);
    EXPECT_EQ(scripts.GetIntVariable(1, "g_forestScenes"), 1);
    EXPECT_EQ(Flag(kForestSceneFlag), 1);
}

// The won game's moment of waiting is a schedule too: its end is no end of
// the forest's cut-scene, which the forest's script tells only for its own.
TEST_F(SampleAdventure, TheWonGamesWaitIsNoEndOfTheForestsCutScene)
{
    GetEventFlagManager()->SetEventFlagValue(kForestSceneFlag, 1);
    Enter(kForest);
    CCombatRole* alpha = FindAlpha();
    ASSERT_NE(alpha, nullptr);
    alpha->Die(static_cast<int32_t>(CurrentGameTime()), GetRoleManager()->GetMainRole()->GetId());
    for (int i = 0; i < 200 && scripts.GetIntVariable(0, "g_gameWon") == 0; ++i) Frames(1);
    ASSERT_EQ(scripts.GetIntVariable(0, "g_gameWon"), 1);
    Frames(10);
    EXPECT_EQ(scripts.GetIntVariable(1, "g_scheduleOver"), 0) << "no cut-scene ended";
}

// The elder's lesson: the left button's three cuts charge the thrust the
// hero learnt; held for its 800 ms and released on the alpha wolf, it
// strikes him much harder than a cut.
TEST_F(SampleAdventure, TheChargedThrustTheElderTeachesHurtsTheAlphaWolf)
{
    GetEventFlagManager()->SetFlagDirect(kForestSceneFlag, 1);
    Enter(kForest);
    CCombatRole* alpha = FindAlpha();
    ASSERT_NE(alpha, nullptr);
    // It holds still for the lesson: a bite (a critical one knocks the hero
    // out of his thrust) would make the lesson a matter of luck.
    alpha->SetAIPaused(true);
    alpha->StopIfMoving();
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    // The thrust lands: a miss or a block (the combat script's odds) would
    // make it a matter of luck too.
    ASSERT_EQ(luaL_dostring(scripts.GetState(ScriptSlot::kCombatFormula),
                            "function HitOrMiss(a, t, s) return true end "
                            "function BlockOrNot(a, t, s) return false end"),
              0);
    // A new game's hero knows his first skills; the elder taught the thrust.
    ASSERT_EQ(luaL_dostring(scripts.GetState(0), "for _, s in ipairs(g_firstSkills) do MyMainRole:LearnSkill(s) end"),
              0);
    ASSERT_EQ(luaL_dostring(scripts.GetState(1), "MyMainRole:LearnSkill(14)"), 0);
    EXPECT_EQ(hero->GetSkillLevel(kChargedThrust), 1);
    const VyLib::IntPos at = alpha->GetPosition();
    hero->SetMapPosition(VyLib::IntPos(at.x - 60, at.y));
    const int32_t full = alpha->GetHP();
    hero->SetBindSkill(hero->GetLeftSkill());
    EXPECT_EQ(hero->GetLeftSkill(), 80) << "the three cuts";
    hero->StoreSkillStart();
    Frames(25);
    EXPECT_EQ(hero->GetChargePercent(), 100);
    hero->StoreSkillRelease(alpha->GetId(), alpha->GetPosition());
    for (int i = 0; i < 50 && alpha->GetHP() == full; ++i) Frames(1);
    EXPECT_LT(alpha->GetHP(), full) << "the thrust struck";
    EXPECT_EQ(hero->GetCurrentSkill(), kChargedThrust);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A new game teaches the hero his first skills (the cuts, his buttons'
// skills); the others of his rows wait to be learned: the left button
// charges nothing until the elder has taught the thrust, and his gift, an
// owl-eye tonic, gives insight when drunk.
TEST_F(SampleAdventure, TheHeroUsesOnlyTheSkillsHeHasLearnedAndTheElderTeachesTheThrust)
{
    CMainRole* hero = StartInTheVillage();
    ASSERT_NE(hero, nullptr);
    for (const int32_t skill : {11, 12, 13, 80, 86}) EXPECT_EQ(hero->GetSkillLevel(skill), 1) << skill;
    EXPECT_EQ(hero->GetSkillLevel(kChargedThrust), 0);
    EXPECT_FALSE(hero->CanUseSkill(kChargedThrust, CurrentGameTime()));
    const auto charge = [&]() {
        hero->StoreSkillCancel(true);
        hero->SetBindSkill(hero->GetLeftSkill());
        hero->StoreSkillStart();
        Frames(25);
        return hero->GetChargePercent();
    };
    EXPECT_EQ(charge(), 0) << "nothing to charge";
    ASSERT_EQ(luaL_dostring(scripts.GetState(1), "GiveElderTasks()"), 0);
    EXPECT_EQ(hero->GetSkillLevel(kChargedThrust), 1);
    EXPECT_EQ(charge(), 100);
    hero->StoreSkillCancel(true);
    ASSERT_EQ(hero->GetRoleHasItemCount(kOwlEyeTonic), 1);
    EXPECT_FALSE(hero->HasTechnicalInsight());
    ASSERT_TRUE(hero->UseItemByCode(kOwlEyeTonic));
    EXPECT_TRUE(hero->HasTechnicalInsight());
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The whirlwind's key (F1), pressed as a wolf's bite holds the hero, waits
// out the bite: the hero whirls as soon as he is free.
TEST_F(SampleAdventure, TheWhirlwindsKeyPressedAsABiteHoldsTheHeroWhirlsWhenTheBiteLetsGo)
{
    CMainRole* hero = StartInTheVillage();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(hero->GetSkillLevel(kWhirlwind), 1);
    const int32_t mp = hero->GetMP();
    hero->ExtendHurtWindow(CurrentGameTime(), 250);   // a bite's hold
    constexpr uint8_t kF1 = 59;
    area->OnKeyPress(kF1);
    EXPECT_EQ(hero->GetCurrentSkill(), -1) << "not while held";
    for (int i = 0; i < 10 && hero->GetCurrentSkill() != kWhirlwind; ++i) Frames(1);
    EXPECT_EQ(hero->GetCurrentSkill(), kWhirlwind);
    EXPECT_LT(hero->GetMP(), mp);
}

// A long fight: some twenty wolves' worth of experience takes the hero
// through every level to the last, 5.
TEST_F(SampleAdventure, TheHeroClimbsEveryLevelToTheFifthInALongFight)
{
    Enter(kVillage);
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    std::vector<int32_t> levels{hero->GetLevel()};
    int32_t kills = 0;
    for (; kills < 40 && hero->GetLevel() < 5; ++kills) {
        hero->AddExp(30);   // a wolf of the forest, with a few hits
        if (hero->GetLevel() != levels.back()) levels.push_back(hero->GetLevel());
    }
    EXPECT_EQ(levels, (std::vector<int32_t>{0, 1, 2, 3, 4, 5}));
    EXPECT_LE(kills, 25);
    EXPECT_EQ(hero->GetLevelUpEXP(), -1) << "the last level";
}

// The skill tree's passives raise what the equipment page shows.
TEST_F(SampleAdventure, EachPassiveOfTheSkillTreeRaisesAValueOfTheEquipmentPage)
{
    Enter(kVillage);
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    hero->AddSkillPoint(10);
    struct Case {
        int32_t skill, levels;
        int32_t RoleData::*value;
        int32_t gain;
    } const cases[] = {
        {kIronBody, 1, &RoleData::defend, 4},
        {kIronBody, 1, &RoleData::defend, 4},
        {kSwiftFeet, 1, &RoleData::dodge, 6},
        {kInnerFocus, 2, &RoleData::innerAttack, 10},
    };
    for (const Case& c : cases) {
        const int32_t before = hero->GetAttributes().*c.value;
        hero->SpendSkillPoints(c.levels, c.skill);
        EXPECT_EQ(hero->GetAttributes().*c.value - before, c.gain) << c.skill;
    }
}

// The README's boss step: the button held on the alpha wolf while it
// fights back (its bites hold the hero now and then), let go once the bar
// is full, at the wolf (the game area aims a release beside it at the foe
// pressed on). Each hold, however long, strikes with the thrust; one let
// go while a bite holds the hero waits for the bite to let go.
TEST_F(SampleAdventure, EveryFullChargeHeldOnTheFightingAlphaWolfStrikesItWithTheThrust)
{
    GetEventFlagManager()->SetFlagDirect(kForestSceneFlag, 1);
    Enter(kForest);
    CCombatRole* alpha = FindAlpha();
    ASSERT_NE(alpha, nullptr);
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(luaL_dostring(scripts.GetState(0), "for _, s in ipairs(g_firstSkills) do MyMainRole:LearnSkill(s) end"),
              0);
    ASSERT_EQ(luaL_dostring(scripts.GetState(1), "MyMainRole:LearnSkill(14)"), 0);
    hero->SetBindSkill(hero->GetLeftSkill());
    const VyLib::IntPos den = alpha->GetPosition();
    hero->SetMapPosition(VyLib::IntPos(den.x - 80, den.y));
    // The thrust's hits on the wolf: their codes and what they took.
    std::vector<int32_t> codes;
    int32_t damage = 0;
    CCombatRole::SetHitObserver([&](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
        if (&target != alpha || !attack.skill || attack.skill->code != kChargedThrust) return;
        codes.push_back(hit.code);
        damage -= std::min(0, hit.delta);
    });
    for (const int32_t hold : {1100, 1500, 2000, 2500})
        for (const bool bitten : {false, true}) {
            // Both whole again: the wolf is not to fall (and go) in the test.
            hero->SetHP(hero->GetMaxHP());
            alpha->SetHP(alpha->GetMaxHP());
            // The press on the wolf: the charge starts and the hero cuts at it.
            hero->StoreSkillStart();
            hero->QueueCombo();
            hero->AttackRole(alpha->GetId());
            Frames(hold / 40);
            EXPECT_EQ(hero->GetChargePercent(), 100) << hold;
            if (bitten) hero->ExtendHurtWindow(CurrentGameTime(), 300);
            const size_t before = codes.size();
            hero->StoreSkillRelease(alpha->GetId(), alpha->GetPosition());
            for (int i = 0; i < 50 && codes.size() == before; ++i) Frames(1);
            EXPECT_EQ(codes.size(), before + 1) << "the thrust of a hold of " << hold << (bitten ? " ms, bitten" : " ms");
            Frames(30);
            hero->StoreSkillCancel(true);
        }
    CCombatRole::SetHitObserver(nullptr);
    std::string seen;
    for (const int32_t c : codes) seen += std::to_string(c) + " ";
    EXPECT_GE(std::count_if(codes.begin(), codes.end(), [](int32_t c) { return c >= kHitCodeHit; }), 6)
        << "most of them hit: " << seen;
    EXPECT_GT(damage, 6 * 30) << seen;
    EXPECT_TRUE(boxes.Boxes().empty());
}

// The README's boss step, with what a fight puts between the hold and its
// thrust: a full charge let go while a bite holds the hero, while a stun
// holds him or while a bandit's knives strike him (through the hold and at
// the release), or held through a notice that stops the game, gives the
// thrust as soon as he can act; one that cannot strike yet (no foe named,
// its foe beyond reach) waits whole for the next release or for the foe.
// A full charge is never lost without a trace.
TEST_F(SampleAdventure, AFullChargeIsNeverLostUnderBitesStunsKnivesOrANoticeThatStopsTheGame)
{
    constexpr int32_t kBandit = 102, kKnives = 4;
    GetEventFlagManager()->SetFlagDirect(kForestSceneFlag, 1);
    Enter(kForest);
    CCombatRole* alpha = FindAlpha();
    ASSERT_NE(alpha, nullptr);
    CCombatRole* bandit = FindFighter(kBandit);
    ASSERT_NE(bandit, nullptr);
    CMainRole* hero = GetRoleManager()->GetMainRole();
    ASSERT_NE(hero, nullptr);
    LearnTheThrust();
    hero->SetBindSkill(hero->GetLeftSkill());
    const VyLib::IntPos den = alpha->GetPosition();
    CZOLTWalkHelpMap* walk = GetMapManager()->GetCurrentWalkHelp();
    const auto place = [&](CCombatRole& role, int32_t dx, int32_t dy) {
        role.SetMapPosition(walk->FindStandPosition(role, VyLib::IntPos(den.x + dx, den.y + dy), 40, false));
    };
    place(*hero, -80, 0);
    // Every foe's own controller is held: the test bites, stuns and makes
    // the bandit throw. A wolf left to its controller wanders at random and
    // may walk out of the thrust as it falls, or stand where the hero is to
    // be put beside the alpha, and the thrust then rightly strikes nothing.
    for (const auto& entry : GetRoleManager()->GetRoles()) {
        if (entry.second->GetRoleKind() != kRoleEnemy) continue;
        auto& foe = static_cast<CCombatRole&>(*entry.second);
        foe.SetAIPaused(true);
        foe.StopIfMoving();
    }
    place(*bandit, -300, 40);
    std::vector<int32_t> thrusts;   // the thrust's hit codes on the wolf
    int knives = 0;                 // the knives that struck the hero
    CCombatRole::SetHitObserver([&](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
        if (!attack.skill) return;
        if (&target == alpha && attack.skill->code == kChargedThrust) thrusts.push_back(hit.code);
        if (&target == hero && attack.skill->code == kKnives && hit.code >= kHitCodeHit) ++knives;
    });
    bool throwing = false;
    // A frame of the fight: the hero whole again (he is not to fall in the
    // test), the bandit throwing whenever it can.
    const auto frame = [&] {
        hero->SetHP(hero->GetMaxHP());
        if (throwing && bandit->CanUseSkill(kKnives, CurrentGameTime())) {
            bandit->SetMP(bandit->GetMaxMP());
            bandit->UseSkill(kKnives, hero->GetId(), -1, -1, 1.0f, false);
        }
        Frames(1);
    };
    // The press on the wolf (through the game area, as a click holds the
    // button, or on the hero): the charge starts and the hero cuts at it;
    // held until the bar is full.
    // The hero beside the wolf, wherever the fight took them. A walk he is
    // on is ended first: a path left running would put him back on it (to a
    // spot he stood on) once the thrust ends the walk.
    const auto beside = [&] {
        const VyLib::IntPos at = alpha->GetPosition();
        hero->ClearCommand();
        hero->StopIfMoving();
        hero->SetMapPosition(walk->FindStandPosition(*hero, VyLib::IntPos(at.x - 70, at.y), 40, false));
    };
    const auto hold = [&](bool throughTheArea) {
        alpha->SetHP(alpha->GetMaxHP());
        beside();
        if (throughTheArea)
            area->SetMouseHeld(true);
        else
            hero->StoreSkillStart();
        hero->QueueCombo();
        hero->AttackRole(alpha->GetId());
        for (int i = 0; i < 60 && hero->GetChargePercent() < 100; ++i) frame();
        return hero->GetChargePercent() == 100;
    };
    const auto release = [&](int32_t target) { hero->StoreSkillRelease(target, alpha->GetPosition()); };
    // The thrust resolved on the wolf (a hit, a block or a miss) within n frames.
    const auto struckWithin = [&](int n) {
        const size_t before = thrusts.size();
        for (int i = 0; i < n && thrusts.size() == before; ++i) frame();
        return thrusts.size() > before;
    };
    const auto pause = [&](bool paused) {
        GetGameStateController()->SetClockPaused(paused);
        Frames(3);
    };
    const auto settle = [&] {
        for (int i = 0; i < 25; ++i) frame();
        area->SetMouseHeld(false);
        hero->StoreSkillCancel(true);
    };
    Frames(2);
    ASSERT_FALSE(area->IsInputBlocked());

    // Let go while a bite holds him: the thrust once the bite lets go.
    ASSERT_TRUE(hold(false));
    hero->ExtendHurtWindow(CurrentGameTime(), 300);
    release(alpha->GetId());
    EXPECT_NE(hero->GetCurrentSkill(), kChargedThrust) << "not while held";
    EXPECT_TRUE(struckWithin(50)) << "bitten at the release";
    settle();

    // Let go while stunned: the thrust once the stun is over.
    ASSERT_TRUE(hold(false));
    hero->ApplyBadBuffer(CurrentGameTime(), 400, std::make_shared<CombatModifier>(CombatModifier{12, 0, 0, 0, 0}));
    ASSERT_TRUE(hero->IsStunned());
    release(alpha->GetId());
    for (int i = 0; i < 5; ++i) {
        frame();
        EXPECT_NE(hero->GetCurrentSkill(), kChargedThrust) << "not while stunned";
    }
    EXPECT_TRUE(struckWithin(60)) << "stunned at the release";
    EXPECT_FALSE(hero->IsStunned());
    settle();

    // Knives strike him through the hold, and one as he lets go.
    throwing = true;
    const int beforeHold = knives;
    ASSERT_TRUE(hold(false));
    for (int i = 0; i < 120 && knives == beforeHold; ++i) frame();
    ASSERT_GT(knives, beforeHold) << "the bandit's knives reach the hero";
    const int beforeRelease = knives;
    for (int i = 0; i < 150 && knives == beforeRelease; ++i) frame();
    ASSERT_GT(knives, beforeRelease);
    EXPECT_EQ(hero->GetChargePercent(), 100);
    release(alpha->GetId());
    EXPECT_TRUE(struckWithin(150)) << "knives at the release";
    throwing = false;
    settle();

    // A notice stops the game during the hold: the button is let go with no
    // release, and the full charge waits whole, unfaded, for the release.
    ASSERT_TRUE(hold(true));
    pause(true);
    EXPECT_TRUE(area->IsInputBlocked());
    EXPECT_FALSE(area->IsMouseHeld()) << "the notice lets the button go";
    EXPECT_EQ(hero->GetChargePercent(), 100);
    pause(false);
    const size_t beforeNotice = thrusts.size();
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_EQ(hero->GetChargePercent(), 100) << "kept whole after the notice";
    EXPECT_EQ(thrusts.size(), beforeNotice) << "and waiting for the release";
    beside();
    release(alpha->GetId());
    EXPECT_TRUE(struckWithin(60)) << "released after the notice";
    settle();

    // A notice while the thrust waits for a bite to let go: it comes after.
    ASSERT_TRUE(hold(false));
    hero->ExtendHurtWindow(CurrentGameTime(), 300);
    release(alpha->GetId());
    pause(true);
    pause(false);
    EXPECT_TRUE(struckWithin(60)) << "a notice while the thrust waited";
    settle();

    // Part of a charge held through a notice is kept, and the next hold
    // goes on from it.
    alpha->SetHP(alpha->GetMaxHP());
    area->SetMouseHeld(true);
    for (int i = 0; i < 10; ++i) frame();
    const int32_t part = hero->GetChargePercent();
    EXPECT_GT(part, 20);
    EXPECT_LT(part, 100);
    pause(true);
    pause(false);
    EXPECT_EQ(hero->GetChargePercent(), part) << "kept through the notice";
    area->SetMouseHeld(true);
    for (int i = 0; i < 12; ++i) frame();
    EXPECT_EQ(hero->GetChargePercent(), 100) << "the next hold goes on from it";
    settle();

    // Let go with no foe named (pressed beside every foe): the thrust, which
    // needs one, cannot strike; the charge waits whole for the next release.
    ASSERT_TRUE(hold(false));
    const size_t before = thrusts.size();
    release(-1);
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(thrusts.size(), before);
    EXPECT_EQ(hero->GetChargePercent(), 100) << "no foe named: kept";
    release(alpha->GetId());
    EXPECT_TRUE(struckWithin(60)) << "the next release";
    settle();

    // Let go at the wolf beyond the hero's reach: it waits until he is
    // within it.
    ASSERT_TRUE(hold(false));
    for (int i = 0; i < 25; ++i) frame();
    const VyLib::IntPos wolfAt = alpha->GetPosition();
    hero->SetMapPosition(walk->FindStandPosition(*hero, VyLib::IntPos(wolfAt.x - 320, wolfAt.y), 40, false));
    hero->ClearCommand();
    hero->StopIfMoving();
    release(alpha->GetId());
    for (int i = 0; i < 30; ++i) frame();
    EXPECT_EQ(hero->GetCurrentSkill() == kChargedThrust, false) << "not at a foe beyond reach";
    EXPECT_EQ(hero->GetChargePercent(), 100);
    beside();
    EXPECT_TRUE(struckWithin(60)) << "the foe within reach again";
    settle();

    CCombatRole::SetHitObserver(nullptr);
    EXPECT_EQ(thrusts.size(), 7u);
    EXPECT_TRUE(boxes.Boxes().empty());
}

namespace {

// The elder's tasks in a new game: the missions' host of a running program
// without its window (the tables through the registry, the hero's bag and
// purse), the hero east of the elder's yard (whose region pays as well:
// here only a click pays), and what the elder says when clicked.
class ElderTasks : public SampleAdventure {
protected:
    static constexpr int32_t kElder = 301, kRanger = 6000, kPelt = 4002;
    static constexpr int32_t kWolvesPay = 100, kPeltsPay = 60;
    // Reminders: both tasks, the way on, the pelts, the wolves.
    static constexpr int32_t kBothTasks = 1042, kWayOn = 1043, kPeltsLeft = 1044, kWolvesLeft = 1045;

    struct HeroMissionHost : RegistryMissionHost {
        static CMainRole* Hero() { return GetRoleManager()->GetMainRole(); }
        int32_t GetHeroItemCount(int32_t itemCode) const override { return Hero()->GetRoleHasItemCount(itemCode); }
        void ChangeHeroMoney(int32_t amount) override { Hero()->ChangeMoney(amount); }
        void AddHeroExp(int32_t exp) override { Hero()->AddExp(exp); }
        std::string GetRoleName(int32_t roleCode) const override
        {
            const RoleParam* param = GetGameConfig()->GetRoleParam(roleCode);
            return param ? param->name : std::string();
        }
    };

    void SetUp() override
    {
        SampleAdventure::SetUp();
        SetMissionHost(&missionHost);
        ASSERT_TRUE(GetMissionManager()->LoadMissionData());
        hero = StartInTheVillage();
        ASSERT_NE(hero, nullptr);
        GetRoleManager()->SetDialogSink([this](int32_t dialog) { said.push_back(dialog); });
        elder = GetRoleManager()->FindRoleByCode(kElder);
        ASSERT_NE(elder, nullptr);
        const VyLib::IntPos at = elder->GetPosition();
        hero->SetMapPosition(VyLib::IntPos(at.x + 100, at.y));
    }
    void TearDown() override
    {
        GetRoleManager()->SetDialogSink(nullptr);
        SetMissionHost(nullptr);
        EXPECT_TRUE(boxes.Boxes().empty());
        SampleAdventure::TearDown();
    }

    // A click on the elder: what he says from his talks' table, and the
    // money he pays (through the village's script).
    int32_t Talk()
    {
        said.clear();
        const int32_t money = hero->GetMoney();
        hero->AttackRole(elder->GetId());
        Frames(40);
        return hero->GetMoney() - money;
    }
    // "No thanks" to his question: his tasks begin.
    void Answer()
    {
        GetEventFlagManager()->SetEventFlagValue(12, 1);
        Frames(2);
    }
    // The village's two wolves fall to the hero.
    void KillTheWolves()
    {
        for (int i = 0; i < 2; ++i) {
            CCombatRole* wolf = FindFighter(kGreyWolf);
            ASSERT_NE(wolf, nullptr);
            wolf->Die(static_cast<int32_t>(CurrentGameTime()), hero->GetId());
            Frames(2);
        }
    }
    void GainPelts(int n)
    {
        const std::string gain = "for i = 1, " + std::to_string(n) + " do MyMainRole:AddItem(4002) end";
        ASSERT_EQ(luaL_dostring(scripts.GetState(1), gain.c_str()), 0);
        Frames(3);
    }
    // The trader's sale takes pelts out of the bag one by one.
    void SellPelts(int n)
    {
        for (int i = 0; i < n; ++i) {
            int32_t slot = 0;
            while (slot < hero->GetBagSize() && hero->GetBagItemCode(slot) != kPelt) ++slot;
            ASSERT_LT(slot, hero->GetBagSize()) << "a pelt to sell";
            const int32_t id = hero->RemoveBagItem(slot);
            ASSERT_NE(id, -1);
            CGameDataManager::GetSingletonPtr()->RemoveItem(id);
        }
        Frames(3);
    }
    int32_t PeltsHeld() const { return hero->GetRoleHasItemCount(kPelt); }
    int32_t MissionState(int32_t code) const
    {
        const CMission* mission = GetMissionManager()->GetMissionPtr(code);
        return mission ? mission->GetState() : -1;
    }

    HeroMissionHost missionHost;
    CMainRole* hero = nullptr;
    CActionRole* elder = nullptr;
    std::vector<int32_t> said;
};

} // namespace

// The README's step 2: clicked once the wolves are dead, the elder pays for
// them and for the pelts, takes three pelts and sends the Ranger (as when
// the hero walks into his yard), and does not start his first talk again.
// What he says follows his tasks: his first talk, a reminder of the tasks
// once his question is answered, the way on once he has paid.
TEST_F(ElderTasks, ClickedWithTheWolvesDeadTheElderPaysForHisTasksAndSendsTheRanger)
{
    EXPECT_EQ(Talk(), 0);
    EXPECT_EQ(said, (std::vector<int32_t>{100001})) << "his first talk: his pages and his question";
    Answer();
    ASSERT_EQ(hero->GetSkillLevel(kChargedThrust), 1);
    Talk();
    EXPECT_EQ(said, (std::vector<int32_t>{kBothTasks})) << "a reminder of his tasks";

    // The village's two wolves fall to the hero, who gathers their four pelts.
    KillTheWolves();
    GainPelts(4);
    ASSERT_EQ(Flag(13), 1) << "the wolves' task done";
    ASSERT_EQ(Flag(15), 1) << "the pelts' task done";
    EXPECT_LT(hero->GetPartnerState(kRanger), 0);
    EXPECT_EQ(Talk(), kWolvesPay + kPeltsPay) << "the pay for both tasks";
    EXPECT_TRUE(said.empty()) << "no first talk again: he pays";
    EXPECT_EQ(Flag(13), 2);
    EXPECT_EQ(Flag(15), 2);
    EXPECT_EQ(PeltsHeld(), 1) << "he takes three pelts";
    EXPECT_GE(hero->GetPartnerState(kRanger), 1) << "and sends the Ranger";
    const CGameConfig* game = GetGameConfig();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(game->GetRoleParam(kRanger), nullptr);
    EXPECT_EQ(game->GetRoleParam(kRanger)->model, "ranger") << "the Ranger loads as himself";

    EXPECT_EQ(Talk(), 0) << "paid once";
    EXPECT_EQ(said, (std::vector<int32_t>{kWayOn})) << "then the way on";
    SellPelts(1);
    EXPECT_EQ(Talk(), 0);
    EXPECT_EQ(said, (std::vector<int32_t>{kWayOn})) << "the pelt left over is the hero's to sell";
}

// Pelts sold at the trader until fewer than three are left take the pelts'
// task back to open: the elder, who paid for the wolves, asks for the
// pelts instead of falling silent, and pays for them once three are held
// again, the task counted done once.
TEST_F(ElderTasks, PeltsSoldBelowThreeAreAskedForAgainAndPaidOnceThreeAreBack)
{
    Answer();
    KillTheWolves();
    GainPelts(4);
    ASSERT_EQ(Flag(15), 1);
    ASSERT_EQ(Flag(126), 2) << "both tasks done";
    SellPelts(2);
    EXPECT_EQ(PeltsHeld(), 2);
    EXPECT_EQ(MissionState(2), 2) << "the pelts' task is open again";
    EXPECT_EQ(Flag(15), 3) << "once gathered, now missing";

    EXPECT_EQ(Talk(), kWolvesPay) << "he pays for the wolves, not for the pelts";
    EXPECT_TRUE(said.empty()) << "the village's script thanks";
    EXPECT_GE(hero->GetPartnerState(kRanger), 1);
    EXPECT_EQ(PeltsHeld(), 2) << "he takes no pelt";
    EXPECT_EQ(Talk(), 0);
    EXPECT_EQ(said, (std::vector<int32_t>{kPeltsLeft})) << "he asks for the pelts";

    GainPelts(1);
    EXPECT_EQ(MissionState(2), 3);
    EXPECT_EQ(Flag(15), 1);
    EXPECT_EQ(Flag(126), 2) << "the pelts' task counted done once";
    EXPECT_EQ(Talk(), kPeltsPay) << "three held again: he pays";
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(PeltsHeld(), 0);
    EXPECT_EQ(Talk(), 0);
    EXPECT_EQ(said, (std::vector<int32_t>{kWayOn}));
}

// Each state of the two tasks has the elder talk or pay: pelts paid for
// before the wolves are gone (pelts from the trader or the forest), pelts
// sold below three with the wolves still about.
TEST_F(ElderTasks, TheElderTalksOrPaysInEveryStateOfHisTasks)
{
    Answer();
    GainPelts(3);
    SellPelts(1);
    ASSERT_EQ(MissionState(2), 2);
    EXPECT_EQ(Talk(), 0);
    EXPECT_EQ(said, (std::vector<int32_t>{kBothTasks})) << "both open again";
    GainPelts(1);
    EXPECT_EQ(Talk(), kPeltsPay);
    EXPECT_TRUE(said.empty());
    EXPECT_EQ(Talk(), 0);
    EXPECT_EQ(said, (std::vector<int32_t>{kWolvesLeft})) << "the wolves are left";
    KillTheWolves();
    EXPECT_EQ(Talk(), kWolvesPay);
    EXPECT_TRUE(said.empty());
    EXPECT_GE(hero->GetPartnerState(kRanger), 1);
    EXPECT_EQ(Talk(), 0);
    EXPECT_EQ(said, (std::vector<int32_t>{kWayOn}));
    EXPECT_EQ(Flag(126), 2);
}

// A game saved by an earlier build while pelts once gathered were fewer
// than three again kept flag 15 at 1, where the elder only waits to pay:
// back in the village, the flag reads "missing again" and he asks for them.
TEST_F(ElderTasks, AnEarlierGameSavedWithPeltsMissingAgainHasTheElderAskForThem)
{
    Answer();
    GainPelts(2);
    ASSERT_EQ(MissionState(2), 2);
    GetEventFlagManager()->SetFlagDirect(15, 1);
    GetEventFlagManager()->SetFlagDirect(kForestSceneFlag, 1);
    Enter(kForest);
    Enter(kVillage);
    Frames(2);
    EXPECT_EQ(Flag(15), 3);
    hero = GetRoleManager()->GetMainRole();
    elder = GetRoleManager()->FindRoleByCode(kElder);
    ASSERT_NE(elder, nullptr);
    hero->SetMapPosition(VyLib::IntPos(elder->GetPosition().x + 100, elder->GetPosition().y));
    EXPECT_EQ(Talk(), 0);
    EXPECT_EQ(said, (std::vector<int32_t>{kBothTasks}));
}

namespace {

// What the hero may do in the village, before or after the elder's talk.
enum class Deed { Answer, SlayOneWolf, SlayTheWolves, GatherPelts, SaveAndLoad };

struct PlayOrder {
    const char* name;
    std::vector<Deed> deeds;
    // The wolves' objective line in the mission window right after the
    // elder's answer.
    const char* wolvesAtTheAnswer;
};

void PrintTo(const PlayOrder& order, std::ostream* out)
{
    *out << order.name;
}

// The village's tasks in the order a player takes them; the game is saved
// and loaded where the order says.
class ElderTaskOrders : public ElderTasks, public testing::WithParamInterface<PlayOrder> {
protected:
    static constexpr int32_t kSlot = 7;
    // The wolves' experience and both tasks' pay: where the README's order
    // leaves the hero.
    static constexpr int32_t kLevelAtTheEnd = 2, kExpAtTheEnd = 0;

    void Do(Deed deed)
    {
        switch (deed) {
        case Deed::Answer:
            Answer();
            wolvesAtTheAnswer = WolvesObjective();
            break;
        case Deed::SlayOneWolf: SlayOneWolf(); break;
        case Deed::SlayTheWolves: KillTheWolves(); break;
        case Deed::GatherPelts: GainPelts(4); break;
        case Deed::SaveAndLoad: SaveAndLoad(); break;
        }
    }
    void SlayOneWolf()
    {
        CCombatRole* wolf = FindFighter(kGreyWolf);
        ASSERT_NE(wolf, nullptr);
        wolf->Die(static_cast<int32_t>(CurrentGameTime()), hero->GetId());
        Frames(2);
    }
    // Saved on the way to the save statue, once the fallen have left the
    // map (two seconds after their death).
    void SaveAndLoad()
    {
        Frames(60);
        ASSERT_TRUE(saves.SaveGame(kSlot));
        // Loaded as the save/load page loads: through the map change.
        const std::string load = "MyEventExecutor:LoadGame(" + std::to_string(kSlot) + ")";
        ASSERT_EQ(luaL_dostring(scripts.GetState(0), load.c_str()), 0);
        ASSERT_EQ(area->GetPendingMap(), kVillage);
        area->SetMapReady();
        Frames(2);
        ASSERT_EQ(saves.GetLoadSlot(), -1) << "loaded";
        hero = GetRoleManager()->GetMainRole();
        elder = GetRoleManager()->FindRoleByCode(kElder);
        ASSERT_NE(hero, nullptr);
        ASSERT_NE(elder, nullptr);
    }
    std::string WolvesObjective() const
    {
        const CMission* wolves = GetMissionManager()->GetMissionPtr(1);
        return wolves ? wolves->GetObjectiveText() : "(not taken)";
    }

    CSaveManager saves;
    std::string wolvesAtTheAnswer;
};

} // namespace

// Wolves slain before the elder gives his task count for it (all of them:
// the task is done at once), pelts gathered before it count for the pelts,
// a game saved between the kills and the talk keeps them counted: whatever
// the order, he pays for both tasks on the next click, sends the Ranger, and
// the hero ends with the gold and the level of the README's order.
TEST_P(ElderTaskOrders, TheVillagesTasksEndAsInTheReadmesOrder)
{
    for (const Deed deed : GetParam().deeds) {
        Do(deed);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(wolvesAtTheAnswer, GetParam().wolvesAtTheAnswer);
    EXPECT_EQ(MissionState(1), 3) << "the wolves' task done";
    EXPECT_EQ(MissionState(2), 3) << "the pelts' task done";
    EXPECT_EQ(Flag(13), 1);
    EXPECT_EQ(Flag(15), 1);
    EXPECT_LT(hero->GetPartnerState(kRanger), 0);

    EXPECT_EQ(Talk(), kWolvesPay + kPeltsPay) << "the pay for both tasks";
    EXPECT_TRUE(said.empty()) << "the village's script thanks";
    EXPECT_GE(hero->GetPartnerState(kRanger), 1) << "the Ranger joins";
    EXPECT_EQ(MissionState(1), 4);
    EXPECT_EQ(MissionState(2), 4);
    EXPECT_EQ(Flag(126), 2) << "each task counted done once";
    EXPECT_EQ(PeltsHeld(), 1) << "he takes three pelts";
    EXPECT_EQ(hero->GetLevel(), kLevelAtTheEnd);
    EXPECT_EQ(hero->GetEXP(), kExpAtTheEnd);
    EXPECT_EQ(Talk(), 0) << "paid once";
    EXPECT_EQ(said, (std::vector<int32_t>{kWayOn})) << "then the way on";
}

INSTANTIATE_TEST_SUITE_P(
    Orders, ElderTaskOrders,
    testing::Values(
        PlayOrder{"TheElderFirst", {Deed::Answer, Deed::SlayTheWolves, Deed::GatherPelts}, "Wolf (0/2)"},
        PlayOrder{"TheWolvesFirst", {Deed::SlayTheWolves, Deed::GatherPelts, Deed::Answer}, " (complete!)"},
        PlayOrder{"AWolfBeforeAndAWolfAfter",
                  {Deed::SlayOneWolf, Deed::Answer, Deed::SlayOneWolf, Deed::GatherPelts},
                  "Wolf (1/2)"},
        PlayOrder{"TheWolvesFirstSavedAndLoadedBeforeTheTalk",
                  {Deed::SlayTheWolves, Deed::GatherPelts, Deed::SaveAndLoad, Deed::Answer},
                  " (complete!)"},
        PlayOrder{"ThePeltsFirst", {Deed::GatherPelts, Deed::Answer, Deed::SlayTheWolves}, "Wolf (0/2)"}),
    [](const testing::TestParamInfo<PlayOrder>& order) { return std::string(order.param.name); });

// A game saved by an earlier build after the wolves were slain before the
// elder's talk holds his wolves' task open at none of two with no wolf left
// in the village: clicked, he counts them and pays.
TEST_F(ElderTasks, AnEarlierGameSavedWithTheWolvesSlainBeforeTheTaskHasTheElderPayForThem)
{
    KillTheWolves();
    MissionRecord open;
    open.code = 1;
    open.state = 2;
    open.progress = 0;
    open.total = 2;
    ASSERT_TRUE(GetMissionManager()->RestoreMission(open));
    GetEventFlagManager()->SetFlagDirect(12, 1);
    EXPECT_EQ(Talk(), kWolvesPay);
    EXPECT_EQ(MissionState(1), 4);
    EXPECT_GE(hero->GetPartnerState(kRanger), 1);
    EXPECT_EQ(Flag(13), 2);
    EXPECT_EQ(Flag(126), 1) << "the task counted done once";
}

namespace {

// The program's services with a screen that notes the notices queued for
// the game window's icon message box: text, icon, sound.
class NoticeScreen : public CScreenServices {
public:
    struct Notice {
        std::string text;
        int32_t icon;
        int32_t sound;
        bool operator==(const Notice& o) const { return text == o.text && icon == o.icon && sound == o.sound; }
    };
    void QueueIconMessage(const std::string& text, int32_t icon, const std::string&, int32_t sound) override
    {
        notices.push_back(Notice{text, icon, sound});
    }
    std::vector<Notice> notices;
};

void PrintTo(const NoticeScreen::Notice& n, std::ostream* out)
{
    *out << "{" << n.text << ", icon " << n.icon << ", sound " << n.sound << "}";
}

class HeroSouls : public SampleAdventure {
protected:
    void SetUp() override
    {
        services.screen = &screen;
        SetGameServices(&services);
        SampleAdventure::SetUp();
    }
    void TearDown() override
    {
        SampleAdventure::TearDown();
        SetGameServices(nullptr);
    }

    NoticeScreen screen;
    CGameServices services = ProgramGameServices();
};

} // namespace

// Each of the village's wolves leaves the hero its spirit. The first is a
// new soul, told in a notice that holds the game until it is closed; the
// second only adds to his count. A soul of another kind is told in its turn,
// once.
TEST_F(HeroSouls, ANewSoulIsToldOnceAndNotAtEveryKillOfItsKind)
{
    constexpr int32_t kWolfSpirit = 1, kBanditShade = 2, kSoulSound = 3094;
    CMainRole* hero = StartInTheVillage();
    ASSERT_NE(hero, nullptr);
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const auto told = [data](int32_t soul) {
        const SoulData* record = data->FindSoulData(soul);
        return NoticeScreen::Notice{record ? record->name : "?", record ? record->soulCol3 : -1, kSoulSound};
    };
    const auto slayAWolf = [&] {
        CCombatRole* wolf = FindFighter(kGreyWolf);
        ASSERT_NE(wolf, nullptr);
        wolf->Die(static_cast<int32_t>(CurrentGameTime()), hero->GetId());
        Frames(2);
    };
    const auto gainABanditShade = [&] {
        ASSERT_EQ(luaL_dostring(scripts.GetState(1), "MyMainRole:AddSoul(2, 1)"), 0);
        Frames(2);
    };
    const struct {
        const char* what;
        std::function<void()> deed;
        int32_t soul, held;
        std::vector<NoticeScreen::Notice> notices;
    } steps[] = {
        {"the first wolf", slayAWolf, kWolfSpirit, 1, {told(kWolfSpirit)}},
        {"the second wolf", slayAWolf, kWolfSpirit, 2, {}},
        {"a soul of another kind", gainABanditShade, kBanditShade, 1, {told(kBanditShade)}},
        {"that kind again", gainABanditShade, kBanditShade, 2, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        screen.notices.clear();
        step.deed();
        if (HasFatalFailure()) return;
        const auto held = hero->GetOwnedRecordSet().find(step.soul);
        ASSERT_NE(held, hero->GetOwnedRecordSet().end());
        EXPECT_EQ(held->second, step.held);
        EXPECT_EQ(screen.notices, step.notices);
    }
    EXPECT_EQ(Flag(210), 4) << "every soul gained counts for the score";
}

namespace {

// The forest's alpha wolf in its den, the hero beside it with the Ranger
// called into the field, every blow on the wolf noted.
class AlphaDen : public SampleAdventure {
protected:
    static constexpr int32_t kRanger = 6000, kHeedFlag = 850, kCut = 11, kSlash = 1;
    static constexpr uint32_t kHeed = 3000;   // the wolf's heed of others after the hero's blow

    // One blow on the wolf: who struck, when, how it went.
    struct Blow {
        int32_t attacker;
        uint32_t time;
        HitRecord hit;
    };

    void SetUp() override
    {
        SampleAdventure::SetUp();
        GetEventFlagManager()->SetFlagDirect(kForestSceneFlag, 1);
        Enter(kForest);
        alpha = FindAlpha();
        ASSERT_NE(alpha, nullptr);
        hero = GetRoleManager()->GetMainRole();
        ASSERT_NE(hero, nullptr);
        LearnTheThrust();
        hero->AddPartner(kRanger, 1);
        ASSERT_TRUE(hero->CallPartner(kRanger));
        ranger = hero->GetCurrentPartner();
        ASSERT_NE(ranger, nullptr);
        den = alpha->GetPosition();
        CZOLTWalkHelpMap* walk = GetMapManager()->GetCurrentWalkHelp();
        hero->SetMapPosition(walk->FindStandPosition(*hero, VyLib::IntPos(den.x - 80, den.y), 40, false));
        hero->CatchPartner(80);
        CCombatRole::SetHitObserver([this](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
            if (&target == alpha) blows.push_back({attack.attackerId, CurrentGameTime(), hit});
        });
    }
    void TearDown() override
    {
        CCombatRole::SetHitObserver(nullptr);
        EXPECT_TRUE(boxes.Boxes().empty());
        SampleAdventure::TearDown();
    }

    // The hero stands in the den (whole again each frame: he is not to
    // fall), the wolf the only foe left (the caster, the bandits and the
    // wolves of the lairs fall as they come, or the Ranger fights them);
    // `each` runs every frame.
    void StandFor(uint32_t ms, const std::function<void()>& each = [] {})
    {
        const uint32_t end = CurrentGameTime() + ms;
        while (CurrentGameTime() < end && !alpha->IsDead()) {
            hero->SetHP(hero->GetMaxHP());
            std::vector<CCombatRole*> others;
            for (const auto& role : GetRoleManager()->GetRoles()) {
                auto* foe = dynamic_cast<CCombatRole*>(&*role.second);
                if (foe && foe != alpha && foe->GetRoleKind() == kRoleEnemy && !foe->IsDead()) others.push_back(foe);
            }
            for (CCombatRole* foe : others) foe->Die(static_cast<int32_t>(CurrentGameTime()), -1);
            each();
            Frames(1);
        }
    }
    // The hero cuts at the wolf whenever his last cut is over.
    void Cut()
    {
        if (!hero->IsAttacking(CurrentGameTime())) hero->UseSkill(kCut, alpha->GetId(), den.x, den.y, 1.0f, false);
    }
    // The blows of a role that took HP, from the time on.
    size_t Damaging(int32_t attacker, uint32_t from = 0) const
    {
        return static_cast<size_t>(std::count_if(blows.begin(), blows.end(), [&](const Blow& b) {
            return b.attacker == attacker && b.time >= from && b.hit.delta < 0;
        }));
    }
    // When the hero's last blow reached the wolf (one it blocked or that
    // missed too: the wolf heeds it all the same).
    uint32_t HerosLastBlow() const
    {
        uint32_t last = 0;
        for (const Blow& b : blows)
            if (b.attacker == hero->GetId() && b.hit.code >= kHitCodeBlocked) last = b.time;
        return last;
    }

    CCombatRole* alpha = nullptr;
    CMainRole* hero = nullptr;
    CPartnerRole* ranger = nullptr;
    VyLib::IntPos den;
    std::vector<Blow> blows;
};

} // namespace

// The README's forest: the alpha wolf heeds only the hero, and the Ranger
// joins in only while the hero keeps striking it. Before the hero strikes
// it the Ranger leaves it to him; while the hero cuts (the first blow takes
// it into its second phase, whose howl starts its timer again) the Ranger's
// blows land too; three seconds after the hero's last blow it takes no one
// else's, and while the hero stands still after that it keeps its HP.
TEST_F(AlphaDen, TheRangerJoinsInOnlyWhileTheHeroKeepsStriking)
{
    StandFor(15000);
    EXPECT_EQ(Damaging(ranger->GetId()), 0u) << "the Ranger leaves the wolf to the hero";
    EXPECT_EQ(alpha->GetHP(), alpha->GetMaxHP());
    EXPECT_EQ(Flag(kHeedFlag), 0);

    // The hero cuts for eight seconds; the wolf is kept below half its HP
    // (it howls) and above its last third.
    const int32_t wounded = alpha->GetMaxHP() * 2 / 5;
    bool heeded = false;
    StandFor(8000, [&] {
        Cut();
        if (Damaging(hero->GetId()) > 0) alpha->SetHP(wounded);
        heeded = heeded || Flag(kHeedFlag) == 1;
    });
    ASSERT_GT(Damaging(hero->GetId()), 0u) << "the hero's cuts struck the wolf";
    EXPECT_TRUE(heeded) << "it heeds others' blows while the hero strikes";
    EXPECT_GT(Damaging(ranger->GetId()), 0u) << "the Ranger joins in";
    const auto* bossScript = dynamic_cast<const CLuaAI*>(alpha->GetAI());
    ASSERT_NE(bossScript, nullptr);
    EXPECT_EQ(scripts.GetIntVariable(bossScript->GetScriptSlot(), "g_phase"), 2) << "its howl";

    // The hero stands still (his last cut lands first): a blow of the
    // Ranger's already under way may land, then none.
    StandFor(1000);
    const uint32_t struck = HerosLastBlow();
    StandFor(struck + kHeed + 1500 - CurrentGameTime());
    EXPECT_EQ(Flag(kHeedFlag), 0) << "only the hero's, though its howl started its timer again";
    const int32_t hp = alpha->GetHP();
    const uint32_t quiet = CurrentGameTime();
    StandFor(20000);
    ASSERT_FALSE(alpha->IsDead()) << "the Ranger did not bring it down";
    EXPECT_GE(alpha->GetHP(), hp) << "nor took its HP";
    EXPECT_EQ(Damaging(ranger->GetId(), quiet), 0u) << "the Ranger left it to the hero";
}

// The last third of the wolf's HP is the hero's: down to it, the wolf heeds
// no one else even while the hero strikes, the Ranger leaves it, a blow of
// his already under way misses, and the blow that fells it is the hero's.
TEST_F(AlphaDen, TheLastBlowOnTheAlphaWolfIsTheHeros)
{
    // The hero strikes on and on while the wolf is held at its last HP
    // (more than one of his cuts takes).
    constexpr int32_t kLast = 40;
    uint32_t down = 0;
    StandFor(8000, [&] {
        Cut();
        if (Damaging(hero->GetId()) == 0) return;
        alpha->SetHP(kLast);
        if (down == 0) down = CurrentGameTime();
    });
    ASSERT_NE(down, 0u) << "the hero's cuts struck the wolf";
    EXPECT_EQ(Flag(kHeedFlag), 0) << "at its last third it heeds no one but the hero";
    EXPECT_EQ(Damaging(ranger->GetId(), down), 0u) << "the Ranger leaves it to the hero";

    // A blow of the Ranger's that was under way as the wolf came down to
    // its last third.
    ranger->SetAIPaused(true);
    CZOLTWalkHelpMap* walk = GetMapManager()->GetCurrentWalkHelp();
    const size_t before = blows.size();
    const auto rangersBlows = [&] {
        std::vector<int32_t> codes;
        for (size_t i = before; i < blows.size(); ++i)
            if (blows[i].attacker == ranger->GetId()) codes.push_back(blows[i].hit.code);
        return codes;
    };
    StandFor(5000, [&] {
        if (!rangersBlows().empty() || ranger->IsAttacking(CurrentGameTime())) return;
        const VyLib::IntPos at = alpha->GetPosition();
        ranger->SetMapPosition(walk->FindStandPosition(*ranger, VyLib::IntPos(at.x + 40, at.y), 40, false));
        ranger->UseSkill(kSlash, alpha->GetId(), at.x, at.y, 1.0f, false);
    });
    const std::vector<int32_t> codes = rangersBlows();
    ASSERT_FALSE(codes.empty()) << "the Ranger's slash reached the wolf";
    for (const int32_t code : codes)
        EXPECT_TRUE(code == kHitCodeMissed || code == kHitCodeBlocked) << "a miss (or the wolf's block): " << code;
    EXPECT_GE(alpha->GetHP(), kLast) << "no blow of his took HP";
    ASSERT_FALSE(alpha->IsDead());

    // The hero's cuts fell it.
    StandFor(30000, [&] { Cut(); });
    ASSERT_TRUE(alpha->IsDead());
    Frames(2);
    const auto last = std::find_if(blows.rbegin(), blows.rend(), [](const Blow& b) { return b.hit.delta < 0; });
    ASSERT_NE(last, blows.rend());
    EXPECT_EQ(last->attacker, hero->GetId()) << "the last blow is the hero's";
    EXPECT_EQ(Flag(kAlphaDownFlag), 1) << "the game is won";
}

// The score's hit rate: the hero's swings that did damage of all his
// swings, a swing that missed counted too; the whirlwind's blows (a sweep
// the score does not count as a swing) are no hits of a swing.
TEST_F(SampleAdventure, TheScoresHitRateCountsTheHerosSwingsThatMissed)
{
    constexpr int32_t kCut = 11;
    CMainRole* hero = StartInTheVillage();
    ASSERT_NE(hero, nullptr);
    // Whether a blow lands is the test's to say.
    ASSERT_EQ(luaL_dostring(scripts.GetState(ScriptSlot::kCombatFormula),
                            "g_landed = false "
                            "function HitOrMiss(a, t, s) return g_landed end "
                            "function BlockOrNot(a, t, s) return false end "
                            "function IsCritical(a, t, s) return false end"),
              0);
    std::vector<CCombatRole*> wolves;
    for (const auto& role : GetRoleManager()->GetRoles()) {
        auto* fighter = dynamic_cast<CCombatRole*>(&*role.second);
        if (fighter && fighter->GetCode() == kGreyWolf) wolves.push_back(fighter);
    }
    ASSERT_EQ(wolves.size(), 2u);
    const VyLib::IntPos at = hero->GetPosition();
    for (size_t i = 0; i < wolves.size(); ++i) {
        wolves[i]->SetAIPaused(true);
        wolves[i]->StopIfMoving();
        wolves[i]->SetMapPosition(VyLib::IntPos(at.x + 50, at.y - 20 + 40 * static_cast<int32_t>(i)));
    }
    std::vector<int32_t> codes;
    CCombatRole::SetHitObserver([&](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
        if (attack.attackerId == hero->GetId() && target.GetRoleKind() == kRoleEnemy) codes.push_back(hit.code);
    });
    const auto strike = [&](int32_t skill, bool lands) {
        for (CCombatRole* wolf : wolves) wolf->SetHP(wolf->GetMaxHP());
        ASSERT_EQ(luaL_dostring(scripts.GetState(ScriptSlot::kCombatFormula), lands ? "g_landed = true" : "g_landed = false"),
                  0);
        for (int i = 0; i < 50 && hero->IsAttacking(CurrentGameTime()); ++i) Frames(1);
        const size_t before = codes.size();
        ASSERT_TRUE(hero->UseSkill(skill, wolves[0]->GetId(), wolves[0]->GetPosition().x, wolves[0]->GetPosition().y,
                                   1.0f, false));
        for (int i = 0; i < 50 && (codes.size() == before || hero->IsAttacking(CurrentGameTime())); ++i) Frames(1);
        ASSERT_GT(codes.size(), before);
    };
    strike(kCut, false);
    strike(kCut, false);
    strike(kCut, true);
    strike(kWhirlwind, true);
    CCombatRole::SetHitObserver(nullptr);
    std::string seen;
    for (const int32_t c : codes) seen += std::to_string(c) + " ";
    Frames(2);
    scripts.CallFunction(ScriptSlot::kNameTitle, "EndGame");
    Frames(2);
    EXPECT_EQ(Flag(220), 3) << "three cuts swung: " << seen;
    EXPECT_EQ(Flag(219), 1) << "one of them did damage: " << seen;
    EXPECT_GT(Flag(218), Flag(219)) << "the whirlwind's blows did damage too (the kill rate's hits): " << seen;
    EXPECT_TRUE(boxes.Boxes().empty());
}
