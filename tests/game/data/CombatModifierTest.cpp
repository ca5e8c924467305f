/*
 * Checks what a combat modifier, a type with four parameters, does to the role it is applied to.
 * The fixture reads three small default sets and prepares a FakeCombatRole whose rules member
 * points back to ApplyCombatModifier, so that the modifiers inside a set come round through the
 * same function. A test applies a modifier for a given reason, the mode, and then looks at the
 * role's attributes, stores and timed list and at the kept and changed flags. The last tests cover
 * strength, dispel and immunity matching, effects and descriptions, which are worked out from the
 * modifier and the tables without changing a role.
 */
#include "game/data/CombatModifier.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "engine/files/LogSystem.h"
#include "engine/files/TextTableReader.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/CombatModifierStores.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/data/FakeCombatRole.h"
#include "tests/support/TestSupport.h"

namespace {

using Loader = CGameDataTableLoader;
using ModifierPtr = std::shared_ptr<CombatModifier>;

// The clock behind CGraphicsManager. No test moves it, so a due time can be compared exactly with
// the game time plus a period.
uint32_t g_tick = 5000;
uint32_t Tick() { return g_tick; }

ModifierPtr Make(int32_t type, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0)
{
    return std::make_shared<CombatModifier>(CombatModifier{type, p1, p2, p3, p4});
}

// A role with 200 of 200 HP, 50 of 100 MP and 40 MOR that applies through
// the game data's rules, and the default sets of the sample kind.
class CombatModifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        graphics.UpdateFrameTime(60, 10);
        role.rules = ApplyCombatModifier;
        ResetRole();
        // Each effects group is a modifier's type and its four parameters. Set 1 adds 5 to str;
        // set 2 takes 2 per cent of HP at a period of 1000 under effect id 2, and 3 from inner;
        // set 3 holds only itself. The strengths 10 and -10 come back in the strength and dispel
        // tests.
        data.Read(&Loader::ReadDefaultModTable,
                  "// code level duration name strength stateSprite modFlag effectName effectValue effects\n"
                  "1 1 30000 Might 10 3 0 might_glow 1.5 0,0,5,0,0\n"
                  "2 1 10000 Poison -10 7 0 null 0.0 6,0,-2,2,1000 0,1,-3,0,0\n"
                  "3 1 5000 Loop -1 -1 0 null 0.0 9,3,1,0,0\n");
    }

    void ResetRole()
    {
        // The rules pointer and the list of applied modifiers are left alone, so the role still
        // works with the game data's rules after a reset. HP starts full, so a heal of HP shows
        // only if a test lowers it first.
        role.attributes = RoleData();
        role.stores = CombatModifierStores();
        role.timed.clear();
        role.blockFreezes.clear();
        role.attributes.maxHP = 200;
        role.attributes.maxMP = 100;
        role.attributes.str = 51;
        role.attributes.attack = 30;
        role.attributes.blockTime = 350;
        role.hp = 200;
        role.mp = 50;
        role.mor = 40;
    }

    ModifierResult Apply(const ModifierPtr& m, ModifierMode mode)
    {
        ModifierResult result;
        ApplyCombatModifier(m, mode, result, role);
        return result;
    }

    CGraphicsManager graphics{&Tick};
    GameDataFromText data;
    FakeCombatRole role{3};
};

// One row per mode: what a modifier does to the role applied for that reason.
struct ModeCase {
    const char* what;
    ModifierMode mode;
    CombatModifier modifier;
    // The two flags are independent: a tick can be kept without counting as a change, and a dispel
    // can change the role without being kept.
    bool kept;
    bool changed;
    std::function<void(FakeCombatRole&)> check;
};

