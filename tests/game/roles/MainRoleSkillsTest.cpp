#include <gtest/gtest.h>

#include <memory>

#include "tests/game/roles/HeroBelongingsSupport.h"

namespace {

// A combo skill (10) whose linked power skill (11) charges for 1000 ms.
// skillCode level name case skillParams MP type cooldown skillCol8 skillCol9 skillCol10 skillCol11 iconId
// skillCol13 skillCol14 skillCol15 attackType skillCol17 requireMOR skillCol19 skillCol20 skillEntry...
const char* const kComboSkills =
    "10 1 Combo 10 1,1,50,11,1000 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "11 1 Power 1 200,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n";
const char* const kComboHero = "1 1 10 0 0 6 8 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1,2,5,10,11\n";

// Books: 7 and 9 need 100 experience a level at a rate of 50; 8 takes no
// share and needs nothing (its rate would divide the need).
// code level name eqCol3 eqCol4 eqCol5 eqCol6 eqCol7 eqCol8 eqCol9 eqCol10 effect...
const char* const kBooks = "7 1 Edge 0 0 0,0,0,0,0 100 50 0 0 0 1,2,3,0,0\n"
                           "7 2 Edge 0 0 0,0,0,0,0 100 50 0 0 0 1,2,6,0,0\n"
                           "7 3 Edge 0 0 0,0,0,0,0 -1 50 0 0 0 1,2,9,0,0\n"
                           "8 1 Dull 0 0 0,0,0,0,0 0 0 0 0 0\n"
                           "9 1 Hide 0 0 0,0,0,0,0 100 50 0 0 0\n"
                           "9 2 Hide 0 0 0,0,0,0,0 100 50 0 0 0\n";

class MainRoleSkillsTest : public HeroTest::HeroField {
protected:
    MainRoleSkillsTest()
    {
        data.Read(&CGameDataTableLoader::ReadSkillTable, kComboSkills)
            .Read(&CGameDataTableLoader::ReadRoleTable, kComboHero)
            .Read(&CGameDataTableLoader::ReadEquipSkillTable, kBooks);
        if (hero) hero->SetLevel(1, true);
    }
    // The linked skill's charge-time pair (100, 50) for good.
    void AdjustChargeTime()
    {
        hero->ApplyBadBuffer(Now(), 0, std::make_shared<CombatModifier>(CombatModifier{14, 10, 0, 100, -1}));
        hero->ApplyBadBuffer(Now(), 0, std::make_shared<CombatModifier>(CombatModifier{14, 10, 1, 50, -1}));
    }
};

TEST_F(MainRoleSkillsTest, AChargeOfAThousandWithTheLinkedPairNeeds600AndWhileRaging396)
{
    ASSERT_NE(hero, nullptr);
    AdjustChargeTime();
    int32_t ready = -1;
    CMainRole::SetStoreSkillReadyHandler([&ready](int32_t linked) { ready = linked; });
    hero->SetBindSkill(10);
    hero->StoreSkillStart();
    EXPECT_EQ(hero->GetChargeFull(), 600);
    Play(590);
    EXPECT_LT(hero->GetChargePercent(), 100);
    EXPECT_EQ(ready, -1);
    Play(20);
    EXPECT_EQ(hero->GetChargePercent(), 100);
    EXPECT_EQ(ready, 11) << "the full charge is announced with the power skill";

    hero->StoreSkillCancel(true);
    hero->SetMOR(100);
    ASSERT_TRUE(hero->TryStartRage());
    hero->StoreSkillStart();
    EXPECT_EQ(hero->GetChargeFull(), 396);
    CMainRole::SetStoreSkillReadyHandler(nullptr);
}

TEST_F(MainRoleSkillsTest, AnEarlyReleaseKeepsTheChargeForTheFadeDelayThenDrains)
{
    AdjustChargeTime();
    hero->SetBindSkill(10);
    hero->StoreSkillStart();
    Play(300);
    hero->StoreSkillRelease(-1, VyLib::IntPos(-1, -1));
    EXPECT_EQ(hero->GetCurrentCharge(), 300);
    Play(1000);
    EXPECT_EQ(hero->GetCurrentCharge(), 300) << "kept for the fade delay";
    Play(1000);
    EXPECT_EQ(hero->GetCurrentCharge(), 200) << "100 a second";
    hero->StoreSkillStart();
    Play(100);
    EXPECT_EQ(hero->GetCurrentCharge(), 300) << "a new start goes on from what is left";
}

TEST_F(MainRoleSkillsTest, AFullReleaseFiresThePowerSkill)
{
    AdjustChargeTime();
    hero->SetBindSkill(10);
    hero->StoreSkillStart();
    Play(650);
    CEnemyRole* wolf = Wolf(250, 200);
    ASSERT_NE(wolf, nullptr);
    hero->StoreSkillRelease(wolf->GetRoleId(), wolf->GetPosition());
    EXPECT_EQ(hero->GetCurrentSkill(), 11);
    EXPECT_EQ(hero->GetCurrentCharge(), 0) << "the charge is spent";
}

TEST_F(MainRoleSkillsTest, ABookWithoutAShareOfExperienceGainsNone)
{
    hero->AddEquipSkill(8, 1);
    ASSERT_TRUE(hero->ChangeEquipSkill(0, 8));
    hero->AddExp(100);
    EXPECT_EQ(hero->GetEquipSkillLevel(8), 1);
    EXPECT_EQ(hero->GetBookExp(8), 0);
}

TEST_F(MainRoleSkillsTest, ABookAtHalfRateNeeds200HeroExperienceForALevel)
{
    hero->AddEquipSkill(7, 1);
    hero->AddEquipSkill(9, 1);
    ASSERT_TRUE(hero->ChangeEquipSkill(0, 7));
    hero->AddExp(200);
    EXPECT_EQ(hero->GetEquipSkillLevel(7), 2);
    EXPECT_EQ(hero->GetBookExp(7), 0);
    ASSERT_NE(hero->GetEquipSkillData(7), nullptr);
    EXPECT_EQ(hero->GetEquipSkillData(7)->modifiers.at(0).param2, 6) << "the level-2 book adds 6 attack";
    ASSERT_TRUE(hero->ChangeEquipSkill(0, 9));
    hero->AddExp(250);
    EXPECT_EQ(hero->GetEquipSkillLevel(9), 2);
    EXPECT_EQ(hero->GetBookExp(9), 25);
    EXPECT_EQ(hero->GetEquipSkillLevel(7), 2) << "a book taken off learns nothing";
}

TEST_F(MainRoleSkillsTest, AddingLevelsToAnUnknownSkillLearnsItFirst)
{
    EXPECT_EQ(hero->GetSkillLevel(3), 0);
    int32_t level = 0;
    struct Listener {
        int32_t* level;
        void On(VyEventArg* arg) { *level = arg->param2; }
    } listener{&level};
    AddEventHandler(hero->OnSkillLevelEvent, &listener, &Listener::On);
    hero->AddSkillLevel(3, 2);
    EXPECT_EQ(hero->GetSkillLevel(3), 2);
    EXPECT_EQ(level, 2);
    hero->GetModifierStores().skillBonusLevels[3] = 2;
    EXPECT_EQ(hero->GetSkillLevel(3), 4) << "bonus levels count on a learned skill";
    RemoveEventHandler(hero->OnSkillLevelEvent, &listener, &Listener::On);
}

TEST_F(MainRoleSkillsTest, ASkillSetIsBuiltFromItsSlotsWithTheirWeights)
{
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 0, 1));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 1, 2));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 2, 5));
    EXPECT_FALSE(hero->SetSkillSetSlot(1000001, 4, 1));
    EXPECT_FALSE(hero->SetSkillSetSlot(1000001, 3, 3)) << "a skill the hero lacks";
    EXPECT_FALSE(hero->SetSkillSetSlot(1000009, 0, 1));
    const SkillData* set = hero->GetSkill(1000001);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->skillCase, 201);
    EXPECT_EQ(set->MP, 0 + 15 + 40);
    EXPECT_EQ(set->cooldown, 0 + 6000 + 16000);
    EXPECT_EQ(hero->GetSkill(1000002)->skillCase, 200) << "an empty set";
    EXPECT_EQ(hero->GetSkillLevel(1000002), 1);
}

