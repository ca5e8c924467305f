// Saving a running game and loading it again, over the sample game's village
// with the program's own managers; the game clock is the test's.
#include <gtest/gtest.h>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <map>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/app/EngineAdapter.h"
#include "engine/files/ConfigFile.h"
#include "engine/files/LogSystem.h"
#include "engine/files/PackFileSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "effects/screen/RageDisplay.h"
#include "game/data/RageController.h"
#include "game/data/director/CombatDirector.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/config/GameConfig.h"
#include "game/flow/records/SaveManager.h"
#include "game/flow/records/SaveSlotFile.h"
#include "game/flow/records/SaveTimeShift.h"
#include "game/flow/session/GameArea.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/MapHost.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/windows/trade/GameCompoundWindow.h"
#include "game/windows/trade/GameShopWindow.h"
#include "game/windows/trade/QuantityConfirmSubWindow.h"
#include "script/EventFlagManager.h"
#include "script/LuaScriptManager.h"
#include "script/MissionManager.h"
#include "tests/game/flow/RegistryMissionHost.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "platform/Path.h"
#include "tests/support/FileReads.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(SaveTimeShift, SavedTimesMoveOntoTheNewClockAndTimesTheClockLostBecomeZero)
{
    struct Case {
        uint32_t saved, now, t, expected;
    };
    const Case cases[] = {
        {600000, 2000, 597999, 0},          // lost with the clock
        {600000, 2000, 598000, 0},          // the first kept time lands on 0
        {600000, 2000, 605000, 7000},
        {600000, 2000, 0, 0},
        {1000, 51000, 0, 50000},            // a later clock moves every time on
        {1000, 51000, 6000, 56000},
        {5000, 5000, 1234, 1234},
        {600000, 2000, 0xFFFFFFFFu, 0xFFFFFFFFu - 598000},
    };
    for (const Case& c : cases) {
        const SaveTimeShift shift = SaveTimeShift::Between(c.saved, c.now);
        EXPECT_EQ(shift.Apply(c.t), c.expected) << c.saved << " " << c.now << " " << c.t;
    }
    const SaveTimeShift back = SaveTimeShift::Between(600000, 2000);
    EXPECT_EQ(back.ApplyToEnd(SaveTimeShift::kNoEnd), SaveTimeShift::kNoEnd) << "a buff without end keeps none";
    EXPECT_EQ(back.ApplyToEnd(603000), 5000u);
}

uint32_t g_tick = 0;
uint32_t Tick() { return g_tick; }

constexpr int32_t kSword = 1001;
constexpr int32_t kHealer = 201;
constexpr int32_t kPotion = 2001;
constexpr int32_t kKnife = 1006;

template <class T> bool SameBytes(const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

// The sample game entered at the village through a new game.
class SaveGameTest : public testing::Test {
protected:
    void SetUp() override
    {
        g_tick = 0;
        CSaveManager::SetRebuildCheck(&CSaveManager::CheckRebuild);
        std::string mapList;
        ASSERT_TRUE(m_config.GetResourceFile().GetStringTo("MapListFile", mapList));
        m_config.LoadMapList(mapList);
        m_scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        SetRoleModelLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
        m_area = std::make_unique<CGameArea>();
        ASSERT_EQ(m_area->LoadData(), 100);
        // The game window answers the missions' keys; there is none here.
        SetMissionHost(&m_missionHost);
        ASSERT_TRUE(GetMissionManager()->LoadMissionData());
        m_area->GameStart();
        EnterPendingMap();
        ASSERT_EQ(GetMapManager()->GetCurrentMapId(), 1);
        Advance(1000);
    }
    void TearDown() override
    {
        m_area.reset();
        SetMissionHost(nullptr);
        SetRoleModelLoader(nullptr);
        CSaveManager::SetRebuildCheck(nullptr);
    }

    void EnterPendingMap()
    {
        m_area->UpdateSession();
        m_area->SetMapReady();
        m_area->UpdateSession();
    }
    // The game clock runs on by about ms at normal speed.
    void Advance(uint32_t ms)
    {
        for (uint32_t done = 0; done < ms; done += 100) {
            g_tick += 100;
            m_graphics.UpdateFrameTime(60, 10);
        }
    }
    bool Save(int32_t slot) { return m_saves.SaveGame(slot); }
    // What a slot holds on disk.
    struct SlotContent {
        SaveGameBlock block;
        SaveArrays arrays;
    };
    std::unique_ptr<SlotContent> ReadBack(int32_t slot)
    {
        const SaveGameBlock* block = m_saves.ReadSlot(slot);
        if (!block) return nullptr;
        auto content = std::make_unique<SlotContent>();
        content->block = *block;
        content->arrays = m_saves.GetArrays();
        return content;
    }
    CMainRole* Hero() const { return GetRoleManager()->GetMainRole(); }
    VyLib::IntPos HeroAt() const { return VyLib::IntPos(Hero()->x, Hero()->y); }
    // Every role but the hero: kind, code and place, in order.
    using PlacedRole = std::tuple<int32_t, int32_t, int32_t, int32_t>;
    static std::vector<PlacedRole> RolesButTheHero()
    {
        std::vector<PlacedRole> placed;
        for (const auto& role : GetRoleManager()->GetRoles())
            if (role.second->GetRoleKind() != kRoleMain)
                placed.emplace_back(role.second->GetRoleKind(), role.second->GetCode(), role.second->GetPosition().x,
                                    role.second->GetPosition().y);
        std::sort(placed.begin(), placed.end());
        return placed;
    }
    // Runs the text in the global script, where AnswerOf(x) reads a
    // command's answer as 1 (true), 0 (false) or -2 (none). The global
    // script is loaded anew by every load.
    bool RunGlobal(const std::string& text)
    {
        const std::string answerOf = "function AnswerOf(b) if b == nil then return -2 end return b and 1 or 0 end ";
        return luaL_dostring(m_scripts.GetState(0), (answerOf + text).c_str()) == 0;
    }
    // The changes asked one after the other are carried out.
    void EnterPendingMaps()
    {
        for (int i = 0; i < 10 && (m_area->IsMapChangePending() || m_area->GetPendingConnection() != -1); ++i)
            EnterPendingMap();
    }

    // Saves are written into a root of the test's own.
    TestSupport::OwnDataRoot m_root;
    CPackFileSystem m_files;
    CGameConfig m_config;
    CLuaScriptManager m_scripts;
    CLuaEventExecutor m_executor;
    CGraphicsManager m_graphics{Tick};
    CSaveManager m_saves;
    RegistryMissionHost m_missionHost;
    std::unique_ptr<CGameArea> m_area;
};

TEST_F(SaveGameTest, LoadingASlotOutsideZeroToAHundredOrWithoutAFileDoesNothing)
{
    CMainRole* hero = Hero();
    for (const int32_t slot : {101, -2, 77}) {
        m_saves.SetLoadSlot(slot);
        EXPECT_FALSE(m_saves.LoadGame()) << slot;
        EXPECT_EQ(m_saves.GetLoadSlot(), -1) << slot;
        EXPECT_EQ(Hero(), hero) << "the running game stays as it was";
    }
}

TEST_F(SaveGameTest, AGameSavedAndLoadedEqualsItself)
{
    constexpr int32_t kSlot = 91, kAgain = 92;
    CMainRole* hero = Hero();
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    CCombatDirector* director = CCombatDirector::GetSingletonPtr();
    CEventFlagManager* flags = GetEventFlagManager();
    // The hero's belongings, a partner at his side, the story and the scripts.
    const int32_t sword = data->CreateItem(kSword, UniformRoll(), UniformRoll());
    ASSERT_TRUE(hero->GainItem(sword));
    ASSERT_TRUE(hero->EquipFromBag(hero->FindBagSlot(sword), -1));
    hero->ChangeMoney(250);
    hero->AddExp(15);
    hero->AddPartner(kHealer, 1);
    ASSERT_TRUE(hero->CallPartner(kHealer));
    hero->SetMapPosition(VyLib::IntPos(600, 760));
    flags->SetEventFlagValue(5, 7);
    flags->ApplyPendingChanges();
    flags->SetEventFlagValue(6, 9);   // still queued when the game is saved
    m_executor.RegistMapVal("g_villagers");
    m_executor.RegistGlobalVal("g_lastMap");
    // A running and a stopped spawner.
    const int32_t running = director->AddBornPos(hero->GetCode() + 100, 1, 2, 120, 400, 700, -1);
    const int32_t stopped = director->AddBornPos(hero->GetCode() + 100, 3, 4, -1, 450, 650, -1);
    director->SetBornPosStop(stopped, true);
    // The elder's wolf mission under way: one of two wolves.
    CMissionManager* missions = GetMissionManager();
    ASSERT_NE(missions, nullptr);
    MissionRecord wolves;
    wolves.code = 1;
    wolves.state = 1;
    wolves.progress = 1;
    wolves.total = 2;
    wolves.startTime = m_graphics.GetGameTime();
    ASSERT_TRUE(missions->RestoreMission(wolves));
    const int32_t roleCount = int32_t(GetRoleManager()->GetRoles().size());
    const int32_t potions = hero->GetRoleHasItemCount(kPotion);

    ASSERT_TRUE(Save(kSlot));
    std::unique_ptr<SlotContent> saved = ReadBack(kSlot);
    ASSERT_NE(saved, nullptr);

    // The game goes on and changes.
    hero->ChangeMoney(-100);
    hero->SetMapPosition(VyLib::IntPos(300, 300));
    flags->SetEventFlagValue(5, 0);
    flags->ApplyPendingChanges();
    director->SetBornPosStop(running, true);
    director->SetBornPosStop(stopped, false);
    hero->WithdrawPartner();
    missions->RemoveMission(1);

    m_saves.SetLoadSlot(kSlot);
    ASSERT_TRUE(m_saves.LoadGame());
    EXPECT_EQ(m_saves.GetLoadSlot(), -1);
    hero = Hero();
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(VyLib::IntPos(hero->x, hero->y), VyLib::IntPos(600, 760));
    EXPECT_EQ(hero->GetMoney(), saved->block.money);
    EXPECT_EQ(hero->GetEquip(data->FindItem(sword)->GetEquipSlot()), sword);
    EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), potions);
    ASSERT_NE(hero->GetCurrentPartner(), nullptr) << "the called partner is back at his side";
    EXPECT_EQ(hero->GetCurrentPartner()->GetCode(), kHealer);
    EXPECT_EQ(int32_t(GetRoleManager()->GetRoles().size()), roleCount);
    ASSERT_NE(GetMissionManager()->GetMission(1), nullptr) << "the mission under way is back";
    EXPECT_EQ(GetMissionManager()->GetMission(1)->GetProgress(), 1);
    EXPECT_EQ(GetMissionManager()->GetMission(1)->GetTotal(), 2);
    EXPECT_EQ(flags->GetEventFlagValue(5), 7);
    EXPECT_EQ(flags->GetEventFlagValue(6), 0) << "the queued write waits for the next frame";
    EXPECT_EQ(flags->GetPendingChanges().count(6), 1u);
    ASSERT_NE(director->GetBornPos(running), nullptr);
    ASSERT_NE(director->GetBornPos(stopped), nullptr);
    const CZOLTMap* village = GetMapManager()->GetCurrentMap();
    for (const auto& object : village->GetMapObjects())
        EXPECT_EQ(object.second.second->GetState() == 4, object.second.first == 4)
            << "the gate (object data 4) stays locked until its flag, and only it; object " << object.first;
    EXPECT_TRUE(director->GetBornPos(running)->active);
    EXPECT_FALSE(director->GetBornPos(stopped)->active) << "a spawner stopped at saving stays stopped";
    const std::vector<std::string> globals = m_scripts.GetGlobalNames(1);
    for (const char* name : {"MEE", "MSM", "MEFM"})
        EXPECT_NE(std::find(globals.begin(), globals.end(), name), globals.end()) << name << " in the map script";

    // Saved again at once, the game gives the same slot back.
    ASSERT_TRUE(Save(kAgain));
    std::unique_ptr<SlotContent> again = ReadBack(kAgain);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(std::memcmp(&saved->block, &again->block, sizeof(SaveGameBlock)), 0);
    const SaveArrays& a = saved->arrays;
    const SaveArrays& b = again->arrays;
    EXPECT_TRUE(SameBytes(a.music, b.music));
    EXPECT_TRUE(SameBytes(a.roles, b.roles));
    EXPECT_TRUE(SameBytes(a.items, b.items));
    EXPECT_TRUE(SameBytes(a.bagIndex, b.bagIndex));
    EXPECT_TRUE(SameBytes(a.heroBuffs, b.heroBuffs));
    EXPECT_TRUE(SameBytes(a.souls, b.souls));
    EXPECT_TRUE(SameBytes(a.prescriptions, b.prescriptions));
    EXPECT_TRUE(SameBytes(a.mapVars, b.mapVars));
    EXPECT_TRUE(SameBytes(a.globalVars, b.globalVars));
    EXPECT_TRUE(SameBytes(a.registeredMapVars, b.registeredMapVars));
    EXPECT_TRUE(SameBytes(a.registeredGlobalVars, b.registeredGlobalVars));
    EXPECT_TRUE(SameBytes(a.missions, b.missions));
    EXPECT_TRUE(SameBytes(a.tips, b.tips));
    EXPECT_TRUE(SameBytes(a.regions, b.regions));
    EXPECT_TRUE(SameBytes(a.mapObjects, b.mapObjects));
    EXPECT_TRUE(SameBytes(a.enemySpawns, b.enemySpawns));
    EXPECT_TRUE(SameBytes(a.autoObjects, b.autoObjects));
    EXPECT_TRUE(SameBytes(a.lairs, b.lairs));
    EXPECT_TRUE(SameBytes(a.spawners, b.spawners));
    EXPECT_TRUE(SameBytes(a.bagOverflow, b.bagOverflow));
    EXPECT_TRUE(SameBytes(a.partners, b.partners));
    EXPECT_TRUE(SameBytes(a.partnerBuffs, b.partnerBuffs));
    EXPECT_TRUE(SameBytes(a.pendingFlags, b.pendingFlags));
    EXPECT_TRUE(SameBytes(a.dialogLocks, b.dialogLocks));
    // What the village gives a save to hold at all.
    EXPECT_FALSE(a.roles.empty());
    EXPECT_FALSE(a.mapObjects.empty());
    EXPECT_FALSE(a.regions.empty());
    EXPECT_FALSE(a.heroBuffs.empty());
    EXPECT_EQ(a.partners.size(), 1u);
    EXPECT_EQ(a.missions.size(), 1u);
    EXPECT_EQ(a.registeredMapVars.size(), 1u);
    EXPECT_GE(a.registeredGlobalVars.size(), 1u);
}

