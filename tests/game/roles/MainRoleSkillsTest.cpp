/*
 * Exercises how the hero learns, charges, binds and levels skills, and how death and revival run.
 * The fixture replaces the skill, role and book tables with small ones, so that the expected
 * numbers can be worked out from the rows above each test. Most tests change the hero through its
 * public calls, play game time and read the result back, while a few write straight to its
 * modifier stores. Several table-driven tests run their steps on one hero, so a step may depend on
 * those before it. Handlers set on CMainRole and the attack system are shared beyond a single test
 * and are put back at the end.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/data/AttackSystem.h"
#include "game/flow/records/SaveManager.h"
#include "tests/game/roles/HeroBelongingsSupport.h"

namespace {

// A combo skill (10) whose linked power skill (11) charges for 1000 ms.
// skillCode level name case skillParams MP type cooldown skillCol8 skillCol9 skillCol10 skillCol11 iconId
// skillCol13 skillCol14 skillCol15 attackType skillCol17 requireMOR skillCol19 skillCol20 skillEntry...
const char* const kComboSkills =
    "10 1 Combo 10 1,1,50,11,1000 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "11 1 Power 1 200,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n";
// The last column lists the skills of this row: 1, 2, 5, 10 and 11. Skill 3 is left out, and later
// tests rely on that when they expect it to be refused or unlearned.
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
        // The tables are read before the level is set and the skills are learned, because both
        // steps work from the rows that are loaded at that moment.
        data.Read(&CGameDataTableLoader::ReadSkillTable, kComboSkills)
            .Read(&CGameDataTableLoader::ReadRoleTable, kComboHero)
            .Read(&CGameDataTableLoader::ReadEquipSkillTable, kBooks);
        // A constructor cannot use the fatal ASSERT macros, so the hero is checked with a plain
        // condition here and asserted in the first test.
        if (hero) hero->SetLevel(1, true);
        LearnSeenSkills();
    }
    // The linked skill's charge-time pair (100, 50) for good.
    void AdjustChargeTime()
    {
        // Both modifiers name the combo, skill 10, rather than the power skill it charges. The
        // third value, 0 or 1, picks the half of the pair, and the fourth is its amount.
        hero->ApplyBadBuffer(Now(), 0, std::make_shared<CombatModifier>(CombatModifier{14, 10, 0, 100, -1}));
        hero->ApplyBadBuffer(Now(), 0, std::make_shared<CombatModifier>(CombatModifier{14, 10, 1, 50, -1}));
    }
};

TEST_F(MainRoleSkillsTest, AChargeOfAThousandWithTheLinkedPairNeeds600AndWhileRaging396)
{
    ASSERT_NE(hero, nullptr);
    AdjustChargeTime();
    int32_t ready = -1;
    // The handler writes to a local variable, and the initial -1 shows that nothing has been
    // announced yet.
    CMainRole::SetStoreSkillReadyHandler([&ready](int32_t linked) { ready = linked; });
    hero->SetBindSkill(10);
    hero->StoreSkillStart();
    EXPECT_EQ(hero->GetChargeFull(), 600);
    // 590 ms stay below the 600 needed, and 20 more bring the total to 610, so the announcement
    // must fall between the two checks.
    Play(590);
    EXPECT_LT(hero->GetChargePercent(), 100);
    EXPECT_EQ(ready, -1);
    Play(20);
    EXPECT_EQ(hero->GetChargePercent(), 100);
    EXPECT_EQ(ready, 11) << "the full charge is announced with the power skill";

    // The finished charge is cancelled and rage is started before charging again, so the new full
    // time is measured under rage: 396 is 66 percent of 600.
    hero->StoreSkillCancel(true);
    hero->SetMOR(100);
    ASSERT_TRUE(hero->TryStartRage());
    hero->StoreSkillStart();
    EXPECT_EQ(hero->GetChargeFull(), 396);
    // The handler belongs to the class, not to this hero, and holds a reference to a local, so it
    // must be removed before the test returns.
    CMainRole::SetStoreSkillReadyHandler(nullptr);
}

TEST_F(MainRoleSkillsTest, AnEarlyReleaseKeepsTheChargeForTheFadeDelayThenDrains)
{
    AdjustChargeTime();
    hero->SetBindSkill(10);
    hero->StoreSkillStart();
    Play(300);
    // 300 of the 600 ms are charged, so this release comes too early to fire. The charge holds for
    // 1000 ms and then loses 100 in the next 1000, from 300 to 200.
    hero->StoreSkillRelease(-1, VyLib::IntPos(-1, -1));
    EXPECT_EQ(hero->GetCurrentCharge(), 300);
    Play(1000);
    EXPECT_EQ(hero->GetCurrentCharge(), 300) << "kept for the fade delay";
    Play(1000);
    EXPECT_EQ(hero->GetCurrentCharge(), 200) << "100 a second";
    hero->StoreSkillStart();
    // The 100 ms of new charging add to the 200 that were left, which gives 300 again.
    Play(100);
    EXPECT_EQ(hero->GetCurrentCharge(), 300) << "a new start goes on from what is left";
}

TEST_F(MainRoleSkillsTest, AFullReleaseFiresThePowerSkill)
{
    AdjustChargeTime();
    hero->SetBindSkill(10);
    hero->StoreSkillStart();
    // 650 ms pass the 600 needed, so the release below counts as a full one.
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
    // With a need of 0 and a rate of 0, the book must neither level up nor store anything, however
    // much the hero gains.
    hero->AddExp(100);
    EXPECT_EQ(hero->GetEquipSkillLevel(8), 1);
    EXPECT_EQ(hero->GetBookExp(8), 0);
}

TEST_F(MainRoleSkillsTest, ABookAtHalfRateNeeds200HeroExperienceForALevel)
{
    hero->AddEquipSkill(7, 1);
    hero->AddEquipSkill(9, 1);
    ASSERT_TRUE(hero->ChangeEquipSkill(0, 7));
    // At a rate of 50 the book receives 100 of the 200, exactly the need of level 1, so it reaches
    // level 2 with nothing left over.
    hero->AddExp(200);
    EXPECT_EQ(hero->GetEquipSkillLevel(7), 2);
    EXPECT_EQ(hero->GetBookExp(7), 0);
    ASSERT_NE(hero->GetEquipSkillData(7), nullptr);
    EXPECT_EQ(hero->GetEquipSkillData(7)->modifiers.at(0).param2, 6) << "the level-2 book adds 6 attack";
    // Book 9 takes the place of book 7 in slot 0, so the next gain goes to book 9 alone.
    ASSERT_TRUE(hero->ChangeEquipSkill(0, 9));
    // Half of 250 is 125: 100 pay for level 2 and the remaining 25 are kept towards the next
    // level.
    hero->AddExp(250);
    EXPECT_EQ(hero->GetEquipSkillLevel(9), 2);
    EXPECT_EQ(hero->GetBookExp(9), 25);
    EXPECT_EQ(hero->GetEquipSkillLevel(7), 2) << "a book taken off learns nothing";
}

TEST_F(MainRoleSkillsTest, AddingLevelsToAnUnknownSkillLearnsItFirst)
{
    EXPECT_EQ(hero->GetSkillLevel(3), 0);
    int32_t level = 0;
    // The event system calls a member function on an object, so this small listener copies the
    // reported level, carried in param2, into the local variable.
    struct Listener {
        int32_t* level;
        void On(VyEventArg* arg) { *level = arg->param2; }
    } listener{&level};
    AddEventHandler(hero->OnSkillLevelEvent, &listener, &Listener::On);
    hero->AddSkillLevel(3, 2);
    EXPECT_EQ(hero->GetSkillLevel(3), 2);
    EXPECT_EQ(level, 2);
    // The bonus is written straight into the store, with no modifier applied. The learned 2 and
    // the bonus 2 give 4.
    hero->GetModifierStores().skillBonusLevels[3] = 2;
    EXPECT_EQ(hero->GetSkillLevel(3), 4) << "bonus levels count on a learned skill";
    // The listener is a local object, so it is detached before it goes out of scope and the hero
    // could call it again.
    RemoveEventHandler(hero->OnSkillLevelEvent, &listener, &Listener::On);
}

TEST_F(MainRoleSkillsTest, ASkillSetIsBuiltFromItsSlotsWithTheirWeights)
{
    // Slots 0 to 2 take the learned skills 1, 2 and 5. The three refusals that follow cover a slot
    // number out of range, a skill that was not learned, and a code that is not a skill set.
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 0, 1));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 1, 2));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 2, 5));
    EXPECT_FALSE(hero->SetSkillSetSlot(1000001, 4, 1));
    EXPECT_FALSE(hero->SetSkillSetSlot(1000001, 3, 3)) << "a skill the hero lacks";
    EXPECT_FALSE(hero->SetSkillSetSlot(1000009, 0, 1));
    const SkillData* set = hero->GetSkill(1000001);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->skillCase, 201);
    // The terms are the shares of slots 0, 1 and 2 in that order. Skill 1 adds nothing to either
    // sum, so the totals are 55 MP and a cooldown of 22000 ms.
    EXPECT_EQ(set->MP, 0 + 15 + 40);
    EXPECT_EQ(set->cooldown, 0 + 6000 + 16000);
    // The case tells a filled set, 201, from an empty one, 200. An empty set still has data and
    // counts as level 1.
    EXPECT_EQ(hero->GetSkill(1000002)->skillCase, 200) << "an empty set";
    EXPECT_EQ(hero->GetSkillLevel(1000002), 1);
}

TEST_F(MainRoleSkillsTest, ASkillSetWaitsForTheCooldownsOfItsFirstThreeSlots)
{
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 0, 1));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 1, 2));
    ASSERT_TRUE(hero->SetSkillSetSlot(1000001, 2, 1));
    // Only skill 2, in the middle slot, is put on cooldown, so the set has to wait although its
    // other slots are ready.
    hero->MarkSkillUsed(2, Now());
    // UseSkill returns false because nothing is struck yet, but the set is already running and
    // stays at step 1 while it waits.
    EXPECT_FALSE(hero->UseSkill(1000001, -1, 300, 200, 1.0f, false));
    EXPECT_EQ(hero->GetRunningSkillSet(), 1000001);
    EXPECT_EQ(hero->GetSkillSetStep(), 1);
    // The checks at 3900 and 4100 ms bracket the end of skill 2's cooldown, after which the set
    // goes on to step 2.
    Play(3900);
    EXPECT_EQ(hero->GetSkillSetStep(), 1);
    Play(200);
    EXPECT_EQ(hero->GetSkillSetStep(), 2);
}

// Lua calls a plain C function, which cannot capture the test's hero, so the hero is handed over
// through this global. It is null outside the test that uses it, and HealHero then does nothing.
CMainRole* g_dyingHero = nullptr;
int HealHero(lua_State*)
{
    if (g_dyingHero) g_dyingHero->SetHP(50);
    // The return value is the number of results left on the Lua stack, here none.
    return 0;
}

TEST_F(MainRoleSkillsTest, WithoutADyingFunctionDeathEndsTheGame)
{
    int32_t ended = 0;
    // A result of -1 reports the lost game, while ended keeps its 0 if the handler is never
    // called.
    CMainRole::SetGameEndHandler([&ended](int32_t result) { ended = result; });
    hero->Die(Now(), -1);
    EXPECT_TRUE(hero->IsDead());
    EXPECT_EQ(ended, -1);
    CMainRole::SetGameEndHandler(nullptr);
}

TEST_F(MainRoleSkillsTest, ADyingFunctionThatHealsBringsTheHeroBackWithTwoSecondsOfGrace)
{
    scripts.LoadScript(ScriptSlot::kMap, root.AddScript("map", "function LastBreath() HealHero() end\n"));
    // Lua looks up HealHero when LastBreath runs, so registering it after the script was loaded is
    // early enough as long as it comes before the death.
    lua_register(scripts.GetState(ScriptSlot::kMap), "HealHero", HealHero);
    g_dyingHero = hero;
    int32_t ended = 0;
    CMainRole::SetGameEndHandler([&ended](int32_t result) { ended = result; });
    hero->SetDyingFunction("LastBreath");
    // The time is taken once and passed to Die, so the end of the grace can be compared exactly
    // with now plus 2000.
    const uint32_t now = Now();
    hero->Die(now, -1);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(hero->GetHP(), 50);
    EXPECT_EQ(ended, 0);
    bool grace = false;
    // Timed modifiers are keyed by their end time. The grace is the one of type 11 that ends 2000
    // ms after the death.
    for (const auto& timed : hero->GetTimedModifiers())
        if (timed.second->type == 11 && timed.first == now + 2000) grace = true;
    EXPECT_TRUE(grace);
    g_dyingHero = nullptr;
    CMainRole::SetGameEndHandler(nullptr);
}

TEST_F(MainRoleSkillsTest, ARevivalDropsTheEquipmentLostOnRevival)
{
    ASSERT_TRUE(hero->AddItem(1006));
    // AddItem takes the item's code, 1006, but the manager is asked below for this one item, so
    // its own id is read while it still lies in the bag.
    const int32_t charm = hero->GetBag()[0].itemId;
    ASSERT_TRUE(hero->EquipFromBag(0, -1));
    // The revival is switched on directly in the modifier stores, so no item or skill has to
    // provide it.
    hero->GetModifierStores().revive = true;
    hero->GetModifierStores().reviveHP = 10;
    hero->Die(Now(), -1);
    EXPECT_FALSE(hero->IsDead());
    EXPECT_EQ(hero->GetEquip(5), -1);
    // The item is gone from the manager too, so it was destroyed and not put back into the bag.
    EXPECT_EQ(data.manager.FindItem(charm), nullptr);
}

// The attack manager as the roles see it, noting the effects it is asked
// to load ahead ("+code") and to let go ("-code").
class RecordingAttacks : public IAttackSystem {
public:
    // The wrapped system is borrowed, so it has to outlive this object.
    explicit RecordingAttacks(IAttackSystem& real) : m_real(real) {}
    const AttackData* FindAttackData(int32_t code) const override { return m_real.FindAttackData(code); }
    std::shared_ptr<CAttack> CreateAttack(int32_t attacker, int32_t target, const VyLib::IntPos& point, float direction,
                                          const SkillData* skill, float factor, float speed, float actionSpeed,
                                          bool fast) override
    {
        return m_real.CreateAttack(attacker, target, point, direction, skill, factor, speed, actionSpeed, fast);
    }
    bool InAttackRange(int32_t skill, int32_t attacker, int32_t target) const override
    {
        return m_real.InAttackRange(skill, attacker, target);
    }
    bool InAttackRangeOfPoint(int32_t skill, int32_t role, const VyLib::IntPos& point) const override
    {
        return m_real.InAttackRangeOfPoint(skill, role, point);
    }
    int32_t GetSkillReach(int32_t skill, int32_t role) const override { return m_real.GetSkillReach(skill, role); }
    // Loading and releasing are noted without being passed on, unlike the other calls, which go to
    // the real system and return its answer.
    void PreloadAttackEffects(int32_t code) override { asked.push_back("+" + std::to_string(code)); }
    void ReleaseAttackEffects(int32_t code) override { asked.push_back("-" + std::to_string(code)); }

    std::vector<std::string> asked;

private:
    IAttackSystem& m_real;
};

TEST_F(MainRoleSkillsTest, ABoundSkillKeepsTheEffectsOfItsAttackAndOfItsLinkedSkillsLoaded)
{
    RecordingAttacks recording(attacks);
    // The recorder is a local object, so the real system is put back at the end of the test,
    // before the recorder is destroyed.
    SetAttackSystem(&recording);
    struct Step {
        int32_t bound;
        std::vector<std::string> asked;
    } const steps[] = {
        {10, {"+1", "+1"}},               // the combo (attack 1) and its power skill (attack 1)
        {2, {"-1", "-1", "+2"}},          // the whirl replaces both
        {2, {}},                          // bound already
        {3, {}},                          // not learned: refused
        {1, {"-2", "+1"}},
    };
    // The steps build on each other: what one releases is what the last accepted binding loaded.
    // Attack 1 is loaded twice for skill 10 and so released twice. The refused skill 3 leaves
    // skill 2 bound, which is why the last step releases attack 2.
    for (const Step& step : steps) {
        recording.asked.clear();
        hero->SetBindSkill(step.bound);
        EXPECT_EQ(recording.asked, step.asked) << step.bound;
    }
    SetAttackSystem(&attacks);
}

// skillCode level name case skillParams MP type cooldown skillCol8 skillCol9 skillCol10 skillCol11 iconId
// skillCol13 skillCol14 skillCol15 attackType skillCol17 requireMOR skillCol19 skillCol20 skillEntry...
// Surge (40) and Rally (41): each level's row costs its level in MP, so the
// MP tells the row a role acts with; Surge has no row of level 4.
const char* const kLevelledSkills =
    "40 1 Surge 0 100,-1,0,100,0 1 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "40 2 Surge 0 100,-1,0,100,0 2 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "40 3 Surge 0 100,-1,0,100,0 3 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "40 5 Surge 0 100,-1,0,100,0 5 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "41 1 Rally 0 100,-1,0,100,0 1 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "41 3 Rally 0 100,-1,0,100,0 3 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n";
// The healer (201) as a partner whose level-3 row adds Rally to Surge.
const char* const kRisingPartner = "201 1 5 0 0 6 7 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 40\n"
                                   "201 2 5 0 0 6 7 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 40\n"
                                   "201 3 5 0 0 6 7 -1 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 40,41\n";

TEST_F(MainRoleSkillsTest, ASkillActsWithTheRowOfItsOwnLevelAndNotAtAllUntilLearned)
{
    // The new rows are in place before the hero is raised to level 3, which lets the cases tell
    // the hero's level from the skill's own level.
    data.Read(&CGameDataTableLoader::ReadSkillTable, kLevelledSkills)
        .Read(&CGameDataTableLoader::ReadRoleTable, kRisingPartner);
    hero->SetLevel(3, true);
    struct Case {
        const char* what;
        std::function<CCombatRole*()> make;
        int32_t skill;
        int32_t mp;   // of the row the role acts with; -1: none
    };
    // The cases run in order and the hero's add up: level 0, then 1, then 1 + 2 learned + 2 lent =
    // 5. Lending -1 on top makes 4, which has no row, so the row of level 3 is used. The lambdas
    // name their return type because they return different role classes.
    const Case cases[] = {
        {"seen in the hero's rows, not learned",
         [&]() -> CCombatRole* {
             hero->AddSkillLevel(40, 0);
             return hero;
         },
         40, -1},
        {"learned at level 1 by a hero of level 3",
         [&]() -> CCombatRole* {
             hero->LearnSkill(40);
             return hero;
         },
         40, 1},
        {"level 3 and two levels lent by a modifier",
         [&]() -> CCombatRole* {
             hero->AddSkillLevel(40, 2);
             hero->ApplyBadBuffer(Now(), 0, std::make_shared<CombatModifier>(CombatModifier{2, 40, 2, 0, 0}));
             return hero;
         },
         40, 5},
        {"a level without a row of its own acts with the row below it",
         [&]() -> CCombatRole* {
             hero->ApplyBadBuffer(Now(), 0, std::make_shared<CombatModifier>(CombatModifier{2, 40, -1, 0, 0}));
             return hero;
         },
         40, 3},
        {"a partner's level-up learns its new row's skill at level 1",
         [&]() -> CCombatRole* {
             CPartnerRole* partner = roles.CreatePartner(201, 1, -1);
             if (!partner) return nullptr;
             EXPECT_EQ(partner->GetSkill(41), nullptr) << "not in its level-1 row";
             // The partner's first two rows need 100 experience each, so 200 take it from level 1
             // to level 3. Rally still starts at level 1, whose row costs 1 MP.
             partner->AddEXP(200);
             EXPECT_EQ(partner->GetLevel(), 3);
             return partner;
         },
         41, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCombatRole* role = c.make();
        ASSERT_NE(role, nullptr);
        const SkillData* skill = role->GetSkill(c.skill);
        EXPECT_EQ(skill ? skill->MP : -1, c.mp);
        // A role can use the skill exactly when it has a row to act with, so the unlearned case
        // must be refused as well.
        EXPECT_EQ(role->CanUseSkill(c.skill, Now()), c.mp != -1);
    }
}

// Guard (50), a passive bought with points, holds 4 defence a level (kind
// 5, always); a reset gives its levels back (it keeps level 0).
const char* const kGuard =
    "50 1 Guard 100 0,0,0,0,0 0 3 0 0 0 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0 5,0,1,3,4,0,0\n"
    "50 2 Guard 100 0,0,0,0,0 0 3 0 0 -1 0 0 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0 5,0,1,3,8,0,0\n";

TEST_F(MainRoleSkillsTest, ALearnedPassiveRaisesTheHerosValuesUntilItsPointsAreReset)
{
    data.Read(&CGameDataTableLoader::ReadSkillTable, kGuard);
    // Adding 0 levels makes the skill known to the hero without learning it. The plain defence is
    // then read before any point is spent.
    hero->AddSkillLevel(50, 0);
    const int32_t plain = hero->GetAttributes().defend;
    hero->AddSkillPoint(2);
    struct Step {
        const char* what;
        std::function<void()> act;
        int32_t defence;   // above the plain hero's
    };
    const Step steps[] = {
        {"a point buys the first level", [&] { hero->SpendSkillPoints(1, 50); }, 4},
        {"the second level", [&] { hero->SpendSkillPoints(1, 50); }, 8},
        {"a level-up rebuilds the hero with it", [&] { hero->AddExp(100); }, 8},
        {"a reset of the points takes it away", [&] { hero->ResetSkillPoint(); }, 0},
    };
    // The steps build on each other, and each defence is compared with the plain value. The row of
    // level 2 replaces that of level 1, so the second point gives 8 and not 4 + 8 = 12.
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(hero->GetAttributes().defend - plain, step.defence) << step.what;
    }
    EXPECT_EQ(hero->GetLevel(), 2);
    EXPECT_EQ(hero->GetSkillLevel(50), 0);
}

// A combo (60) chains 61 and 62 of its attack set (7, which holds 63 as
// well) and charges 64; a rage skill (70) strikes with its whole set (8).
const char* const kChainSkills =
    "60 1 Chain 10 0,1,0,64,500 0 0 0 0 0 7 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "61 1 First 0 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "62 1 Second 0 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "63 1 Third 0 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "64 1 Charge 1 200,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "70 1 Fury 11 0,0,0,0,0 0 0 0 0 0 8 4 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "71 1 Fury_Cut 0 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "72 1 Fury_Spin 0 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n";
// Each row gives a set's code and then the skills it holds. Skill 60 uses the first two of set 7,
// while skill 70 needs both of set 8.
const char* const kChainSets = "7 61,62,63 0,0,0\n8 71,72 0,0\n";

TEST_F(MainRoleSkillsTest, AComboNeedsItsChainAndLinkedSkillAndARageSkillItsWholeSetLearned)
{
    data.Read(&CGameDataTableLoader::ReadSkillTable, kChainSkills)
        .Read(&CGameDataTableLoader::ReadAttackSetTable, kChainSets);
    struct Case {
        std::set<int32_t> learned;
        int32_t skill;
        bool learnable;
    };
    const Case cases[] = {
        {{}, 60, false},
        {{61, 62}, 60, false},       // the linked skill is missing
        {{61, 64}, 60, false},       // the chain's second attack is missing
        {{61, 62, 64}, 60, true},    // 63 lies beyond the chain's last
        {{}, 70, false},
        {{71}, 70, false},
        {{71, 72}, 70, true},
    };
    // Unlike the tables above, these cases are independent, because the reset undoes what the
    // previous one learned. The list of learned codes is built for the failure message.
    for (const Case& c : cases) {
        hero->ResetSkillPoint();   // every level back to 0
        std::string learned;
        for (const int32_t code : c.learned) {
            hero->LearnSkill(code);
            learned += std::to_string(code) + " ";
        }
        EXPECT_EQ(hero->CanLearnSkillLevel(c.skill, 1), c.learnable) << c.skill << " with " << learned;
    }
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
    // The list is cleared before each case, so an empty expectation proves that spending points or
    // adding 0 makes no button blink.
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