TEST_F(CombatModifierTest, EachModeAppliesAModifierAsItsReasonAsks)
{
    // The numbers start from ResetRole. 20 per cent of 51 str is 10.2, cut to 10, which gives 61.
    // 10 per cent of 200 HP leaves 180. 10 per cent of 50 MP is 5, so a trigger gives 55, while
    // the periodic heal is cut to one point and gives 51.
    const ModeCase cases[] = {
        {"collect: a flat bonus at once", kModifierCollect, {0, 1, 7, 0, 0}, true, true,
         [](FakeCombatRole& r) { EXPECT_EQ(r.attributes.inner, 7); }},
        {"collect: a bonus with a duration is kept running by the role", kModifierCollect, {0, 1, 7, 5000, 0}, true,
         true,
         [](FakeCombatRole& r) {
             // So far the bonus only stands in the timed list with its duration. Adding a bonus
             // that has a duration to the attributes takes kModifierRestart, as in the restart row
             // below.
             EXPECT_EQ(r.attributes.inner, 0);
             ASSERT_EQ(r.timed.size(), 1u);
             EXPECT_EQ(r.timed[0].first, 5000);
         }},
        {"receive: a bonus with a duration runs for its own", kModifierReceive, {0, 1, 7, 5000, 0}, true, true,
         [](FakeCombatRole& r) {
             EXPECT_EQ(r.attributes.inner, 0);
             ASSERT_EQ(r.timed.size(), 1u);
             EXPECT_EQ(r.timed[0].first, 5000);
         }},
        {"restore: the caller gives a bonus back with its saved end", kModifierRestore, {0, 1, 7, 5000, 0}, true,
         true,
         [](FakeCombatRole& r) {
             // The result says kept although nothing was applied or timed: the caller knows the
             // saved end and has to put the bonus back itself.
             EXPECT_EQ(r.attributes.inner, 0);
             EXPECT_TRUE(r.timed.empty());
         }},
        {"restart: a running bonus applies directly", kModifierRestart, {1, 2, 9, 5000, 0}, true, true,
         [](FakeCombatRole& r) { EXPECT_EQ(r.attributes.attack, 39); }},
        {"percent pass: 20 per cent more strength", kModifierPercentPass, {4, 0, 20, 0, 0}, true, true,
         [](FakeCombatRole& r) { EXPECT_EQ(r.attributes.str, 61); }},
        {"collect: a per-cent modifier only joins its list", kModifierCollect, {4, 0, 20, 0, 0}, true, true,
         [](FakeCombatRole& r) {
             // Percentages are collected first and worked out in a pass of their own, so str stays
             // 51 here and becomes 61 only under kModifierPercentPass.
             EXPECT_EQ(r.attributes.str, 51);
             EXPECT_EQ(r.stores.basePercents.size(), 1u);
         }},
        {"tick: 10 per cent of the current HP", kModifierTick, {6, 3, -10, 0, 1000}, true, false,
         [](FakeCombatRole& r) { EXPECT_EQ(r.hp, 180); }},
        {"restore: an immunity joins the list", kModifierRestore, {8, 6, -1, 0, 100}, true, true,
         [](FakeCombatRole& r) { EXPECT_EQ(r.stores.immunities.size(), 1u); }},
        {"collect: an immunity does nothing", kModifierCollect, {8, 6, -1, 0, 100}, true, false,
         [](FakeCombatRole& r) { EXPECT_TRUE(r.stores.immunities.empty()); }},
        {"trigger: a skill's heal of 10 per cent of the MP is not cut to a point", kModifierTrigger,
         {25, 4, 10, 0, -1}, true, true, [](FakeCombatRole& r) { EXPECT_EQ(r.mp, 55); }},
        {"receive: a periodic heal of 10 per cent of the MP is cut to a point", kModifierReceive,
         {6, 4, 10, 0, 0}, false, false, [](FakeCombatRole& r) { EXPECT_EQ(r.mp, 51); }},
        {"conditional: of a set only its periodic modifier applies, the rest counts as kept", kModifierConditional,
         {9, 2, 1, 0, 0}, true, false,
         [](FakeCombatRole& r) {
             // Both of the set's modifiers are recorded in activeSets, though only the periodic
             // one took effect.
             EXPECT_EQ(r.stores.periodic.size(), 1u);
             EXPECT_EQ(r.attributes.inner, 0) << "the inner malus waits for the rebuild";
             EXPECT_EQ(r.stores.activeSets.size(), 2u);
         }},
        {"receive: a set that does not exist does nothing", kModifierReceive, {9, 77, 1, 0, 0}, false, false,
         [](FakeCombatRole& r) { EXPECT_TRUE(r.stores.activeSets.empty()); }},
        {"collect: a type no role handles", kModifierCollect, {31, 1, 1, 1, 1}, false, false,
         [](FakeCombatRole&) {}},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The rows share one role, so what one row stored would spoil the next.
        ResetRole();
        const ModifierResult result = Apply(std::make_shared<CombatModifier>(c.modifier), c.mode);
        EXPECT_EQ(result.kept, c.kept);
        EXPECT_EQ(result.changed, c.changed);
        c.check(role);
    }
}