// A wolf killed just before the save (its body still on show) does not
// come back alive with the load.
TEST_F(SaveGameTest, AFoeKilledJustBeforeASaveStaysDeadAfterTheLoad)
{
    constexpr int32_t kSlot = 74, kWolf = 101;
    const auto livingWolves = [] {
        int32_t living = 0;
        for (const auto& role : GetRoleManager()->GetRoles())
            if (role.second->GetRoleKind() == kRoleEnemy && role.second->GetCode() == kWolf &&
                !static_cast<const CCombatRole*>(role.second)->IsDead())
                ++living;
        return living;
    };
    ASSERT_EQ(livingWolves(), 2);
    CCombatRole* wolf = nullptr;
    for (const auto& role : GetRoleManager()->GetRoles())
        if (role.second->GetRoleKind() == kRoleEnemy && role.second->GetCode() == kWolf)
            wolf = static_cast<CCombatRole*>(role.second);
    ASSERT_NE(wolf, nullptr);
    wolf->Die(m_graphics.GetGameTime(), Hero()->GetId());
    ASSERT_TRUE(wolf->IsDead());
    ASSERT_NE(GetRoleManager()->FindRole(wolf->GetId()), nullptr) << "its body lies on show";
    ASSERT_TRUE(Save(kSlot));
    m_saves.SetLoadSlot(kSlot);
    ASSERT_TRUE(m_saves.LoadGame());
    EXPECT_EQ(livingWolves(), 1);
}

TEST_F(SaveGameTest, TextsLongerThanTheirFieldsAreCutAndASlotThatCannotBeRebuiltChangesNothing)
{
    constexpr int32_t kSlot = 94;
    const std::string longName(200, 'd');
    Hero()->SetDyingFunction(longName);
    Hero()->SetStepEffect(std::string(100, 's'), 3.0f);
    m_executor.RegistMapVal(std::string(41, 'v').c_str());   // cannot be named in 40 bytes
    ASSERT_TRUE(Save(kSlot));
    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    EXPECT_EQ(FieldText(m_saves.GetBlock().dyingFunction), longName.substr(0, 115));
    EXPECT_EQ(FieldText(m_saves.GetBlock().stepEffectName), std::string(79, 's'));
    EXPECT_TRUE(m_saves.GetArrays().registeredMapVars.empty());

    struct Case {
        const char* what;
        void (*spoil)(SaveGameBlock& block, SaveArrays& arrays);
    };
    const Case cases[] = {
        {"an unknown hero", [](SaveGameBlock& block, SaveArrays&) { block.heroCode = 987654; }},
        {"an item of an unknown base",
         [](SaveGameBlock&, SaveArrays& arrays) { arrays.items.push_back(SavedItem{4242, 987654, 0, -1, {}}); }},
        {"a map object of unknown data",
         [](SaveGameBlock&, SaveArrays& arrays) { arrays.mapObjects.push_back(SavedMapObject{77, 987654, 0, 1, 1, -1}); }},
        // Counts past what the game holds: each would take the load minutes.
        {"more roles than the game holds",
         [](SaveGameBlock&, SaveArrays& arrays) {
             SavedRole wolf;
             wolf.code = 101;
             wolf.kind = kRoleEnemy;
             wolf.level = 1;
             for (int32_t i = 0; i <= int32_t(CRoleManager::kMaxRoles); ++i) {
                 wolf.id = 1000 + i;
                 arrays.roles.push_back(wolf);
             }
         }},
        {"more map variables than a slot keeps",
         [](SaveGameBlock&, SaveArrays& arrays) { arrays.mapVars.resize(CSaveManager::kMaxScriptVariables + 1); }},
        {"more global variables than a slot keeps",
         [](SaveGameBlock&, SaveArrays& arrays) { arrays.globalVars.resize(CSaveManager::kMaxScriptVariables + 1); }},
        {"more registered map variables than a slot keeps",
         [](SaveGameBlock&, SaveArrays& arrays) {
             arrays.registeredMapVars.resize(CSaveManager::kMaxScriptVariables + 1);
         }},
        {"more registered global variables than a slot keeps",
         [](SaveGameBlock&, SaveArrays& arrays) {
             arrays.registeredGlobalVars.resize(CSaveManager::kMaxScriptVariables + 1);
         }},
        {"a music stack deeper than the game keeps",
         [](SaveGameBlock&, SaveArrays& arrays) { arrays.music.resize(CGameConfig::kMaxMusicStack + 1); }},
    };
    for (const Case& c : cases) {
        ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
        SaveGameBlock block = m_saves.GetBlock();
        c.spoil(block, m_saves.GetArrays());
        m_saves.GetArrays().SyncCounts(block);
        ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));
        CMainRole* hero = Hero();
        const size_t roles = GetRoleManager()->GetRoles().size();
        m_saves.SetLoadSlot(kSlot);
        EXPECT_FALSE(m_saves.LoadGame()) << c.what;
        EXPECT_EQ(m_saves.GetLoadSlot(), -1) << c.what;
        EXPECT_EQ(Hero(), hero) << c.what;
        EXPECT_EQ(GetRoleManager()->GetRoles().size(), roles) << c.what;
    }
}

// Every array holding one element more than a load takes is refused before
// anything of the running game changes, whatever its elements say.
TEST_F(SaveGameTest, EveryArrayLongerThanTheGameHoldsIsRefusedBeforeAnythingChanges)
{
    constexpr int32_t kSlot = 92;
    ASSERT_TRUE(Save(kSlot));
    for (int32_t i = 0; i < int32_t(SaveFormat::kArrayCount); ++i) {
        const SaveArray array = SaveArray(i);
        ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
        SaveGameBlock block = m_saves.GetBlock();
        m_saves.GetArrays().Resize(array, CSaveManager::MostLoaded(array) + 1);
        m_saves.GetArrays().SyncCounts(block);
        ASSERT_TRUE(m_saves.WriteSlot(kSlot, block)) << SaveArrayName(array);
        CMainRole* hero = Hero();
        const size_t roles = GetRoleManager()->GetRoles().size();
        EXPECT_EQ(m_saves.CheckLoad(kSlot), LoadRefusal::TooMuch) << SaveArrayName(array);
        m_saves.SetLoadSlot(kSlot);
        EXPECT_FALSE(m_saves.LoadGame()) << SaveArrayName(array);
        EXPECT_EQ(Hero(), hero) << SaveArrayName(array);
        EXPECT_EQ(GetRoleManager()->GetRoles().size(), roles) << SaveArrayName(array);
    }
}

// The dialog locks a load takes are those the game holds: a save of 1024
// loads every one of them (one more is refused above, with the other
// arrays).
TEST_F(SaveGameTest, DialogLocksLoadUpToTheGamesOwnBound)
{
    constexpr int32_t kSlot = 86;
    EXPECT_EQ(CSaveManager::MostLoaded(SaveArray::DialogLocks), CGameArea::kMostLockMapDialogs);
    ASSERT_TRUE(Save(kSlot));
    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    SaveGameBlock block = m_saves.GetBlock();
    SaveArrays& arrays = m_saves.GetArrays();
    arrays.dialogLocks.clear();
    for (int32_t i = 0; i < int32_t(CGameArea::kMostLockMapDialogs); ++i)
        arrays.dialogLocks.push_back(SavedDialogLock{1000 + i, 7, 50 + i});
    arrays.SyncCounts(block);
    ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));
    ASSERT_TRUE(m_area->GetLockMapDialogs().empty()) << "the village's scripts set none";
    m_saves.SetLoadSlot(kSlot);
    ASSERT_TRUE(m_saves.LoadGame());
    EXPECT_EQ(m_area->GetLockMapDialogs().size(), CGameArea::kMostLockMapDialogs);
    EXPECT_EQ(m_area->FindLockMapDialog(1000, 7), 50);
    EXPECT_EQ(m_area->FindLockMapDialog(2023, 7), 1073);
}

// A loaded game has the saved dialog locks and no other, as it has the
// saved flags: those the running game set after the save, or before a load
// of a slot saved without any, are gone.
TEST_F(SaveGameTest, ALoadedGameHasTheSavedDialogLocksAlone)
{
    constexpr int32_t kSaved = 84, kWithout = 83;
    ASSERT_TRUE(Save(kWithout));
    ASSERT_TRUE(m_area->SetLockMapDialog(3, 2, 40));
    ASSERT_TRUE(m_area->SetLockMapDialog(-1, 2, 41));
    ASSERT_TRUE(Save(kSaved));
    ASSERT_TRUE(m_area->SetLockMapDialog(3, 2, 90));    // changed after the save
    ASSERT_TRUE(m_area->SetLockMapDialog(5, -1, 91));   // new after the save
    m_saves.SetLoadSlot(kSaved);
    ASSERT_TRUE(m_saves.LoadGame());
    using Locks = std::map<std::pair<int32_t, int32_t>, int32_t>;
    EXPECT_EQ(m_area->GetLockMapDialogs(), (Locks{{{3, 2}, 40}, {{-1, 2}, 41}}));
    EXPECT_EQ(m_area->FindLockMapDialog(5, 7), -1);
    m_saves.SetLoadSlot(kWithout);
    ASSERT_TRUE(m_saves.LoadGame());
    EXPECT_TRUE(m_area->GetLockMapDialogs().empty());
}