TEST_F(MainRoleSkillsTest, ASkillSetWaitsForTheCooldownsOfItsFirstThreeSlots)
{
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 0, 1));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 1, 2));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 2, 1));
    hero->MarkSkillUsed(2, Now());
    EXPECT_FALSE(hero->UseSkill(1000001, -1, 300, 200, 1.0f, false));
    EXPECT_EQ(hero->GetRunningSkillSet(), 1000001);
    EXPECT_EQ(hero->GetSkillSetStep(), 1);
    Play(3900);
    EXPECT_EQ(hero->GetSkillSetStep(), 1);
    Play(200);
    EXPECT_EQ(hero->GetSkillSetStep(), 2);
}

CMainRole* g_dyingHero = nullptr;
int HealHero(lua_State*)
{
    if (g_dyingHero) g_dyingHero->SetHP(50);
    return 0;
}

TEST_F(MainRoleSkillsTest, WithoutADyingFunctionDeathEndsTheGame)
{
    int32_t ended = 0;
    CMainRole::SetGameEndHandler([&ended](int32_t result) { ended = result; });
    hero->Die(Now(), -1);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ(ended, -1);
    CMainRole::SetGameEndHandler(nullptr);
}

TEST_F(MainRoleSkillsTest, ADyingFunctionThatHealsBringsTheHeroBackWithTwoSecondsOfGrace)
{
    scripts.LoadScript(ScriptSlot::kMap, root.AddScript("map", "function LastBreath() HealHero() end\n"));
    lua_register(scripts.GetState(ScriptSlot::kMap), "HealHero", HealHero);
    g_dyingHero = hero;
    int32_t ended = 0;
    CMainRole::SetGameEndHandler([&ended](int32_t result) { ended = result; });
    hero->SetDyingFunction("LastBreath");
    const uint32_t now = Now();
    hero->Die(now, -1);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(hero->GetHP(), 50);
    EXPECT_EQ(ended, 0);
    bool grace = false;
    for (const auto& timed : hero->GetTimedModifiers())
        if (timed.second->type == 11 && timed.first == now + 2000) grace = true;
    EXPECT_TRUE(grace);
    g_dyingHero = nullptr;
    CMainRole::SetGameEndHandler(nullptr);
}