TEST_F(CombatModifierTest, AReceivedSetAppliesItsModifiersAndRecordsTheKeptOnes)
{
    const ModifierPtr poison = Make(9, 2, 1);
    const ModifierResult result = Apply(poison, kModifierReceive);
    EXPECT_TRUE(result.kept);
    EXPECT_TRUE(result.changed) << "the inner malus changed the role";
    EXPECT_EQ(role.attributes.inner, -3);
    ASSERT_EQ(role.stores.activeSets.size(), 2u);
    // Both entries point to the applied set itself, not to the two modifiers inside it, which ties
    // them together as one set.
    for (const ActiveSetEntry& entry : role.stores.activeSets) EXPECT_EQ(entry.set, poison);
    ASSERT_EQ(role.stores.periodic.size(), 1u);
    EXPECT_EQ(role.stores.periodic.begin()->first, static_cast<uint32_t>(graphics.GetGameTime()) + 1000u);

    // Applied again, the set replaces its entries instead of doubling them.
    Apply(poison, kModifierReceive);
    EXPECT_EQ(role.stores.activeSets.size(), 2u);
    EXPECT_EQ(role.stores.periodic.size(), 1u) << "the same effect id, no stronger";
}

TEST_F(CombatModifierTest, ASetThatNamesItselfStopsInsteadOfRecursingForever)
{
    // Set 3 holds nothing but itself, so each level hands the work to the next until the depth
    // limit ends it. No level applies anything of its own, and the false result travels back up.
    const ModifierResult result = Apply(Make(9, 3, 1), kModifierReceive);
    EXPECT_FALSE(result.kept) << "the innermost set applies nothing, so nothing above it is kept";
    EXPECT_TRUE(role.stores.activeSets.empty());
    EXPECT_EQ(DescribeCombatModifier(Make(9, 3, 1).get()), "") << "the description ends too";
}

// A modder's set whose twenty modifiers each apply the same set again: the
// depth limit alone would let one application make 20^8 of them. One
// application of the set makes a few hundred at most, and the log names it.
TEST(CombatModifierSetBound, ASetThatAppliesItselfManyTimesStopsAfterAFewHundredApplicationsAndIsLogged)
{
    // This test builds its own surroundings instead of using the fixture. The working directory is
    // changed before the log system is built, and the file the log names is read at the end.
    TestSupport::ScratchDir dir;
    dir.Write("bin/log/.keep", "");
    TestSupport::WorkingDir cwd(dir / "bin");
    CLogSystem log;
    CGraphicsManager graphics{&Tick};
    GameDataFromText data;
    // One plain modifier of 1 str comes first, then twenty copies of the set itself. The plain one
    // shows that stopping the recursion does not throw away the whole set.
    std::string row = "4 1 5000 Echo 1 -1 0 null 0.0 0,0,1,0,0";
    for (int i = 0; i < 20; ++i) row += " 9,4,1,0,0";
    data.Read(&Loader::ReadDefaultModTable, "// code level duration name strength stateSprite modFlag effectName "
                                            "effectValue effects\n" + row + "\n");
    FakeCombatRole role{3};
    role.rules = ApplyCombatModifier;
    for (int32_t time = 1; time <= 2; ++time) {
        ModifierResult result;
        ApplyCombatModifier(Make(9, 4, 1), kModifierReceive, result, role);
        // The list of applied modifiers is not cleared between rounds, so the bound grows with it:
        // 256, then 512.
        EXPECT_LE(role.applied.size(), 256u * time) << "every application has a budget of its own";
        EXPECT_GT(role.attributes.str, 0);
    }
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    EXPECT_NE(text.find("Default modifier set 4 level 1 (Echo) applies more than 256 modifiers at once"),
              std::string::npos)
        << text;
}