// Items lying on the ground when the game is saved neither go into the slot
// (a save keeps no ground) nor stay behind in the item table: over save and
// load cycles, each with a thousand items dropped in the village first, the
// slot holds the items the hero holds and no more, and after each load the
// table holds only those.
TEST_F(SaveGameTest, ItemsOnTheGroundAtASaveNeitherPileUpInTheSlotNorStayAfterALoad)
{
    constexpr int32_t kSlot = 1, kDropped = 1000;
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const int32_t sword = data->CreateItem(kSword, UniformRoll(), UniformRoll());
    ASSERT_TRUE(Hero()->GainItem(sword));
    ASSERT_TRUE(Hero()->EquipFromBag(Hero()->FindBagSlot(sword), -1));
    ASSERT_TRUE(Hero()->GainItem(data->CreateItem(kSword, UniformRoll(), UniformRoll())));
    int32_t worn = 0;
    while (worn < 7 && Hero()->GetEquip(worn) != sword) ++worn;
    ASSERT_LT(worn, 7);
    // What the game holds: every instance, the village's ground bare.
    ASSERT_NE(GetMapManager()->GetCurrentMap(), nullptr);
    ASSERT_TRUE(GetMapManager()->GetCurrentMap()->GetDropItems().empty());
    const size_t kept = data->GetItemInstances().size();
    ASSERT_GE(kept, 2u);
    for (int cycle = 0; cycle < 4; ++cycle) {
        CZOLTMap* village = GetMapManager()->GetCurrentMap();
        ASSERT_NE(village, nullptr);
        for (int32_t i = 0; i < kDropped; ++i)
            village->AddSceneItem(data->CreateItem(kPotion, UniformRoll(), UniformRoll()),
                                  VyLib::IntPos(500 + i % 40, 700 + i / 40));
        ASSERT_EQ(village->GetDropItems().size(), size_t(kDropped)) << cycle;
        ASSERT_TRUE(Save(kSlot)) << cycle;
        EXPECT_EQ(village->GetDropItems().size(), size_t(kDropped)) << "a save changes nothing of the game";
        std::unique_ptr<SlotContent> saved = ReadBack(kSlot);
        ASSERT_NE(saved, nullptr);
        EXPECT_EQ(saved->arrays.items.size(), kept) << cycle;
        m_saves.SetLoadSlot(kSlot);
        ASSERT_TRUE(m_saves.LoadGame()) << cycle;
        EXPECT_EQ(data->GetItemInstances().size(), kept) << cycle;
        EXPECT_TRUE(GetMapManager()->GetCurrentMap()->GetDropItems().empty()) << cycle;
        EXPECT_EQ(Hero()->GetEquip(worn), sword) << cycle;
    }
}

// A slot of an earlier build kept every item instance, those on the ground
// too: loaded, the instances nothing holds are freed.
TEST_F(SaveGameTest, ALoadFreesTheSavedInstancesNothingHolds)
{
    constexpr int32_t kSlot = 82;
    ASSERT_TRUE(Save(kSlot));
    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    SaveGameBlock block = m_saves.GetBlock();
    const size_t kept = m_saves.GetArrays().items.size();
    for (int32_t i = 0; i < 50; ++i) m_saves.GetArrays().items.push_back(SavedItem{30000 + i, kPotion, 0, -1, {}});
    m_saves.GetArrays().SyncCounts(block);
    ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));
    m_saves.SetLoadSlot(kSlot);
    ASSERT_TRUE(m_saves.LoadGame());
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    EXPECT_EQ(data->GetItemInstances().size(), kept);
    EXPECT_EQ(data->GetItemInstances().count(30000), 0u);
}

// An item a script made ("CreateItem", "CreateItemWithRage") and keeps by
// its id in a variable of the global or the map script, to give it later:
// a save stores it with its rolled rows, the load that follows (through the
// script's own "LoadGame" and the map change) keeps it, and given after the
// load, the hero gets that very item. A number in a script that only equals
// the id of an item lying on the ground keeps nothing.
TEST_F(SaveGameTest, AnItemAScriptKeepsByIdComesBackFromASaveToBeGiven)
{
    constexpr int32_t kSlot = 88;
    const struct {
        const char* what;
        int32_t slot;
        const char* make;
    } cases[] = {
        {"the global script", CGameArea::kGlobalSlot, "g_reward = MyEventExecutor:CreateItem(1001)"},
        {"the map script", CGameArea::kMapSlot, "g_reward = MyEventExecutor:CreateItemWithRage(1001, 0, 100, 0, 100)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CGameDataManager* data = CGameDataManager::GetSingletonPtr();
        ASSERT_EQ(luaL_dostring(m_scripts.GetState(c.slot), c.make), LUA_OK);
        const int32_t reward = m_scripts.GetIntVariable(c.slot, "g_reward");
        ASSERT_NE(data->FindItem(reward), nullptr);
        const std::vector<ItemEffectRow> rows = data->FindItem(reward)->effectRows;
        CZOLTMap* village = GetMapManager()->GetCurrentMap();
        ASSERT_NE(village, nullptr);
        const int32_t dropped = data->CreateItem(kPotion, UniformRoll(), UniformRoll());
        village->AddSceneItem(dropped, VyLib::IntPos(520, 720));
        ASSERT_EQ(luaL_dostring(m_scripts.GetState(c.slot), ("g_count = " + std::to_string(dropped)).c_str()), LUA_OK);
        ASSERT_TRUE(Save(kSlot));
        std::unique_ptr<SlotContent> saved = ReadBack(kSlot);
        ASSERT_NE(saved, nullptr);
        const auto stored = [&saved](int32_t id) {
            return std::any_of(saved->arrays.items.begin(), saved->arrays.items.end(),
                               [id](const SavedItem& item) { return item.id == id; });
        };
        EXPECT_TRUE(stored(reward)) << "the kept item is in the slot";
        EXPECT_FALSE(stored(dropped)) << "a number that equals a ground item's id keeps nothing";

        ASSERT_TRUE(RunGlobal("MyEventExecutor:LoadGame(" + std::to_string(kSlot) + ")"));
        EnterPendingMap();
        ASSERT_EQ(m_saves.GetLoadSlot(), -1) << "the slot was loaded";
        ASSERT_NE(data->FindItem(reward), nullptr) << "the load kept it";
        EXPECT_EQ(data->FindItem(dropped), nullptr);
        ASSERT_EQ(m_scripts.GetIntVariable(c.slot, "g_reward"), reward);
        ASSERT_EQ(luaL_dostring(m_scripts.GetState(c.slot),
                                "MyMainRole:PushStackCalculatedItem(g_reward) MyMainRole:AddStackItem(false)"),
                  LUA_OK);
        const int32_t bagSlot = Hero()->FindBagSlot(reward);
        ASSERT_NE(bagSlot, -1) << "the hero got that very item";
        ASSERT_NE(Hero()->GetBagItem(bagSlot), nullptr);
        EXPECT_EQ(Hero()->GetBagItem(bagSlot)->baseCode, kSword);
        EXPECT_EQ(Hero()->GetBagItem(bagSlot)->effectRows, rows) << "with the rows it was made with";
    }
}

// The check before a load reads the slot's file once, for its header and
// its game; the map the load enters and the load itself take that read
// while the file stays as it was. A slot saved again, or another file put
// in its place, after the check is read anew: the game loaded is the one
// the disk holds.
TEST_F(SaveGameTest, ALoadReadsItsSlotOnceUnlessTheFileChangesAfterTheCheck)
{
    constexpr int32_t kSlot = 63, kOther = 64, kPelt = 4002;
    const std::filesystem::path folder = m_root.Root() / "Save";
    const VyLib::IntPos first(600, 760), other(300, 300), again(450, 700);
    const auto saveAt = [this](int32_t slot, VyLib::IntPos at) {
        Hero()->SetMapPosition(at);
        return Save(slot);
    };
    // A pelt more: the other file is not even of the same size.
    ASSERT_TRUE(Hero()->AddItem(kPelt));
    ASSERT_TRUE(saveAt(kOther, other));
    ASSERT_NE(Hero()->LoseItem(kPelt), -1);
    const struct {
        const char* what;
        std::function<void()> afterTheCheck;
        VyLib::IntPos loaded;
        int reads;
    } cases[] = {
        {"the file as it was", [] {}, first, 1},
        {"the slot saved again", [&] { EXPECT_TRUE(saveAt(kSlot, again)); }, again, 2},
        {"another save's file put in its place",
         [&] {
             std::filesystem::copy_file(folder / "ZOLT64.sav", folder / "ZOLT63.sav",
                                        std::filesystem::copy_options::overwrite_existing);
         },
         other, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(saveAt(kSlot, first));
        Hero()->SetMapPosition(VyLib::IntPos(100, 100));   // the game goes on
        TestSupport::FileReads reads(folder / "ZOLT63.sav");
        ASSERT_TRUE(reads.IsWatching());
        ASSERT_EQ(m_saves.CheckLoad(kSlot), LoadRefusal::None);
        m_saves.SetLoadSlot(kSlot);
        c.afterTheCheck();
        EXPECT_EQ(m_saves.GetLoadSlotMap(), 1);
        ASSERT_TRUE(m_saves.LoadGame());
        EXPECT_EQ(HeroAt(), c.loaded);
        EXPECT_EQ(reads.Take(), c.reads) << "reads of the slot's file";
    }
}

// What a player keeps in stacks (potions, pelts, herbs: an instance each,
// named by the bag's index alone) comes back from a save to be used: key 1
// drinks a potion, the trader buys the pelts and the herbs brew a potion,
// which is drunk in turn. So it does from a slot written while saves kept
// only the instances a bag or equipment slot named (without any stacked
// item's): each is made anew from its code.
TEST_F(SaveGameTest, StackedItemsComeBackFromASaveToBeDrunkSoldAndBrewed)
{
    constexpr int32_t kSlot = 79, kWithoutStacks = 78;
    constexpr int32_t kPelt = 4002, kHerb = 3004, kBrew = 502, kTrader = 2, kPeltPrice = 20;
    const int32_t key1 = CGameArea::ShortcutKeyOfSlot(0);
    CMainRole* hero = Hero();
    ASSERT_EQ(hero->GetRoleHasItemCount(kPotion), 3) << "a new game's potions, on key 1";
    for (int32_t i = 0; i < 4; ++i) ASSERT_TRUE(hero->AddItem(kPelt));
    for (int32_t i = 0; i < 2; ++i) ASSERT_TRUE(hero->AddItem(kHerb));
    hero->LearnPrescription(kBrew);
    ASSERT_TRUE(Save(kSlot));

    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    SaveGameBlock block = m_saves.GetBlock();
    SaveArrays& arrays = m_saves.GetArrays();
    const size_t saved = arrays.items.size();
    arrays.items.erase(std::remove_if(arrays.items.begin(), arrays.items.end(),
                                      [](const SavedItem& item) {
                                          return item.baseCode == kPotion || item.baseCode == kPelt ||
                                                 item.baseCode == kHerb;
                                      }),
                       arrays.items.end());
    ASSERT_EQ(arrays.items.size() + 9, saved) << "the slot held each stacked item";
    arrays.SyncCounts(block);
    m_saves.GetSlotHeader(kWithoutStacks) = m_saves.GetSlotHeader(kSlot);
    ASSERT_TRUE(m_saves.WriteSlot(kWithoutStacks, block));

    for (const int32_t slot : {kSlot, kWithoutStacks}) {
        SCOPED_TRACE(slot);
        // The game goes on without them before the load.
        while (Hero()->LoseItem(kPotion) != -1) {}
        while (Hero()->LoseItem(kPelt) != -1) {}
        EXPECT_EQ(m_saves.CheckLoad(slot), LoadRefusal::None);
        m_saves.SetLoadSlot(slot);
        ASSERT_TRUE(m_saves.LoadGame());
        hero = Hero();
        Advance(4000);

        // Key 1 drinks a potion.
        hero->SetHP(1);
        EXPECT_TRUE(m_area->UseShortcutKey(key1));
        EXPECT_GT(hero->GetHP(), 1) << "the potion healed";
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), 2);

        // The trader buys the four pelts.
        CQuantityConfirmSubWindow dialog;
        CGameShopWindow shop;
        dialog.Show(false, 0);
        shop.Show(false, 0);
        ASSERT_TRUE(shop.OpenShop(kTrader));
        shop.SetContext(&dialog);
        shop.Show(true, 0);
        int32_t pelts = -1;
        for (int32_t i = 0; i < hero->GetBagSize() && pelts == -1; ++i)
            if (hero->GetBagItemCode(i) == kPelt) pelts = i;
        ASSERT_NE(pelts, -1);
        const int32_t money = hero->GetMoney();
        ASSERT_TRUE(shop.SellBagItem(pelts));
        dialog.SetQuantity(4);
        VyEventArg ok;
        ok.param = 1;
        dialog.resultEvent.Fire(&ok);
        EXPECT_EQ(hero->GetMoney(), money + 4 * kPeltPrice);
        EXPECT_EQ(hero->GetRoleHasItemCount(kPelt), 0);
        shop.Show(false, 0);   // the shop held the game's clock

        // The two herbs brew a potion, and it is drunk.
        CGameCompoundWindow brew;
        ASSERT_TRUE(brew.SelectPrescription(kBrew));
        ASSERT_TRUE(brew.TakeMaterials(kBrew));
        brew.Refresh();
        const int32_t made = brew.CompoundNow();
        ASSERT_NE(made, -1);
        EXPECT_EQ(CGameDataManager::GetSingletonPtr()->FindItem(made)->baseCode, kPotion);
        EXPECT_EQ(hero->GetRoleHasItemCount(kHerb), 0);
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), 3);
        for (int32_t drunk = 0; drunk < 3; ++drunk) {
            // The potions' cool-down runs out in the frames of play.
            for (int frame = 0; frame < 40; ++frame) {
                Advance(100);
                m_area->UpdateSession();
            }
            hero->SetHP(1);
            EXPECT_TRUE(m_area->UseShortcutKey(key1)) << drunk;
            EXPECT_GT(hero->GetHP(), 1) << drunk;
        }
        EXPECT_EQ(hero->GetRoleHasItemCount(kPotion), 0);
    }
}