TEST_F(MainRoleSkillsTest, ARevivalDropsTheEquipmentLostOnRevival)
{
    ASSERT_TRUE(hero->AddItem(1006));
    const int32_t charm = hero->GetBag()[0].itemId;
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    hero->GetModifierStores().revive = true;
    hero->GetModifierStores().reviveHP = 10;
    hero->Die(Now(), -1);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(hero->GetEquip(5), -1);
    EXPECT_EQ(data.manager.FindItem(charm), nullptr);
}

} // namespace

namespace {

TEST_F(MainRoleSkillsTest, GainedPointsMakeTheirMainMenuButtonBlink)
{
    std::vector<int32_t> blinked;
    CMainRole::SetMenuBlinkHandler([&blinked](int32_t button) { blinked.push_back(button); });
    struct Case {
        const char* what;
        bool skill;
        int32_t amount;
        std::vector<int32_t> buttons;
    } cases[] = {
        {"skill points: the skills button", true, 2, {CMainRole::kSkillMenuButton}},
        {"skill points spent", true, -1, {}},
        {"ability points: the equipment button", false, 1, {CMainRole::kEquipMenuButton}},
        {"no ability points", false, 0, {}},
    };
    for (const Case& c : cases) {
        blinked.clear();
        if (c.skill)
            hero->AddSkillPoint(c.amount);
        else
            hero->AddAbilityPoint(c.amount);
        EXPECT_EQ(blinked, c.buttons) << c.what;
    }
    CMainRole::SetMenuBlinkHandler(nullptr);
}

} // namespace