TEST_F(CombatModifierTest, AStrongerPeriodicEffectOfTheSameIdTakesOver)
{
    // Parameter 3 is the effect id and its sign decides the comparison. With id 5 the larger
    // amount wins, so -2 stays against -4 and gives way to 3; with id -5 the smaller wins, so 0
    // replaces 1. Different ids do not compete, which leaves two entries.
    Apply(Make(6, 0, -2, 5, 1000), kModifierReceive);
    Apply(Make(6, 0, -4, 5, 1000), kModifierReceive);
    ASSERT_EQ(role.stores.periodic.size(), 1u);
    EXPECT_EQ(role.stores.periodic.begin()->second.modifier->param2, -2) << "-4 is not larger for a positive id";
    Apply(Make(6, 0, 3, 5, 1000), kModifierReceive);
    ASSERT_EQ(role.stores.periodic.size(), 1u);
    EXPECT_EQ(role.stores.periodic.begin()->second.modifier->param2, 3);
    Apply(Make(6, 0, 1, -5, 500), kModifierReceive);
    Apply(Make(6, 0, 0, -5, 500), kModifierReceive);
    EXPECT_EQ(role.stores.periodic.size(), 2u);
    // The store is ordered by due time, so begin() is now the entry of id -5: its period of 500
    // puts it before the one with 1000.
    EXPECT_EQ(role.stores.periodic.begin()->second.modifier->param2, 0) << "smaller wins for a negative id";
}