// The bag index's rows of potions, in the slot's order.
std::vector<SavedBagIndex*> PotionRows(SaveArrays& arrays)
{
    std::vector<SavedBagIndex*> rows;
    for (SavedBagIndex& row : arrays.bagIndex)
        if (row.baseCode == kPotion) rows.push_back(&row);
    return rows;
}

// The bag slot of a new game's three potions.
SavedBagEntry* PotionSlot(SaveGameBlock& block)
{
    for (int32_t i = 0; i < block.bagCount; ++i)
        if (block.bag[size_t(i)].baseCode == kPotion && block.bag[size_t(i)].count > 0) return &block.bag[size_t(i)];
    return nullptr;
}

// A sword of the slot's own, item 4545, in a bag slot of its own.
void AddASword(SaveGameBlock& block, SaveArrays& arrays)
{
    SavedItem sword;
    sword.id = 4545;
    sword.baseCode = kSword;
    arrays.items.push_back(sword);
    arrays.bagIndex.push_back(SavedBagIndex{kSword, sword.id});
    block.bag[size_t(block.bagCount++)] = SavedBagEntry{kSword, sword.id, 1};
}

// Old slots whose bag and index disagree load with every potion they show
// drinkable and no potion hidden: a row of the index names an item of
// another code (a knife bought after a load of a slot without its potions'
// items took the id the first potion row still named; the knife the hero
// wears listed as his newest potion), the potions' slot shows a count
// its three rows do not give, or a potion slot names an item as its own
// that is another code's or that something else holds (the knife, worn or
// in the bag; a potion's item named by two slots). Key 1 drinks two
// potions, the trader buys the last, the knife stays the knife where it
// was and no other slot shows it, and the saves written after the load
// load again.
TEST_F(SaveGameTest, OldSlotsWhoseBagAndIndexDisagreeLoadWithEveryPotionShownDrinkable)
{
    constexpr int32_t kInBag = 76, kWorn = 75, kOld = 74, kAfterLoad = 73, kAfterPlay = 72;
    constexpr int32_t kTrader = 2, kPotionPrice = 5;
    const int32_t key1 = CGameArea::ShortcutKeyOfSlot(0);
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    ASSERT_EQ(Hero()->GetRoleHasItemCount(kPotion), 3) << "a new game's potions, on key 1";
    const int32_t knife = data->CreateItem(kKnife, UniformRoll(), UniformRoll());
    ASSERT_TRUE(Hero()->GainItem(knife));
    ASSERT_TRUE(Save(kInBag));
    ASSERT_TRUE(Hero()->EquipFromBag(Hero()->FindBagSlot(knife), -1));
    ASSERT_TRUE(Save(kWorn));

    using Make = int32_t (*)(SaveGameBlock&, SaveArrays&, int32_t knife);   // the knife's id in the old slot
    const Make asSaved = [](SaveGameBlock&, SaveArrays&, int32_t knife) { return knife; };
    const struct {
        const char* what;
        int32_t save;   // the old slot is made of it
        Make make;
        std::optional<int32_t> potionSlotCount;   // written over the count of the potions' slot
    } cases[] = {
        {"a knife that took the id of the first potion row", kInBag,
         [](SaveGameBlock& b, SaveArrays& a, int32_t knife) {
             const int32_t taken = PotionRows(a).front()->itemId;
             a.items.erase(std::remove_if(a.items.begin(), a.items.end(),
                                          [](const SavedItem& item) { return item.baseCode == kPotion; }),
                           a.items.end());
             for (SavedItem& item : a.items)
                 if (item.id == knife) item.id = taken;
             for (int32_t i = 0; i < b.bagCount; ++i)
                 if (b.bag[size_t(i)].itemId == knife) b.bag[size_t(i)].itemId = taken;
             for (SavedBagIndex& row : a.bagIndex)
                 if (row.itemId == knife) row.itemId = taken;
             return taken;
         },
         std::nullopt},
        {"the worn knife listed as the newest potion", kWorn,
         [](SaveGameBlock&, SaveArrays& a, int32_t knife) {
             PotionRows(a).back()->itemId = knife;
             return knife;
         },
         std::nullopt},
        {"a potion slot of count 0", kInBag, asSaved, 0},
        {"a potion slot of count -5", kInBag, asSaved, -5},
        {"a potion slot of count 1", kInBag, asSaved, 1},
        {"a potion slot of the largest count", kInBag, asSaved, std::numeric_limits<int32_t>::max()},
        {"a potion slot above the stack limit", kInBag, asSaved, 10000},
        {"the potions' slot holding the knife the hero wears", kWorn,
         [](SaveGameBlock& b, SaveArrays&, int32_t knife) {
             if (SavedBagEntry* potions = PotionSlot(b)) potions->itemId = knife;
             return knife;
         },
         std::nullopt},
        {"the potions' slot holding the knife in the bag", kInBag,
         [](SaveGameBlock& b, SaveArrays&, int32_t knife) {
             if (SavedBagEntry* potions = PotionSlot(b)) potions->itemId = knife;
             return knife;
         },
         std::nullopt},
        {"two potion slots holding the first potion row's item", kInBag,
         [](SaveGameBlock& b, SaveArrays& a, int32_t knife) {
             const int32_t first = PotionRows(a).front()->itemId;
             if (SavedBagEntry* potions = PotionSlot(b)) *potions = SavedBagEntry{kPotion, first, 2};
             b.bag[size_t(b.bagCount++)] = SavedBagEntry{kPotion, first, 1};
             return knife;
         },
         std::nullopt},
    };
    // The potions the bag shows, each slot within its stack limit.
    const auto shownPotions = [this] {
        int64_t shown = 0;
        for (int32_t slot = 0; slot < Hero()->GetBagSize(); ++slot) {
            const ItemData* shows = Hero()->GetBagItem(slot);
            if (!shows || shows->baseCode != kPotion) continue;
            EXPECT_LE(Hero()->GetBagItemCount(slot), Hero()->GetSlotMaxStack(slot)) << slot;
            shown += Hero()->GetBagItemCount(slot);
        }
        return shown;
    };
    // The knife, where the save had it: worn, or in a bag slot of its own;
    // no other slot shows it (its sale would take the knife).
    const auto knifeStays = [this, data](int32_t id, bool worn) {
        const ItemData* item = data->FindItem(id);
        ASSERT_NE(item, nullptr) << "the knife's item is there";
        EXPECT_EQ(item->baseCode, kKnife);
        const int32_t own = worn ? -1 : Hero()->FindBagSlot(id);
        if (worn) {
            EXPECT_EQ(Hero()->GetEquip(item->GetEquipSlot()), id);
        } else {
            ASSERT_NE(own, -1) << "the knife is in the bag";
            ASSERT_NE(Hero()->GetBagItem(own), nullptr);
            EXPECT_EQ(Hero()->GetBagItem(own)->baseCode, kKnife);
        }
        for (int32_t slot = 0; slot < Hero()->GetBagSize(); ++slot)
            EXPECT_TRUE(slot == own || Hero()->GetBagItem(slot) != item) << "bag slot " << slot << " shows the knife";
    };
    // Key 1 with the hero at 1 HP after the potions' cool-down: whether a
    // potion was drunk.
    const auto drink = [&] {
        for (int frame = 0; frame < 40; ++frame) {
            Advance(100);
            m_area->UpdateSession();
        }
        Hero()->SetHP(1);
        const bool used = m_area->UseShortcutKey(key1);
        EXPECT_EQ(Hero()->GetHP() > 1, used) << "a potion drunk heals";
        return used;
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(m_saves.ReadSlot(c.save), nullptr);
        SaveGameBlock block = m_saves.GetBlock();
        SaveArrays& arrays = m_saves.GetArrays();
        ASSERT_EQ(PotionRows(arrays).size(), 3u);
        ASSERT_NE(PotionSlot(block), nullptr);
        const int32_t knifeId = c.make(block, arrays, knife);
        if (c.potionSlotCount) {
            SavedBagEntry* potions = PotionSlot(block);
            ASSERT_EQ(potions->count, 3);
            potions->count = *c.potionSlotCount;
        }
        arrays.SyncCounts(block);
        m_saves.GetSlotHeader(kOld) = m_saves.GetSlotHeader(c.save);
        ASSERT_TRUE(m_saves.WriteSlot(kOld, block));
        const bool worn = c.save == kWorn;

        EXPECT_EQ(m_saves.CheckLoad(kOld), LoadRefusal::None);
        m_saves.SetLoadSlot(kOld);
        ASSERT_TRUE(m_saves.LoadGame());
        EXPECT_EQ(shownPotions(), 3);
        knifeStays(knifeId, worn);
        ASSERT_TRUE(Save(kAfterLoad));
        EXPECT_EQ(m_saves.CheckLoad(kAfterLoad), LoadRefusal::None) << "a save at once after the load loads";

        EXPECT_TRUE(drink());
        EXPECT_TRUE(drink());
        EXPECT_EQ(shownPotions(), 1);
        int32_t last = -1;
        for (int32_t slot = 0; slot < Hero()->GetBagSize() && last == -1; ++slot)
            if (!Hero()->IsBagSlotEmpty(slot) && Hero()->GetBagItemCode(slot) == kPotion) last = slot;
        ASSERT_NE(last, -1);
        CGameShopWindow shop;
        ASSERT_TRUE(shop.OpenShop(kTrader));
        const int32_t money = Hero()->GetMoney();
        EXPECT_TRUE(shop.SellBagItem(last));
        EXPECT_EQ(Hero()->GetMoney(), money + kPotionPrice);
        EXPECT_EQ(shownPotions(), 0);
        EXPECT_FALSE(drink()) << "no potion is left to drink";
        knifeStays(knifeId, worn);

        ASSERT_TRUE(Save(kAfterPlay));
        EXPECT_EQ(m_saves.CheckLoad(kAfterPlay), LoadRefusal::None) << "the next save loads";
        m_saves.SetLoadSlot(kAfterPlay);
        ASSERT_TRUE(m_saves.LoadGame());
        EXPECT_EQ(shownPotions(), 0);
        knifeStays(knifeId, worn);
    }
}

// A slot whose counts and sizes are right but which holds no game the
// program could have saved is refused as damaged, its cause in the log, the
// slot's file and the running game untouched: a good header on a block of
// zeros (the file cut after it), a hero at a level his data does not have,
// wearing an item the slot does not hold, with a bag naming an item the
// slot does not hold and no load could make anew (one that does not stack,
// or of a code the data lacks), or with a bag slot of an item that does not
// stack holding another code's item or one that something else holds too
// (another bag slot, the hero's or a partner's equipment: a sale of the one
// would take the other). Read as the nearest version
// the game knows, one it does not know (below the oldest, above the
// current) is refused by its version instead. What a new game or this
// build saves loads.
TEST_F(SaveGameTest, ASlotHoldingNoGameTheProgramCouldHaveSavedIsRefusedAsDamaged)
{
    constexpr int32_t kSlot = 81;
    ASSERT_TRUE(Save(kSlot));
    const std::string path = Sys::ResolvePath(SaveSlotFileName(kSlot));
    const std::string game = TestSupport::ReadFileBytes(path);
    ASSERT_GT(game.size(), size_t(SaveFormat::kArraysOffset));
    const auto withVersion = [](std::string file, int32_t version) {
        for (size_t i = 0; i < 4; ++i) file[SaveFormat::kBlockOffset + i] = char(uint32_t(version) >> (8 * i));
        return file;
    };
    const auto zeros = [&](int32_t version) {
        return withVersion(game.substr(0, SaveFormat::kBlockOffset) + std::string(SaveFormat::kBlockSize, '\0'),
                           version);
    };
    const auto spoiled = [&](void (*spoil)(SaveGameBlock&, SaveArrays&)) {
        EXPECT_NE(m_saves.ReadSlot(kSlot), nullptr);
        SaveGameBlock block = m_saves.GetBlock();
        SaveArrays arrays = m_saves.GetArrays();
        spoil(block, arrays);
        arrays.SyncCounts(block);
        return WriteSaveFile(m_saves.GetSlotHeader(kSlot), block, arrays);
    };
    const SaveSlotHeader header = m_saves.GetSlotHeader(kSlot);
    const std::string newGame = WriteSaveFile(header, SaveGameBlock(), SaveArrays());
    const std::string levelTooHigh = spoiled([](SaveGameBlock& b, SaveArrays&) { b.heroLevel = 99; });
    const std::string levelBelow = spoiled([](SaveGameBlock& b, SaveArrays&) { b.heroLevel = -1; });
    const std::string wearsNothingHeld = spoiled([](SaveGameBlock& b, SaveArrays&) { b.equipment[2] = 4242; });
    const std::string bagHoldsNothingHeld = spoiled([](SaveGameBlock& b, SaveArrays&) {
        b.bag[size_t(b.bagCount - 1)] = SavedBagEntry{kSword, 4242, 1};
    });
    const std::string listsASwordNotHeld =
        spoiled([](SaveGameBlock&, SaveArrays& a) { a.bagIndex.push_back(SavedBagIndex{kSword, 4343}); });
    const std::string listsAnUnknownItem =
        spoiled([](SaveGameBlock&, SaveArrays& a) { a.bagIndex.push_back(SavedBagIndex{987654, 4444}); });
    const std::string listsAPotionAsASword = spoiled([](SaveGameBlock&, SaveArrays& a) {
        for (SavedBagIndex& row : a.bagIndex)
            if (row.baseCode == kPotion) {
                row.baseCode = kSword;
                break;
            }
    });
    const std::string knifeSlotHoldsAPotion = spoiled([](SaveGameBlock& b, SaveArrays& a) {
        b.bag[size_t(b.bagCount++)] = SavedBagEntry{kKnife, PotionRows(a).front()->itemId, 1};
    });
    const std::string twoSlotsHoldASword = spoiled([](SaveGameBlock& b, SaveArrays& a) {
        AddASword(b, a);
        b.bag[size_t(b.bagCount++)] = SavedBagEntry{kSword, 4545, 1};
    });
    const std::string bagHoldsTheWornSword = spoiled([](SaveGameBlock& b, SaveArrays& a) {
        AddASword(b, a);
        b.equipment[0] = 4545;
    });
    const std::string bagHoldsAPartnersSword = spoiled([](SaveGameBlock& b, SaveArrays& a) {
        AddASword(b, a);
        SavedPartner partner;
        partner.code = kHealer;
        partner.equipment5 = 4545;
        a.partners.push_back(partner);
    });
    const std::string damaged = "The save slot 81 is damaged (its hero ";
    const std::string damagedBag = "The save slot 81 is damaged (its bag ";
    const struct {
        const char* what;
        std::string file;
        LoadRefusal refusal;
        std::string told;   // the log's one line of the check
    } cases[] = {
        {"a block of zeros (version 0)", zeros(0), LoadRefusal::Unreadable,
         damaged + "wears item 0 in equipment slot 0, which the slot does not hold)"},
        {"a block of zeros of the current version", zeros(SaveFormat::kVersion), LoadRefusal::Unreadable,
         damaged + "wears item 0 in equipment slot 0"},
        {"a block of zeros of a version above the current", zeros(12345), LoadRefusal::UnknownVersion,
         "saved in version 12345, which the game does not know; read as version 9, it holds no game it can load"},
        {"a block of zeros of a version below the oldest", zeros(-7), LoadRefusal::UnknownVersion,
         "saved in version -7, which the game does not know; read as version -1"},
        {"a hero above his data's levels", levelTooHigh, LoadRefusal::Unreadable,
         damaged + "is at level 99, which his role's data does not have)"},
        {"a hero below his data's levels", levelBelow, LoadRefusal::Unreadable, damaged + "is at level -1"},
        {"a hero wearing an item the slot does not hold", wearsNothingHeld, LoadRefusal::Unreadable,
         damaged + "wears item 4242 in equipment slot 2"},
        {"a bag slot holding an item the slot does not hold", bagHoldsNothingHeld, LoadRefusal::Unreadable,
         damagedBag + "holds item 4242, which the slot does not hold)"},
        {"a bag listing an unsaved item that does not stack", listsASwordNotHeld, LoadRefusal::Unreadable,
         damagedBag + "lists item 4343 of code 1001, which the slot does not hold and which does not stack)"},
        {"a bag listing an unsaved item of a code the data lacks", listsAnUnknownItem, LoadRefusal::Unreadable,
         damagedBag + "lists item 4444 of code 987654, which the slot does not hold and which the data does not know)"},
        {"a bag listing a potion's item as a sword", listsAPotionAsASword, LoadRefusal::Unreadable,
         " of code 1001, which the slot holds as an item of code 2001)"},
        {"a knife's bag slot holding a potion's item", knifeSlotHoldsAPotion, LoadRefusal::Unreadable,
         damagedBag + "slot 200 shows code 1006 but the slot holds item 0 as code 2001)"},
        {"two bag slots holding one sword", twoSlotsHoldASword, LoadRefusal::Unreadable,
         damagedBag + "slot 200 holds item 4545, which its bag slot 201 holds as well)"},
        {"a bag slot holding the sword the hero wears", bagHoldsTheWornSword, LoadRefusal::Unreadable,
         damagedBag + "slot 200 holds item 4545, which its hero wears in equipment slot 0 as well)"},
        {"a bag slot holding the sword a partner wears", bagHoldsAPartnersSword, LoadRefusal::Unreadable,
         damagedBag + "slot 200 holds item 4545, which its partner 201 wears in equipment slot 5 as well)"},
        {"this build's save", game, LoadRefusal::None, ""},
        {"this build's save marked with a later version", withVersion(game, 12345), LoadRefusal::None, ""},
        {"a new game's block", newGame, LoadRefusal::None, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.file;
        m_saves.ReadSlotHeaders();
        ASSERT_EQ(m_saves.GetSlotState(kSlot), SaveSlotState::Saved) << "listed by its header";
        {
            CLogSystem log;
            EXPECT_EQ(m_saves.CheckLoad(kSlot), c.refusal);
            const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
            if (!c.told.empty()) {
                EXPECT_NE(text.find(c.told), std::string::npos) << text;
                EXPECT_EQ(text.find("slot 81"), text.rfind("slot 81")) << "told once: " << text;
            } else {
                EXPECT_EQ(text.find("slot 81"), std::string::npos) << text;
            }
        }
        EXPECT_EQ(m_saves.GetSlotState(kSlot),
                  c.refusal == LoadRefusal::Unreadable ? SaveSlotState::Damaged : SaveSlotState::Saved);
        CMainRole* hero = Hero();
        const int32_t money = hero->GetMoney();
        m_saves.SetLoadSlot(kSlot);
        EXPECT_EQ(m_saves.LoadGame(), c.refusal == LoadRefusal::None);
        EXPECT_EQ(TestSupport::ReadFileBytes(path), c.file) << "the slot's file stays";
        if (c.refusal == LoadRefusal::None) continue;
        EXPECT_EQ(Hero(), hero) << "the running game stays as it was";
        EXPECT_EQ(hero->GetMoney(), money);
    }
}

// A save names its map in its header and in its block: both must agree,
// and the map must be one of the map list. A file of an earlier build,
// whose block names no map (its word 0), goes by its header; a word other
// than 0 or 1 is no file the game wrote: the slot is damaged.
TEST_F(SaveGameTest, ASlotsMapMustBeInTheMapListAndTheOneItsGameWasSavedOn)
{
    constexpr int32_t kSlot = 91;
    ASSERT_TRUE(Save(kSlot));
    std::unique_ptr<SlotContent> saved = ReadBack(kSlot);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->block.mapKept, 1);
    EXPECT_EQ(saved->block.mapId, 1);
    const SaveSlotHeader header = m_saves.GetSlotHeader(kSlot);
    const struct {
        int32_t headerMap, kept, blockMap;
        LoadRefusal refusal;
    } cases[] = {
        {99, 1, 99, LoadRefusal::UnknownMap},  {-7, 1, -7, LoadRefusal::UnknownMap},
        {2, 1, 1, LoadRefusal::MapMismatch},   {1, 1, 2, LoadRefusal::MapMismatch},
        {99, 0, 0, LoadRefusal::UnknownMap},   {1, 0, 0, LoadRefusal::None},
        {1, 1, 1, LoadRefusal::None},          {1, 2, 1, LoadRefusal::Unreadable},
        {1, 2, 2, LoadRefusal::Unreadable},    {1, -1, 1, LoadRefusal::Unreadable},
        {1, std::numeric_limits<int32_t>::max(), 1, LoadRefusal::Unreadable},
    };
    for (const auto& c : cases) {
        SaveGameBlock block = saved->block;
        block.mapKept = c.kept;
        block.mapId = c.blockMap;
        m_saves.GetArrays() = saved->arrays;
        m_saves.GetSlotHeader(kSlot) = header;
        m_saves.GetSlotHeader(kSlot).mapId = c.headerMap;
        ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));
        EXPECT_EQ(m_saves.CheckLoad(kSlot), c.refusal) << c.headerMap << " " << c.kept << " " << c.blockMap;
        if (c.refusal == LoadRefusal::None) continue;
        EXPECT_EQ(m_saves.GetSlotState(kSlot),
                  c.refusal == LoadRefusal::Unreadable ? SaveSlotState::Damaged : SaveSlotState::Saved)
            << c.kept;
        CMainRole* hero = Hero();
        m_saves.SetLoadSlot(kSlot);
        EXPECT_FALSE(m_saves.LoadGame()) << c.headerMap << " " << c.blockMap;
        EXPECT_EQ(Hero(), hero);
        // The script's load of it changes to no map.
        ASSERT_EQ(luaL_dostring(m_scripts.GetState(0), "MyEventExecutor:LoadGame(91)"), 0);
        EXPECT_FALSE(m_area->IsMapChangePending()) << c.headerMap << " " << c.blockMap;
        EXPECT_EQ(m_saves.GetLoadSlot(), -1);
    }
}