TEST_F(CombatModifierTest, PeriodicChangesByKind)
{
    // Kinds 0, 3 and 5 take per cents: -10 costs 20 of 200 HP, and -50 costs half of 40 MOR. Kind
    // 6 counts points, so -7 leaves 193. Kind 9 changes nothing.
    struct Case {
        int32_t kind, amount, hp, mp, mor;
    } const cases[] = {
        {0, -10, 180, 50, 40}, {1, 10, 200, 60, 40},  {2, 15, 200, 50, 55},  {3, -10, 180, 50, 40},
        {3, 10, 200, 50, 40},  {5, -50, 200, 50, 20}, {6, -7, 193, 50, 40},  {7, 5, 200, 55, 40},
        {8, -40, 200, 50, 0},  {9, 99, 200, 50, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The heal of kind 3 starts one below the maximum, because the single point it gives would
        // not show on a role with full HP.
        role.hp = c.kind == 3 && c.amount > 0 ? 199 : 200;
        role.mp = 50;
        role.mor = 40;
        Apply(Make(6, c.kind, c.amount, 0, 1000), kModifierTick);
        EXPECT_EQ(role.hp, c.kind == 3 && c.amount > 0 ? 200 : c.hp) << "a heal in per cent of HP is one point";
        EXPECT_EQ(role.mp, c.mp);
        EXPECT_EQ(role.mor, c.mor);
    }
}

TEST_F(CombatModifierTest, TablesAndPairsFilledByType)
{
    // Parameter 1 picks the half of the pair, 2 for per cent and 0 for added points, and parameter
    // 4 is the key. Both calls use key -1, so the second fills in the same entry and must leave
    // the 120 alone.
    Apply(Make(13, 2, 120, 0, -1), kModifierCollect);
    Apply(Make(13, 0, 5, 0, -1), kModifierCollect);
    EXPECT_EQ(role.stores.damageTakenPhysical[-1].percent, 120);
    EXPECT_EQ(role.stores.damageTakenPhysical[-1].add, 5);
    // For type 16, parameter 1 picks the floor (0), the gain's per cent (1) or its added points
    // (2). A gain of 10 becomes 4 + 10 * 150 / 100 = 19.
    Apply(Make(16, 0, 30), kModifierCollect);
    Apply(Make(16, 1, 150), kModifierCollect);
    Apply(Make(16, 2, 4), kModifierCollect);
    EXPECT_EQ(role.stores.morFloor, 30);
    EXPECT_EQ(role.stores.morGain.Apply(10), 4 + 15);
    Apply(Make(14, 3, 1, 130, 5), kModifierCollect);
    ASSERT_EQ(role.stores.paramModifiers.count(3), 1u);
    EXPECT_EQ(role.stores.paramModifiers.find(3)->second.pair.percent, 130);
    EXPECT_EQ(role.stores.paramModifiers.find(3)->second.filter.skillCase, 5);
    EXPECT_FALSE(Apply(Make(22, 4, 1, 50), kModifierCollect).kept) << "one hit is no multi-hit";
    // Parameter 2 counts all hits, so 3 is stored as 2 extra ones.
    Apply(Make(22, 4, 3, 50), kModifierCollect);
    EXPECT_EQ(role.stores.multiHits[4].extraHits, 2);
    Apply(Make(26, 10, 50, 0, 20), kModifierCollect);
    EXPECT_TRUE(role.stores.revive);
    EXPECT_EQ(role.stores.reviveHPPercent, 50);
    // The order matters: 5 sets the stun, 0 is smaller and replaces it, and 1 is larger than 0 and
    // is ignored.
    Apply(Make(12, 5), kModifierCollect);
    EXPECT_EQ(role.stores.stunState, 5);
    Apply(Make(12, 0), kModifierCollect);
    Apply(Make(12, 1), kModifierCollect);
    EXPECT_EQ(role.stores.stunState, 0) << "once stunned the smaller level stays";
    // The freeze takes its length from the role's blockTime of 350, as the modifier carries none.
    Apply(Make(30), kModifierReceive);
    ASSERT_EQ(role.blockFreezes.size(), 1u);
    EXPECT_EQ(role.blockFreezes[0], 350);
    Apply(Make(21, 40, 60), kModifierCollect);
    EXPECT_EQ(role.stores.mpShieldPercent, 40);
    EXPECT_EQ(role.stores.mpShieldPassPercent, 60);
}

TEST_F(CombatModifierTest, ARampOfNoWidthHasNoSlope)
{
    // HP at or above 100 per cent: low and high are both 100.
    Apply(Make(17, 0, 100, 100, 150), kModifierCollect);
    // 0 points of MP upward: low and high are both 0.
    Apply(Make(17, 3, 0, 80, 120), kModifierCollect);
    // A negative limit means from 0 up to it, so -30 covers 0 to 30. The value falls from 200 to
    // 100 over that width, a slope of -100 / 30.
    Apply(Make(17, 0, -30, 200, 100), kModifierCollect);
    ASSERT_EQ(role.stores.ramps.size(), 3u);
    // Dividing by a width of 0 would give an infinity or NaN that spreads into later sums; such a
    // ramp gets slope 0 instead.
    for (const RampEntry& ramp : role.stores.ramps) EXPECT_TRUE(std::isfinite(ramp.slope));
    EXPECT_EQ(role.stores.ramps[0].slope, 0.0f);
    EXPECT_EQ(role.stores.ramps[1].slope, 0.0f);
    EXPECT_EQ(role.stores.ramps[2].low, 0);
    EXPECT_EQ(role.stores.ramps[2].high, 30);
    EXPECT_FLOAT_EQ(role.stores.ramps[2].slope, -100.0f / 30.0f);
}

TEST_F(CombatModifierTest, OutOfRangeAttributesAndHugeAmountsAreSafe)
{
    role.attributes.attack = 2000000000;
    // The sum of 4000000000 is more than an int32_t holds, so it stops at the largest value
    // instead of wrapping round to a negative attack. The per-cent pass below has to keep the same
    // limit.
    Apply(Make(1, 2, 2000000000), kModifierCollect);
    EXPECT_EQ(role.attributes.attack, 2147483647);
    Apply(Make(5, 2, 1000), kModifierPercentPass);
    EXPECT_EQ(role.attributes.attack, 2147483647);
    const RoleData before = role.attributes;
    // Parameter 1 picks the attribute, and 5, 19 and -1 pick none for these types. The copy taken
    // before shows that no write landed in one of the checked fields.
    Apply(Make(0, 5, 10), kModifierCollect);
    Apply(Make(1, 19, 10), kModifierCollect);
    Apply(Make(4, -1, 10), kModifierPercentPass);
    EXPECT_EQ(role.attributes.inner, before.inner);
    EXPECT_EQ(role.attributes.con, before.con);
    EXPECT_EQ(role.attributes.MPHealing, before.MPHealing);
}

TEST_F(CombatModifierTest, TheHeroAndPartnersKeepTheirOwnTypes)
{
    ModifierResult result;
    ApplyCombatModifierToMainRole(Make(2, 11, 2), kModifierCollect, result, role);
    ApplyCombatModifierToMainRole(Make(19, 0, 50, 101), kModifierCollect, result, role);
    // Factors multiply: 50 per cent more, twice, is 1.5 * 1.5 = 2.25. Type 23 states the whole per
    // cent instead, so 150 is 1.5.
    ApplyCombatModifierToMainRole(Make(19, 0, 50, 101), kModifierCollect, result, role);
    ApplyCombatModifierToMainRole(Make(23, 4, 150), kModifierCollect, result, role);
    ApplyCombatModifierToMainRole(Make(18, 0, 5, 10, 100), kModifierCollect, result, role);
    ApplyCombatModifierToMainRole(Make(29), kModifierCollect, result, role);
    EXPECT_EQ(role.stores.skillBonusLevels[11], 2);
    EXPECT_FLOAT_EQ(role.stores.multipliers[0][101], 2.25f);
    EXPECT_FLOAT_EQ(role.stores.multipliers[3][4], 1.5f);
    EXPECT_EQ(role.stores.bonuses.count(0), 1u);
    EXPECT_TRUE(role.stores.technicalInsight);

    FakeCombatRole partner{4};
    ModifierResult partnerResult;
    // A partner takes type 18 but refuses type 2, and the plain function used for the enemy
    // refuses 18 as well. Each gets a role of its own, so nothing the hero stored can affect the
    // checks.
    ApplyCombatModifierToPartner(Make(2, 11, 2), kModifierCollect, partnerResult, partner);
    EXPECT_FALSE(partnerResult.kept);
    EXPECT_TRUE(partner.stores.skillBonusLevels.empty());
    ApplyCombatModifierToPartner(Make(18, 1, 5, 10, 100), kModifierCollect, partnerResult, partner);
    EXPECT_EQ(partner.stores.bonuses.count(1), 1u);

    ModifierResult plain;
    FakeCombatRole enemy{5};
    ApplyCombatModifier(Make(18, 1, 5, 10, 100), kModifierCollect, plain, enemy);
    EXPECT_FALSE(plain.kept);
    EXPECT_FALSE(plain.changed);
    EXPECT_TRUE(enemy.stores.bonuses.empty());
}

TEST_F(CombatModifierTest, StrengthByType)
{
    // Positive means good for the bearer. Whole per cents are measured from 100, so 130 of type 14
    // is 30, and damage taken is turned round, so 150 of type 13 is -50. A set uses the strength
    // in its table row, and a missing set gives 0. The range 4 to 7 of type 18 has the mean 5.5,
    // cut to 5.
    struct Case {
        CombatModifier m;
        int32_t strength;
    } const cases[] = {
        {{13, 2, 150, 0, 0}, -50}, {{7, 0, 0, 2, 0}, -2},  {{0, 1, 8, 0, 0}, 8},    {{11, 0, 0, 0, 0}, 1},
        {{9, 1, 1, 0, 0}, 10},     {{9, 2, 1, 0, 0}, -10}, {{9, 5, 5, 0, 0}, 0},    {{12, 0, 0, 0, 0}, -1},
        {{13, 0, 20, 0, 0}, -20},  {{14, 1, 1, 130, 0}, 30}, {{16, 1, 80, 0, 0}, -20}, {{18, 0, 4, 7, 0}, 5},
        {{23, 0, 90, 0, 0}, -10},  {{27, 5, 100, 0, 0}, -5}, {{28, 5, 80, 0, 0}, 20}, {{99, 1, 1, 1, 1}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(GetCombatModifierStrength(&c.m), c.strength) << "type " << c.m.type;
    EXPECT_EQ(GetCombatModifierStrength(nullptr), 0);
}

TEST_F(CombatModifierTest, DispelAndImmunityMatches)
{
    const CombatModifier poison{9, 2, 1, 0, 0};
    const CombatModifier might{9, 1, 1, 0, 0};
    const CombatModifier bleed{6, 0, -5, 1, 1000};
    const CombatModifier heal{6, 0, 5, 1, 1000};
    const CombatModifier block{30, 0, 0, 0, 0};
    const CombatModifier special{9, 36, 1, 0, 0};
    // After its type, a filter holds the wanted type, the wanted parameter 1 and a sign; -1 in the
    // first two means any. Sign -1 asks for harmful modifiers, 1 for helpful ones and 0 for both.
    // A set is judged by its table strength, so poison with -10 matches the first filter and might
    // with 10 does not.
    struct Case {
        const char* what;
        CombatModifier target, filter;
        bool dispelled, immune;
    } const cases[] = {
        {"every harmful one", poison, {0, -1, -1, -1, 100}, true, true},
        {"no helpful one", might, {0, -1, -1, -1, 100}, false, false},
        {"any of a type", bleed, {0, 6, -1, 0, 100}, true, true},
        {"not another type", bleed, {0, 5, -1, 0, 100}, false, false},
        {"a parameter", bleed, {0, 6, 0, 0, 100}, true, true},
        {"another parameter", bleed, {0, 6, 1, 0, 100}, false, false},
        {"helpful ones only", heal, {0, -1, -1, 1, 100}, true, true},
        {"a set by its code", poison, {0, 9, 2, 0, 100}, true, true},
        {"a block is never resisted", block, {0, -1, -1, 0, 100}, true, false},
        {"nor set 36", special, {0, 9, -1, 0, 100}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same filter is tried as a dispel and as an immunity, so the rows show where the two
        // rules part: type 30 and set 36 can be dispelled but not resisted.
        CombatModifier dispel = c.filter;
        dispel.type = 7;
        CombatModifier immunity = c.filter;
        immunity.type = 8;
        EXPECT_EQ(DispelMatches(&c.target, &dispel), c.dispelled);
        EXPECT_EQ(ImmunityMatches(&c.target, &immunity), c.immune);
        EXPECT_FALSE(DispelMatches(&c.target, &immunity)) << "only a type-7 modifier dispels";
        EXPECT_FALSE(ImmunityMatches(&c.target, &dispel)) << "only a type-8 modifier protects";
    }
    EXPECT_FALSE(DispelMatches(nullptr, &poison));
    EXPECT_FALSE(ImmunityMatches(&poison, nullptr));
}

TEST_F(CombatModifierTest, ADispelAsksTheRoleAndIsNeverKept)
{
    struct DispellingRole : FakeCombatRole {
        using FakeCombatRole::FakeCombatRole;
        // Records what it was asked to dispel and reports success, so the test sees both what
        // reached the role and that its answer becomes the changed flag.
        bool DispelModifiers(const CombatModifier& d) override
        {
            seen = d;
            return true;
        }
        CombatModifier seen;
    } dispeller{9};
    ModifierResult result;
    ApplyCombatModifier(Make(7, -1, -1, -1), kModifierReceive, result, dispeller);
    EXPECT_FALSE(result.kept);
    EXPECT_TRUE(result.changed);
    EXPECT_EQ(dispeller.seen, (CombatModifier{7, -1, -1, -1, 0}));
}

TEST_F(CombatModifierTest, TheEffectOfASetIsItsFileAndHeight)
{
    // Name and height come from set 1's effectName and effectValue. A missing set and a modifier
    // that is no set both give an empty name.
    const auto might = GetCombatModifierEffect(Make(9, 1, 1).get());
    EXPECT_EQ(might.first, "might_glow");
    EXPECT_FLOAT_EQ(might.second, 1.5f);
    EXPECT_EQ(GetCombatModifierEffect(Make(9, 2, 1).get()).first, "") << "\"null\" names no effect";
    EXPECT_EQ(GetCombatModifierEffect(Make(9, 8, 8).get()).first, "");
    EXPECT_EQ(GetCombatModifierEffect(Make(0, 1, 1).get()).first, "");
}

TEST_F(CombatModifierTest, DescriptionsAreBuiltFromTheStringTable)
{
    CTextTableReader strings;
    strings.OpenFromString("34 ~\n36 %\n300 [slash]\n530 phys\n540 HP\n541 MP\n550 Str\n551 Inner\n562 Atk\n"
                           "559 (empty)\n603 self\n606 _chance\n608 :\n609 _of\n610 every_second\n611 effects\n"
                           "612 _gone\n613 _resisted\n614 all\n615 _good\n616 _bad\n617 MOR-lock\n619 taken\n"
                           "626 ;\n662 insight\n");
    graphics.LoadStrings("");   // makes the (empty) table
    graphics.GetTextTable()->ReadStrings(strings);
    // Whole per cents are shown as the difference from 100, so 120 reads +20%. Type 3 takes its
    // chance from parameter 4 and its range from 2 and 3, giving 50% and 4~9. An immunity leaves
    // the chance out when it is 100. A set is described by what it holds, so set 1 reads Str+5,
    // and a set that does not exist gives an empty text.
    struct Case {
        CombatModifier m;
        const char* text;
    } const cases[] = {
        {{0, 0, 5, 0, 0}, "Str+5"},
        {{1, 2, -3, 0, 0}, "Atk-3"},
        {{4, 1, 20, 0, 0}, "Inner+20%"},
        {{6, 0, -2, 2, 1000}, "every_secondHP-2%"},
        {{3, 0, 4, 9, 50}, "self50%_chance:4~9phys"},
        {{7, -1, -1, -1, 0}, "all_bad_of_gone"},
        {{8, 11, -1, 0, 30}, "MOR-lock_of30%_chance_resisted"},
        {{8, 12, -1, 0, 100}, "_of_resisted"},
        {{9, 1, 1, 0, 0}, "Str+5"},
        {{9, 7, 7, 0, 0}, ""},
        {{13, 2, 120, 0, 0}, "taken[slash]phys+20%"},
        {{29, 0, 0, 0, 0}, "insight"},
        {{99, 0, 0, 0, 0}, "(empty)"},
        {{42, 1, 2, 3, 4}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DescribeCombatModifier(&c.m), c.text) << "type " << c.m.type;
    EXPECT_EQ(DescribeCombatModifier(nullptr), "");
}

} // namespace