// A file of a version below the oldest is read as the oldest: when that
// read holds what the game can rebuild, it loads; when it does not (a later
// layout misread), the refusal names the version, not what the misread
// bytes seemed to hold.
TEST_F(SaveGameTest, AVersionBelowTheOldestLoadsOnlyAsTheOldestAndIsElseRefusedAsSuch)
{
    constexpr int32_t kSlot = 85;
    ASSERT_TRUE(Save(kSlot));
    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    const SaveGameBlock saved = m_saves.GetBlock();
    const SaveArrays arrays = m_saves.GetArrays();
    ASSERT_FALSE(arrays.roles.empty());
    const struct {
        int32_t version;
        bool withRolesAndMissions;   // their records are shorter in the oldest layout
        LoadRefusal refusal;
    } cases[] = {
        {-5, false, LoadRefusal::None},
        {-1234, false, LoadRefusal::None},
        {-1234, true, LoadRefusal::UnknownVersion},
        {std::numeric_limits<int32_t>::min(), true, LoadRefusal::UnknownVersion},
        {-1, false, LoadRefusal::None},
    };
    const std::string path = Sys::ResolvePath(SaveSlotFileName(kSlot));
    for (const auto& c : cases) {
        SaveGameBlock block = saved;
        m_saves.GetArrays() = arrays;
        if (!c.withRolesAndMissions) {
            m_saves.GetArrays().roles.clear();
            m_saves.GetArrays().missions.clear();
        }
        m_saves.GetArrays().SyncCounts(block);
        ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));
        std::string file = TestSupport::ReadFileBytes(path);
        for (size_t i = 0; i < 4; ++i)
            file[SaveFormat::kBlockOffset + i] = char(uint32_t(c.version) >> (8 * i));
        std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
        {
            CLogSystem log;
            EXPECT_EQ(m_saves.CheckLoad(kSlot), c.refusal) << c.version << " " << c.withRolesAndMissions;
            // A misread file is told by its version, once, and not by what
            // the misread bytes seemed to hold.
            const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
            const std::string version = "in version " + std::to_string(c.version) + ",";
            if (c.refusal == LoadRefusal::UnknownVersion) {
                EXPECT_NE(text.find(version), std::string::npos) << text;
                EXPECT_EQ(text.find(version), text.rfind(version)) << text;
                EXPECT_EQ(text.find("unknown base"), std::string::npos) << text;
            }
        }
        EXPECT_EQ(m_saves.GetReadVersion(), c.version);
        CMainRole* hero = Hero();
        m_saves.SetLoadSlot(kSlot);
        EXPECT_EQ(m_saves.LoadGame(), c.refusal == LoadRefusal::None) << c.version;
        if (c.refusal != LoadRefusal::None) {
            EXPECT_EQ(Hero(), hero) << "the running game stays as it was";
        } else {
            EXPECT_EQ(Hero()->GetMoney(), saved.money);
            EXPECT_EQ(m_saves.GetBlock().version, -1) << "read as the oldest";
        }
    }
}

// Play time read from a slot near the largest count goes on to that count
// and stays there; a game saved at once after its start is listed all the
// same.
TEST_F(SaveGameTest, PlayTimeNearTheLargestCountStaysThereAndNoSavedGameIsListedAsEmpty)
{
    constexpr int32_t kSlot = 90, kNext = 89, kAtOnce = 88;
    constexpr int32_t kMost = std::numeric_limits<int32_t>::max();
    ASSERT_TRUE(Save(kSlot));
    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    const SaveGameBlock block = m_saves.GetBlock();
    m_saves.GetSlotHeader(kSlot).playSeconds = kMost - 2;
    ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));
    m_saves.SetLoadSlot(kSlot);
    ASSERT_TRUE(m_saves.LoadGame());
    Advance(5000);
    EXPECT_EQ(m_saves.GetPlaySeconds(), kMost);
    ASSERT_TRUE(Save(kNext));
    // A new game saved within its first second.
    m_saves.StartPlayClock(m_graphics.GetRealTime());
    m_saves.ResetPlayedSeconds();
    ASSERT_TRUE(Save(kAtOnce));
    m_saves.ReadSlotHeaders();
    EXPECT_EQ(m_saves.GetSlotHeader(kNext).playSeconds, kMost);
    EXPECT_EQ(m_saves.GetSlotHeader(kAtOnce).playSeconds, 1);
    for (int32_t slot : {kNext, kAtOnce}) {
        EXPECT_EQ(m_saves.GetSlotState(slot), SaveSlotState::Saved) << slot;
        EXPECT_TRUE(m_saves.IsLoadable(slot)) << slot;
    }
}

// A saved play state the game never saves in (a halt, or none it knows)
// loads as free play, and a hero saved without life loads with 1 HP.
TEST_F(SaveGameTest, AHaltingOrUnknownPlayStateAndAHeroWithoutLifeLoadIntoAGameThatPlays)
{
    constexpr int32_t kSlot = 87;
    ASSERT_TRUE(Save(kSlot));
    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    const SaveGameBlock saved = m_saves.GetBlock();
    const SaveArrays arrays = m_saves.GetArrays();
    const struct {
        int32_t playState, hp;
        int32_t state, shownHp;
    } cases[] = {
        {CGameStateController::kBattle, 5, CGameStateController::kBattle, 5},
        {CGameStateController::kStory, 0, CGameStateController::kFreePlay, 1},
        {CGameStateController::kCutScene, -50, CGameStateController::kFreePlay, 1},
        {std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min(), CGameStateController::kFreePlay, 1},
        {-1, 1, CGameStateController::kFreePlay, 1},
    };
    for (const auto& c : cases) {
        SaveGameBlock block = saved;
        block.playState = c.playState;
        block.hp = c.hp;
        m_saves.GetArrays() = arrays;
        ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));
        m_saves.SetLoadSlot(kSlot);
        ASSERT_TRUE(m_saves.LoadGame()) << c.playState;
        EXPECT_EQ(GetGameStateController()->GetState(), c.state) << c.playState;
        EXPECT_FALSE(GetGameStateController()->IsHalted()) << c.playState;
        EXPECT_EQ(Hero()->GetHP(), c.shownHp) << c.hp;
        EXPECT_FALSE(Hero()->IsDead()) << c.hp;
    }
}

// The map script's globals that hold numbers are saved; strings, booleans,
// tables, functions, dotted names and number keys are passed over.
TEST_F(SaveGameTest, TheMapScriptsNumbersAreSavedAndItsOtherGlobalsPassedOver)
{
    constexpr int32_t kSlot = 93;
    lua_State* state = m_scripts.GetState(CGameArea::kMapSlot);
    ASSERT_NE(state, nullptr);
    ASSERT_EQ(luaL_dostring(state, "SaveTestCount = 41\n"
                                   "SaveTestHalf = 2.5\n"
                                   "SaveTestText = 'seven'\n"
                                   "SaveTestDigits = '12'\n"
                                   "SaveTestFlag = true\n"
                                   "SaveTestTable = { inner = 3 }\n"
                                   "function SaveTestFunction() return 1 end\n"
                                   "_G['SaveTest.Dotted'] = 5\n"
                                   "_G[77] = 6\n"),
              LUA_OK);
    ASSERT_TRUE(Save(kSlot));
    std::unique_ptr<SlotContent> saved = ReadBack(kSlot);
    ASSERT_NE(saved, nullptr);
    auto find = [&](const char* name) -> const SavedScriptVar* {
        for (const SavedScriptVar& var : saved->arrays.mapVars)
            if (FieldText(var.name) == name) return &var;
        return nullptr;
    };
    const struct {
        const char* name;
        bool kept;
        int32_t value;
    } cases[] = {{"SaveTestCount", true, 41},      {"SaveTestHalf", true, 2},     {"SaveTestText", false, 0},
                 {"SaveTestDigits", false, 0},     {"SaveTestFlag", false, 0},    {"SaveTestTable", false, 0},
                 {"SaveTestFunction", false, 0},   {"SaveTest.Dotted", false, 0}, {"77", false, 0}};
    for (const auto& c : cases) {
        const SavedScriptVar* var = find(c.name);
        EXPECT_EQ(var != nullptr, c.kept) << c.name;
        if (var && c.kept) {
            EXPECT_EQ(var->value, c.value) << c.name;
        }
    }
}

// A saved facing that is no number leaves the role facing as it was made;
// a saved variable whose name the fresh scripts use for anything but a
// number (a function, the command objects, a text) leaves
// it alone, and one the scripts hold no value under is set.
TEST_F(SaveGameTest, ASavedFacingThatIsNoNumberAndAVariableNamingWhatTheScriptsMadeChangeNothingOfTheGame)
{
    constexpr int32_t kSlot = 93;
    ASSERT_TRUE(Save(kSlot));
    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    SaveGameBlock block = m_saves.GetBlock();
    SaveArrays& arrays = m_saves.GetArrays();
    std::vector<int32_t> spoiled;
    const float facings[] = {std::nanf(""), INFINITY, -INFINITY};
    size_t next = 0;
    for (SavedRole& role : arrays.roles) {
        if (role.kind == 0 || next == std::size(facings)) continue;
        role.facing = facings[next++];
        spoiled.push_back(role.id);
    }
    ASSERT_EQ(next, std::size(facings)) << "the village has roles besides the hero";
    struct Var {
        const char* name;
        std::vector<SavedScriptVar>* array;
    };
    const Var vars[] = {{"OnEnterEvent", &arrays.mapVars},         {"GameStart", &arrays.globalVars},
                        {"InitMap", &arrays.registeredMapVars},     {"OnEvent", &arrays.registeredGlobalVars},
                        {"MyEventExecutor", &arrays.mapVars},       {"MyMainRole", &arrays.globalVars},
                        {"MyEventExecutor", &arrays.registeredMapVars},
                        {"_VERSION", &arrays.registeredGlobalVars}, {"SaveTestPlain", &arrays.mapVars}};
    for (const Var& v : vars) {
        SavedScriptVar var;
        SetFieldText(var.name, v.name, false);
        var.value = 7;
        v.array->push_back(var);
    }
    arrays.SyncCounts(block);
    ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));
    m_saves.SetLoadSlot(kSlot);
    ASSERT_TRUE(m_saves.LoadGame());
    for (int32_t id : spoiled) {
        const CActionRole* role = GetRoleManager()->FindRole(id);
        ASSERT_NE(role, nullptr) << id;
        EXPECT_TRUE(std::isfinite(role->GetFacing())) << id;
    }
    const struct {
        int32_t slot;
        const char* name;
        int type;
    } kept[] = {{CGameArea::kMapSlot, "OnEnterEvent", LUA_TFUNCTION},
                {CGameArea::kGlobalSlot, "GameStart", LUA_TFUNCTION},
                {CGameArea::kMapSlot, "InitMap", LUA_TFUNCTION},
                {CGameArea::kGlobalSlot, "OnEvent", LUA_TFUNCTION},
                {CGameArea::kMapSlot, "MyEventExecutor", LUA_TTABLE},
                {CGameArea::kGlobalSlot, "MyMainRole", LUA_TUSERDATA},
                {CGameArea::kGlobalSlot, "_VERSION", LUA_TSTRING},
                {CGameArea::kMapSlot, "SaveTestPlain", LUA_TNUMBER}};
    for (const auto& k : kept) {
        lua_State* state = m_scripts.GetState(k.slot);
        ASSERT_NE(state, nullptr);
        lua_getglobal(state, k.name);
        EXPECT_EQ(lua_type(state, -1), k.type) << k.name;
        lua_pop(state, 1);
    }
}

TEST_F(SaveGameTest, TheScriptsLoadChangesToTheSlotsMapWhoseChangeRebuildsTheSavedGame)
{
    constexpr int32_t kSlot = 96;
    Advance(1500);   // a slot played for less than a second counts as empty
    Hero()->SetMapPosition(VyLib::IntPos(640, 720));
    ASSERT_TRUE(Save(kSlot));
    EXPECT_GE(m_saves.GetSlotHeader(kSlot).playSeconds, 1);
    Hero()->SetMapPosition(VyLib::IntPos(300, 300));
    lua_State* global = m_scripts.GetState(0);
    ASSERT_EQ(luaL_dostring(global, "MyEventExecutor:LoadGame(77) MyEventExecutor:LoadGame(101)"), 0);
    EXPECT_FALSE(m_area->IsMapChangePending()) << "an empty slot and one out of range load nothing";
    EXPECT_EQ(m_saves.GetLoadSlot(), -1);

    ASSERT_EQ(luaL_dostring(global, "MyEventExecutor:LoadGame(96)"), 0);
    EXPECT_EQ(m_area->GetPendingMap(), 1);
    EXPECT_EQ(m_saves.GetLoadSlot(), kSlot);
    EnterPendingMap();
    EXPECT_EQ(m_saves.GetLoadSlot(), -1);
    EXPECT_EQ(VyLib::IntPos(Hero()->x, Hero()->y), VyLib::IntPos(640, 720));
    EXPECT_EQ(m_scripts.GetIntVariable(1, "g_arrivedThrough"), -1) << "the map script's LoadGame ran";
    // The load gave the global script a new state.
    ASSERT_EQ(luaL_dostring(m_scripts.GetState(0), "g_played = MyEventExecutor:GetTotalGameTime()"), 0);
    EXPECT_EQ(m_scripts.GetIntVariable(0, "g_played"), m_saves.GetSlotHeader(kSlot).playSeconds)
        << "the play clock goes on from the slot's time";
}

// A load hook that fails, the map script's or the name-title script's, is
// reported as every failed script call is: one log line names the function,
// the script and the line, the player sees the box of a failed call, and
// the game goes on loaded. A map script without the hook says nothing.
TEST_F(SaveGameTest, AnErrorInALoadHookIsLoggedWithItsScriptAndLineAndShown)
{
    constexpr int32_t kSlot = 87;
    const struct {
        const char* what;
        const char* chunk;
        const char* file;
        const char* source;
        std::string logged;   // empty: nothing
        std::string boxText;
        std::string boxCaption;
        const char* mark;     // a global of the map script after the load, and its value
        int32_t markValue;
    } cases[] = {
        {"the map's hook", "Data/Lua/Map1Event.out", "Map1Event.lua",
         "g_loadedFrom = nil\n"
         "function LoadGame(connection)\n"
         "    g_loadedFrom = connection\n"
         "    error('the well ran dry')\n"
         "end\n",
         "Script call \"LoadGame\" in slot 1 failed: Map1Event.lua:4: the well ran dry", "lua runtime error",
         "Function \"LoadGame\"", "g_loadedFrom", -1},
        {"the name title's hook", "Data/Lua/NameTitle.out", "NameTitle.lua",
         "function InitNameTitleLua() end\n"
         "function LoadGame()\n"
         "    error('no titles today')\n"
         "end\n"
         "function SaveGame() end\n",
         "Script call \"LoadGame\" in slot 400 failed: NameTitle.lua:3: no titles today",
         "Can't Run Lua Function \"LoadGame\"", "", nullptr, 0},
        {"a map without the hook", "Data/Lua/Map1Event.out", "Map1Event.lua", "g_withoutHook = 5\n", "", "", "",
         "g_withoutHook", 5},
    };
    Advance(1500);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string sample = TestSupport::ReadFileBytes(TestSupport::SampleDataRoot() + "/" + c.chunk);
        Hero()->SetMapPosition(VyLib::IntPos(640, 720));
        ASSERT_TRUE(Save(kSlot));
        Hero()->SetMapPosition(VyLib::IntPos(300, 300));
        m_root.Replace(c.chunk, ScriptTest::CompileChunk(c.source, c.file));
        std::string text;
        std::vector<Sys::MessageBoxRequest> hooks;
        {
            TestSupport::RecordedMessageBoxes boxes;
            CLogSystem log;
            ASSERT_TRUE(RunGlobal("MyEventExecutor:LoadGame(" + std::to_string(kSlot) + ")"));
            EnterPendingMap();
            text = TestSupport::ReadFileBytes(log.GetFileName());
            for (const Sys::MessageBoxRequest& box : boxes.Boxes())
                if (box.text.find("LoadGame") != std::string::npos || box.caption.find("LoadGame") != std::string::npos)
                    hooks.push_back(box);
        }
        m_root.Replace(c.chunk, sample);
        EXPECT_EQ(HeroAt(), VyLib::IntPos(640, 720)) << "the game goes on loaded";
        if (c.mark) EXPECT_EQ(m_scripts.GetIntVariable(CGameArea::kMapSlot, c.mark), c.markValue);
        if (c.logged.empty()) {
            EXPECT_EQ(text.find("\"LoadGame\""), std::string::npos) << text;
            EXPECT_TRUE(hooks.empty());
            continue;
        }
        const size_t at = text.find(c.logged);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("Script call \"LoadGame\"", at + 1), std::string::npos) << "logged once: " << text;
        ASSERT_EQ(hooks.size(), 1u);
        EXPECT_EQ(hooks[0].text, c.boxText);
        EXPECT_EQ(hooks[0].caption, c.boxCaption);
    }
}

// A saved game waiting for the map of its slot is built on that map and no
// other: a change to another map, or a connection on one, asked after the
// load in the same script call is refused with false, whether the script
// runs in the game on a map or as a map is entered; asking for the slot's
// map again is the same change. The game comes up on the slot's map with
// the saved hero and roles, and the load hook of that map's script runs.
TEST_F(SaveGameTest, ALoadWaitingForItsMapIsBuiltThereAndALaterRequestForAnotherMapIsRefused)
{
    constexpr int32_t kSlot = 93, kVillage = 1, kForest = 2;
    // The forest's first visit plays a cut-scene whose dialog holds changes.
    GetEventFlagManager()->SetFlagDirect(22, 1);
    Advance(1500);
    const VyLib::IntPos saved(628, 816);
    Hero()->SetMapPosition(saved);
    ASSERT_TRUE(Save(kSlot));
    const std::vector<PlacedRole> savedRoles = RolesButTheHero();
    ASSERT_FALSE(savedRoles.empty());
    // Connection 1 lies on the village, connection 2 on the forest.
    const struct {
        const char* what;
        int32_t startMap;   // where the game stands when the script runs
        bool asEntered;     // asked by the hook of a change into the forest
        const char* script;
        int32_t first, second;   // the later requests' answers; -1 not asked
    } cases[] = {
        {"a change to the forest", kVillage, false, "g_r1 = AnswerOf(MyEventExecutor:ChangeMap(2, 0))", 0, -1},
        {"a connection on the forest", kVillage, false, "g_r1 = AnswerOf(MyEventExecutor:GoToMapConnect(2, 0))", 0,
         -1},
        {"a change to the forest and a connection on it", kVillage, false,
         "g_r1 = AnswerOf(MyEventExecutor:ChangeMap(2, 0)) g_r2 = AnswerOf(MyEventExecutor:GoToMapConnect(2, 0))", 0,
         0},
        {"no change", kVillage, false, "g_r1 = AnswerOf(MyEventExecutor:ChangeMap(-1, 0))", 0, -1},
        {"a change to the forest the game stands on", kForest, false,
         "g_r1 = AnswerOf(MyEventExecutor:ChangeMap(2, 0))", 0, -1},
        {"a connection on the forest the game stands on", kForest, false,
         "g_r1 = AnswerOf(MyEventExecutor:GoToMapConnect(2, 0))", 0, -1},
        {"a change to the forest as the forest is entered", kVillage, true,
         "g_r1 = AnswerOf(MyEventExecutor:ChangeMap(2, 0))", 0, -1},
        {"both as the forest is entered", kVillage, true,
         "g_r1 = AnswerOf(MyEventExecutor:ChangeMap(2, 0)) g_r2 = AnswerOf(MyEventExecutor:GoToMapConnect(2, 0))", 0,
         0},
        {"a change to the slot's own map", kForest, false, "g_r1 = AnswerOf(MyEventExecutor:ChangeMap(1, 0))", 1,
         -1},
        {"a connection on the slot's own map", kVillage, false,
         "g_r1 = AnswerOf(MyEventExecutor:GoToMapConnect(1, 0))", 1, -1},
        {"the same load again", kVillage, false, "g_r1 = AnswerOf(MyEventExecutor:LoadGame(93))", 1, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (GetMapManager()->GetCurrentMapId() != c.startMap) {
            ASSERT_TRUE(m_area->RequestMapChange(c.startMap));
            EnterPendingMaps();
        }
        ASSERT_EQ(GetMapManager()->GetCurrentMapId(), c.startMap);
        // The game has moved on since the save.
        Hero()->SetMapPosition(VyLib::IntPos(300, 300));
        for (const auto& role : GetRoleManager()->GetRoles())
            if (role.second->GetRoleKind() != kRoleMain)
                role.second->SetMapPosition(
                    VyLib::IntPos(role.second->GetPosition().x + 7, role.second->GetPosition().y + 7));
        const std::string asked = std::string("g_r0 = AnswerOf(MyEventExecutor:LoadGame(93)) ") + c.script;
        ASSERT_TRUE(RunGlobal("g_r0, g_r1, g_r2 = -1, -1, -1"));
        if (c.asEntered) {
            // The global script's hook of every change runs as the map is
            // entered, just before the map's own InitMap.
            ASSERT_TRUE(RunGlobal("if not g_changeMapHook then g_changeMapHook = ChangeMap end "
                                  "function ChangeMap(mapId) g_changeMapHook(mapId) local ask = g_onEntering "
                                  "g_onEntering = nil if ask then ask() end end "
                                  "g_onEntering = function() " +
                                  asked + " end"));
            ASSERT_TRUE(m_area->RequestMapChange(kForest));
            EnterPendingMap();
            ASSERT_EQ(GetMapManager()->GetCurrentMapId(), kForest);
        } else {
            ASSERT_TRUE(RunGlobal(asked));
        }
        EXPECT_EQ(m_scripts.GetIntVariable(0, "g_r0"), 1) << "the load waits for its map";
        EXPECT_EQ(m_scripts.GetIntVariable(0, "g_r1"), c.first);
        EXPECT_EQ(m_scripts.GetIntVariable(0, "g_r2"), c.second);
        EXPECT_EQ(m_area->GetPendingMap(), kVillage);
        EXPECT_EQ(m_saves.GetLoadSlot(), kSlot);

        EnterPendingMaps();
        EXPECT_FALSE(m_area->IsMapChangePending());
        EXPECT_EQ(m_saves.GetLoadSlot(), -1);
        EXPECT_EQ(GetMapManager()->GetCurrentMapId(), kVillage);
        EXPECT_EQ(HeroAt(), saved);
        EXPECT_EQ(RolesButTheHero(), savedRoles) << "the elder, the trader, the smith and the wolves, as saved";
        EXPECT_EQ(m_scripts.GetIntVariable(1, "g_gateCode"), 4) << "the village's script";
        EXPECT_EQ(m_scripts.GetIntVariable(1, "g_arrivedThrough"), -1) << "its LoadGame ran";
    }
}

// A load asked while another waits for its map is refused with false; the
// waiting one is built on its own map.
TEST_F(SaveGameTest, ALoadAskedWhileAnotherWaitsForItsMapIsRefused)
{
    constexpr int32_t kVillageSlot = 81, kForestSlot = 82;
    GetEventFlagManager()->SetFlagDirect(22, 1);
    Advance(1500);
    const VyLib::IntPos inTheVillage(628, 816), inTheForest(400, 640);
    Hero()->SetMapPosition(inTheVillage);
    ASSERT_TRUE(Save(kVillageSlot));
    ASSERT_TRUE(m_area->RequestMapChange(2));
    EnterPendingMaps();
    Hero()->SetMapPosition(inTheForest);
    ASSERT_TRUE(Save(kForestSlot));
    const struct {
        int32_t first, second;
        int32_t map;
        VyLib::IntPos hero;
    } cases[] = {
        {kVillageSlot, kForestSlot, 1, inTheVillage},
        {kForestSlot, kVillageSlot, 2, inTheForest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Hero()->SetMapPosition(VyLib::IntPos(300, 300));
        ASSERT_TRUE(RunGlobal("g_r0 = AnswerOf(MyEventExecutor:LoadGame(" + std::to_string(c.first) +
                              ")) g_r1 = AnswerOf(MyEventExecutor:LoadGame(" + std::to_string(c.second) + "))"));
        EXPECT_EQ(m_scripts.GetIntVariable(0, "g_r0"), 1);
        EXPECT_EQ(m_scripts.GetIntVariable(0, "g_r1"), 0);
        EXPECT_EQ(m_saves.GetLoadSlot(), c.first);
        EXPECT_EQ(m_area->GetPendingMap(), c.map);
        EnterPendingMaps();
        EXPECT_EQ(GetMapManager()->GetCurrentMapId(), c.map);
        EXPECT_EQ(HeroAt(), c.hero);
    }
}

// A load slot set while a change to another map than the slot's waits (as
// no command of the game does) builds nothing there: the load is refused,
// the running game stays and the map is entered whole.
TEST_F(SaveGameTest, ALoadOnAnotherMapThanItsSlotsIsRefusedAndTheMapEnteredWhole)
{
    constexpr int32_t kSlot = 83, kNpcElder = 301;
    GetEventFlagManager()->SetFlagDirect(22, 1);
    Advance(1500);
    Hero()->SetMapPosition(VyLib::IntPos(628, 816));
    ASSERT_TRUE(Save(kSlot));
    // The game goes on: the hero moves and earns.
    const VyLib::IntPos moved(300, 300);
    Hero()->SetMapPosition(moved);
    Hero()->ChangeMoney(50);
    const int32_t money = Hero()->GetMoney();
    ASSERT_TRUE(m_area->RequestMapChange(2));
    m_saves.SetLoadSlot(kSlot);
    EnterPendingMap();
    EXPECT_EQ(GetMapManager()->GetCurrentMapId(), 2);
    EXPECT_EQ(m_saves.GetLoadSlot(), -1);
    EXPECT_EQ(HeroAt(), moved) << "the running game stays";
    EXPECT_EQ(Hero()->GetMoney(), money);
    for (const PlacedRole& role : RolesButTheHero()) EXPECT_NE(std::get<1>(role), kNpcElder) << "the forest's roles";
    lua_State* map = m_scripts.GetState(1);
    ASSERT_EQ(luaL_dostring(map, "g_forestScript = ALPHA_WOLF or -1"), 0);
    EXPECT_EQ(m_scripts.GetIntVariable(1, "g_forestScript"), 105) << "the forest's script, not the village's";
    EXPECT_EQ(m_scripts.GetIntVariable(1, "g_arrivedThrough"), -1) << "its InitMap ran";

    // Asked of the save manager itself, on the forest.
    m_saves.SetLoadSlot(kSlot);
    EXPECT_FALSE(m_saves.LoadGame());
    EXPECT_EQ(m_saves.GetLoadSlot(), -1);
    EXPECT_EQ(HeroAt(), moved);
    EXPECT_EQ(Hero()->GetMoney(), money);
}

// A frame whose pixel at (x, y) reads base + y * 1000 + x.
class PatternEngine : public CEngineAdapter {
public:
    bool Setup(Sys::NativeWindow) override { return true; }
    bool OnWindowMessage(const Sys::WindowMessage&) override { return false; }
    void SaveScreenshot(const char*) override {}
    bool RenderOneFrame() override { return true; }
    void SetAmbientLight(int32_t, int32_t, int32_t) override {}
    void CaptureImage(uint32_t* pixels, int32_t width, int32_t height) override
    {
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x) pixels[y * width + x] = base + uint32_t(y * 1000 + x);
    }
    uint32_t base = 0;
};

TEST_F(SaveGameTest, AManualSaveAlwaysHasAPictureAnAutosaveOnlyWithTheSnapshotOption)
{
    PatternEngine engine;
    m_config.SetEngineAdapter(&engine);
    const auto pixel = [this](int32_t slot, int32_t x, int32_t y) {
        uint32_t value = 0;
        std::memcpy(&value, m_saves.GetSlotHeader(slot).thumbnail.data() + (y * 100 + x) * 4, 4);
        return value;
    };
    struct Case {
        int32_t slot;
        bool snapshot, picture;
    };
    const Case cases[] = {{95, false, true}, {0, false, false}, {0, true, true}};
    for (const Case& c : cases) {
        m_config.SetAutoSaveSnapShot(c.snapshot);
        ASSERT_TRUE(Save(c.slot));
        ASSERT_TRUE(m_saves.ReadSlotHeaders());
        EXPECT_EQ(pixel(c.slot, 0, 0), 0u) << c.slot;
        EXPECT_EQ(pixel(c.slot, 99, 0), c.picture ? 99u : 0u) << c.slot << " " << c.snapshot;
        EXPECT_EQ(pixel(c.slot, 7, 42), c.picture ? 42007u : 0u) << c.slot << " " << c.snapshot << ": row by row";
    }
    m_config.SetEngineAdapter(nullptr);
}

// The picture kept as the pages opened (the game without them) is that of
// every save, manual or autosave, until forgotten, though the frame drawn
// meanwhile shows a page; kept again as they open again while closing, it
// stays the first. Forgotten, the saves take the frame drawn again.
TEST_F(SaveGameTest, APictureKeptStandsForTheScreenInTheSavesUntilForgotten)
{
    constexpr uint32_t kGame = 1000000, kPage = 2000000;
    PatternEngine engine;
    m_config.SetEngineAdapter(&engine);
    m_config.SetAutoSaveSnapShot(true);
    engine.base = kGame;
    m_saves.KeepGamePicture();
    engine.base = kPage;
    m_saves.KeepGamePicture();
    struct Case {
        int32_t slot;
        bool forgotten;
        uint32_t base;
    };
    const Case cases[] = {{95, false, kGame}, {0, false, kGame}, {94, true, kPage}, {0, true, kPage}};
    for (const Case& c : cases) {
        if (c.forgotten) m_saves.ForgetGamePicture();
        EXPECT_EQ(m_saves.HasGamePicture(), !c.forgotten);
        ASSERT_TRUE(Save(c.slot));
        ASSERT_TRUE(m_saves.ReadSlotHeaders());
        uint32_t value = 0;
        std::memcpy(&value, m_saves.GetSlotHeader(c.slot).thumbnail.data() + (42 * 100 + 7) * 4, 4);
        EXPECT_EQ(value, c.base + 42007) << c.slot << (c.forgotten ? " forgotten" : " kept");
    }
    m_config.SetEngineAdapter(nullptr);
}

// The buffs' end times as the hero holds them, by modifier.
uint32_t EndOf(const CCombatRole& role, const CombatModifier& modifier)
{
    for (const auto& entry : role.GetTimedModifiers())
        if (entry.second && *entry.second == modifier) return entry.first;
    return 1;   // not held
}

std::string GlobalText(CLuaScriptManager& scripts, int32_t slot, const char* name)
{
    lua_State* state = scripts.GetState(slot);
    if (!state) return std::string();
    lua_getglobal(state, name);
    const char* text = lua_tostring(state, -1);
    std::string result = text ? text : "";
    lua_pop(state, 1);
    return result;
}

TEST_F(SaveGameTest, ALoadMovesEveryTimeOntoTheNewClockAndARageResumesForTenSecondsAtMost)
{
    constexpr int32_t kSlot = 93;
    const CombatModifier fiveSeconds{1, 3, 0, 0, 0}, lost{1, 4, 0, 0, 0}, endless{1, 5, 0, 0, 0};
    const CombatModifier rage{9, 12, 59, 0, 0};
    ASSERT_TRUE(Save(kSlot));
    ASSERT_NE(m_saves.ReadSlot(kSlot), nullptr);
    // The slot as a game saved at 600000 would have left it.
    SaveGameBlock block = m_saves.GetBlock();
    SaveArrays& arrays = m_saves.GetArrays();
    block.gameTime = 600000;
    const auto buff = [](const CombatModifier& m, uint32_t end) {
        return SavedBuff{SavedModifier{m.type, m.param1, m.param2, m.param3, m.param4}, end};
    };
    arrays.heroBuffs = {buff(fiveSeconds, 605000), buff(lost, 597000), buff(endless, SaveTimeShift::kNoEnd),
                        buff(rage, 630000)};
    arrays.missions.clear();
    arrays.SyncCounts(block);
    ASSERT_TRUE(m_saves.WriteSlot(kSlot, block));

    Advance(1000);
    const uint32_t now = CurrentGameTime();
    ASSERT_LT(now, 598000u);
    m_saves.SetLoadSlot(kSlot);
    ASSERT_TRUE(m_saves.LoadGame());
    const CMainRole* hero = Hero();
    EXPECT_EQ(EndOf(*hero, fiveSeconds), now + 5000) << "five seconds left stay five seconds";
    EXPECT_EQ(EndOf(*hero, endless), SaveTimeShift::kNoEnd) << "a buff without end keeps none";
    EXPECT_EQ(EndOf(*hero, lost), 0u) << "a time the new clock lost becomes 0";
    EXPECT_TRUE(hero->IsRaging());
    ASSERT_NE(m_area->GetRageController(), nullptr);
    EXPECT_TRUE(m_area->GetRageController()->IsActive());
    EXPECT_NE(GlobalText(m_scripts, 0, "g_rageSteps").find("StartRageInLoad"), std::string::npos)
        << GlobalText(m_scripts, 0, "g_rageSteps");
    // 30 s of rage were left: its count-down ends 10 s after the load.
    const CRageDisplay& display = m_area->GetRageController()->GetDisplay();
    EXPECT_EQ(display.GetState(), CRageDisplay::kCountDown);
    EXPECT_EQ(display.GetGameDeadline(), now + 10000);
}

} // namespace
