/*
 * Checks the C++ functions that call combat formulas in the Lua state numbered 2. The first group
 * loads a small recording script that stores the formula name and arguments in Lua globals, calls
 * the bridge, then reads those globals back to see which formula ran and with what. It also covers
 * role attributes that are changed for the length of a call, a formula that raises an error, and a
 * state with no script loaded. The second group derives from the same fixture but loads the sample
 * game's script and compares real results. In both, the roles must be in the directory before a
 * formula is called, and recorded message boxes reveal script errors.
 */
#include "game/data/FormulaBridge.h"

#include <gtest/gtest.h>

#include "platform/Random.h"
#include "script/LuaScriptManager.h"
#include "tests/game/data/FakeCombatRole.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Records which formula ran with which numbers.
const char* const kRecordingFormulas = R"(
calls = 0
function Record(name, a, b, c, d, e, f)
    last = name
    args = { a1 = a or -1, a2 = b or -1, a3 = c or -1, a4 = d or -1, a5 = e or -1, a6 = f or -1 }
    calls = calls + 1
    return 1
end
function CriticalPhysical(...) return Record("CriticalPhysical", ...) end
function CriticalInner(...) return Record("CriticalInner", ...) end
function ConstPhysicalDamage(...) return Record("ConstPhysicalDamage", ...) end
function ConstInnerDamage(...) return Record("ConstInnerDamage", ...) end
function NonDefendPhysicalDamage(...) return Record("NonDefendPhysicalDamage", ...) end
function NonDefendInnerDamage(...) return Record("NonDefendInnerDamage", ...) end
function NonAttackerPhysicalDamage(...) return Record("NonAttackerPhysicalDamage", ...) end
function NonAttackerInnerDamage(...) return Record("NonAttackerInnerDamage", ...) end
function PhysicalDamage(...) return Record("PhysicalDamage", ...) end
function InnerDamage(...) return Record("InnerDamage", ...) end

function HitOrMiss(a, t, s)
    seen = a.hitRate * 1000 + a.agility
    a.hitRate = 0 a.agility = 0
    return true
end
function IsCritical(a, t, s) seen = a.critical a.critical = 1 error("critical fails") end
function TechnicalDamage(a, t, p1, p2, p3, p4, p5)
    seen = a.attack * 1000 + a.innerAttack
    return p1 + p2 + p3 + p4 + p5
end
)";

// Members are built in the order written and destroyed in reverse. The script manager and the
// message-box recorder therefore exist before the directory installs the script classes, and the
// directory outlives neither of them.
class FormulaBridgeTest : public ::testing::Test {
protected:
    ScriptTest::ScriptDataRoot root;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    FakeRoleDirectory directory;
    FakeCombatRole attacker{1};
    FakeCombatRole target{2};
    SkillData skill;

    void SetUp() override
    {
        directory.Add(attacker);
        directory.Add(target);
        // The base values differ from one another, so a number read back from the script tells
        // which attribute it came from.
        attacker.attributes.hitRate = 50;
        attacker.attributes.agility = 20;
        attacker.attributes.critical = 10;
        attacker.attributes.attack = 40;
        attacker.attributes.innerAttack = 30;
        skill.code = 9;
        // The parameters become 1, 2, 3, 4 and 5, which add up to 15 in the recording
        // TechnicalDamage.
        for (int i = 0; i < 5; ++i) skill.skillParams[i] = i + 1;
    }
    // Called by the tests that need it and not by SetUp, so one test can run with an empty state.
    // A failed ASSERT here leaves this helper but not the calling test.
    void LoadRecording()
    {
        ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("combatFormula", kRecordingFormulas)));
    }
    std::string Last() { return ScriptTest::GlobalText(scripts.GetState(2), "last"); }
    // Counts from 1, as the script's fields a1 to a6 do. The script stores -1 for an argument that
    // was not passed, so a table entry of -1 means the bridge passed fewer arguments.
    int Arg(int i) { return scripts.GetIntVariable(2, "args.a" + std::to_string(i)); }
};

TEST_F(FormulaBridgeTest, TheDamageFlagsAndTheCriticalFlagChooseTheFormula)
{
    LoadRecording();
    // The arguments given to FormulaDamage differ, so args shows which were passed on and in what
    // order. The full formulas get 10, 4, 7, 2, 3, 5; the NonDefend ones lose 4 and 5, the
    // NonAttacker ones keep 4, 7, 5, and the Const ones keep just 7. Flag values 1, 2 and 3 win
    // over the critical flag, while 4 still leads to the ordinary formula.
    struct Case {
        int32_t kind, flags;
        bool critical;
        const char* formula;
        int args[6];
    } cases[] = {
        {0, 0, true, "CriticalPhysical", {10, 4, 7, 2, 3, 5}},
        {1, 0, true, "CriticalInner", {10, 4, 7, 2, 3, 5}},
        {0, 3, false, "ConstPhysicalDamage", {7, -1, -1, -1, -1, -1}},
        {1, 3, true, "ConstInnerDamage", {7, -1, -1, -1, -1, -1}},
        {0, 1, false, "NonDefendPhysicalDamage", {10, 7, 2, 3, -1, -1}},
        {1, 1, true, "NonDefendInnerDamage", {10, 7, 2, 3, -1, -1}},
        {0, 2, false, "NonAttackerPhysicalDamage", {4, 7, 5, -1, -1, -1}},
        {1, 2, true, "NonAttackerInnerDamage", {4, 7, 5, -1, -1, -1}},
        {0, 0, false, "PhysicalDamage", {10, 4, 7, 2, 3, 5}},
        {1, 4, false, "InnerDamage", {10, 4, 7, 2, 3, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        // Record returns 1, so a result of 1.0 shows that a formula ran and its value came back.
        EXPECT_DOUBLE_EQ(1.0, FormulaDamage(10, 4, 7, 2, c.kind, 3, 5, c.flags, c.critical));
        EXPECT_EQ(c.formula, Last());
        for (int i = 0; i < 6; ++i) EXPECT_EQ(c.args[i], Arg(i + 1)) << "argument " << i + 1;
    }
    // Kind 2 has no formula. The unchanged call counter proves that the 0 comes from the bridge
    // and not from a script function.
    const int before = scripts.GetIntVariable(2, "calls");
    EXPECT_DOUBLE_EQ(0.0, FormulaDamage(10, 4, 7, 2, 2, 3, 5, 0, false));
    EXPECT_EQ(before, scripts.GetIntVariable(2, "calls"));
}

TEST_F(FormulaBridgeTest, AttributesAreSwappedForTheCallAndRestoredAfterwards)
{
    LoadRecording();
    // The second number is a percentage and the first is added after it: 50 x 200 / 100 + 5 = 105.
    // Adding first would give 110.
    attacker.paramModifiers[3] = ModifierPair{5, 200};   // hitRate 50 -> 105
    attacker.paramModifiers[4] = ModifierPair{0, 50};    // agility 20 -> 10
    EXPECT_TRUE(FormulaHitOrMiss(&attacker, &target, &skill));
    // HitOrMiss packs both attributes into one number: 105 x 1000 + 10. It then sets both to 0 on
    // the role, so the next two checks also show that the script's own writes are undone.
    EXPECT_EQ(105010, scripts.GetIntVariable(2, "seen"));
    EXPECT_EQ(50, attacker.attributes.hitRate);
    EXPECT_EQ(20, attacker.attributes.agility);

    // Indexes 0 and 1 change the attack values for the call: 40 + 1 = 41 and 30 x 200 / 100 = 60,
    // seen by the script as 41060. Index 2 acts on the returned damage instead.
    attacker.paramModifiers[0] = ModifierPair{1, 100};
    attacker.paramModifiers[1] = ModifierPair{0, 200};
    attacker.paramModifiers[2] = ModifierPair{10, 50};
    // The script returns 15, the sum of the five parameters; half of that plus 10 is 17.5.
    EXPECT_DOUBLE_EQ(10 + 15 * 0.5, FormulaTechnicalDamage(&attacker, &target, &skill));
    EXPECT_EQ(41060, scripts.GetIntVariable(2, "seen"));
    EXPECT_EQ(40, attacker.attributes.attack);
    EXPECT_EQ(30, attacker.attributes.innerAttack);
}

// IsCritical notes the value it sees, 10 + 7 = 17, overwrites the attribute with 1 and then raises
// an error. The bridge has to answer false, put 10 back and show a single box naming the function.
TEST_F(FormulaBridgeTest, AttributesAreRestoredWhenTheFormulaFails)
{
    LoadRecording();
    attacker.paramModifiers[5] = ModifierPair{7, 100};
    EXPECT_FALSE(FormulaIsCritical(&attacker, &target, &skill));
    EXPECT_EQ(17, scripts.GetIntVariable(2, "seen"));
    EXPECT_EQ(10, attacker.attributes.critical);
    ASSERT_EQ(1u, boxes.Boxes().size());
    EXPECT_EQ("Function \"IsCritical\"", boxes.Boxes()[0].caption);
}

// LoadRecording is left out on purpose for this case. A missing formula is quiet, unlike a failing
// one: no message box appears. The game level stays 0 after SetGameLevel(3), since there is no
// script to take it.
TEST_F(FormulaBridgeTest, WithoutAFormulaScriptEveryFormulaGivesZero)
{
    EXPECT_EQ(0, FormulaFireDistance(&attacker, 10, 200, 0, 0));
    EXPECT_FALSE(FormulaHitOrMiss(&attacker, &target, &skill));
    EXPECT_DOUBLE_EQ(0.0, FormulaDamage(10, 4, 7, 2, 0, 3, 5, 0, false));
    EXPECT_EQ(0, GetGameLevel());
    SetGameLevel(3);
    EXPECT_EQ(0, GetGameLevel());
    EXPECT_EQ(50, attacker.attributes.hitRate);
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Every formula against the sample game's formula script.
class SampleFormulaTest : public FormulaBridgeTest {
protected:
    CPackFileSystem* files = nullptr;
    // The base SetUp must run first, because it registers the roles and fills the attributes that
    // are adjusted here. The sample script goes into state 2, where the bridge looks for its
    // formulas.
    void SetUp() override
    {
        FormulaBridgeTest::SetUp();
        ASSERT_EQ(2, scripts.LoadScript(2, TestSupport::SampleDataRoot() + "/Data/Lua/combatFormula.lua"));
        attacker.level = 5;
        target.level = 5;
        target.attributes.defend = 10;
        target.attributes.blockRate = 0;
        // A fixed seed makes the random formulas give the same sequence on each run, so the hit
        // count below is repeatable.
        Sys::SeedRandom(11);
    }
};

TEST_F(SampleFormulaTest, EveryFormulaOfTheSampleScriptRuns)
{
    SetGameLevel(2);
    EXPECT_EQ(2, GetGameLevel());
    // Runs the 16 combinations of kind, flags and critical; each must deal at least 1 damage.
    for (int32_t kind : {0, 1})
        for (int32_t flags : {0, 1, 2, 3})
            for (bool critical : {false, true})
                EXPECT_GE(FormulaDamage(100, 10, 100, 1.0, kind, 5, 5, flags, critical), 1.0);
    EXPECT_DOUBLE_EQ(95.0, FormulaDamage(100, 10, 100, 1.0, 0, 5, 5, 0, false));
    // A critical hit doubles the 95 of the line above. With flags 3 the third argument, 100, comes
    // back as it is, critical or not.
    EXPECT_DOUBLE_EQ(190.0, FormulaDamage(100, 10, 100, 1.0, 0, 5, 5, 0, true));
    EXPECT_DOUBLE_EQ(100.0, FormulaDamage(100, 10, 100, 1.0, 0, 5, 5, 3, true));

    int hits = 0;
    for (int i = 0; i < 200; ++i) hits += FormulaHitOrMiss(&attacker, &target, &skill) ? 1 : 0;
    // Strict bounds on both sides: more than half the tries hit, yet at least one misses.
    EXPECT_GT(hits, 100);
    EXPECT_LT(hits, 200);
    EXPECT_FALSE(FormulaBlockOrNot(&attacker, &target, &skill));
    // The outcome is not compared. The call just has to run without a message box, which the last
    // check of this test covers.
    FormulaIsCritical(&attacker, &target, &skill);
    EXPECT_FALSE(FormulaAutoKillOrNot(&attacker, &target, &skill));
    EXPECT_GE(FormulaTechnicalDamage(&attacker, &target, &skill), 1.0);
    EXPECT_EQ(37, FormulaPublicModDamage(&attacker, &target, 37, 9));

    attacker.attributes.str = 10;
    attacker.attributes.vit = 10;
    // The order matters: the first call raises str from 10 to 12 and the second works with the
    // raised value. Since they add to the record, repeating them would add again.
    FormulaRoleBasicParam(&attacker);
    FormulaRoleParam(&attacker);
    // Both add to what the record holds: attack 40 + 2 x 12 (str) + 5 (level).
    EXPECT_EQ(12, attacker.attributes.str);
    // The terms are 60 + 120 + 8 + 40 = 228.
    EXPECT_EQ(60 + 12 * 10 + 2 * 4 + 5 * 8, attacker.attributes.maxHP);
    EXPECT_EQ(69, attacker.attributes.attack);
    EXPECT_EQ(100, attacker.attributes.attackSpeed);
    EXPECT_GT(attacker.attributes.HPRecover, 0);

    // From here on the expected numbers belong to the sample script, so a change of its formulas
    // has to be matched here.
    EXPECT_EQ(2, FormulaDamageMOR(&target, 30, 200));
    EXPECT_EQ(1, FormulaComboMOR(&target, 1, 2));
    EXPECT_DOUBLE_EQ(1.0, FormulaCommonAttackMorBonus(&attacker));
    EXPECT_DOUBLE_EQ(1000.0, FormulaRageTime(&attacker));
    EXPECT_EQ(1500, FormulaComboStoreTime(&attacker, 3));
    EXPECT_EQ(950, FormulaComboValidTime(&attacker, 3));
    EXPECT_EQ(4, FormulaComponentLevel(3, 12, 2));
    EXPECT_FALSE(FormulaDecompoundOrNot(1, 2, 3));
    EXPECT_EQ(1, FormulaBonusItem(2, 50));
    EXPECT_EQ(40, FormulaEXP(40, &attacker, &target));
    EXPECT_EQ(3, FormulaSkillPoint(3, &attacker, &target));
    EXPECT_EQ(10000, FormulaSkillSetValidTime(&attacker));
    EXPECT_EQ(5, FormulaLevelUpAbilityPoint(&attacker));
    EXPECT_EQ(1, FormulaLevelUpSkillPoint(&attacker));
    EXPECT_EQ(60, FormulaRagingGameSpeed());
    EXPECT_DOUBLE_EQ(1.0, FormulaRageStepPower(1, 2, 3));
    EXPECT_EQ(200, FormulaFireDistance(&attacker, 10, 200, 0, 0));
    EXPECT_EQ(30, FormulaModHPChange(&attacker, 30));
    EXPECT_EQ(-5, FormulaModMPChange(&attacker, -5));
    EXPECT_EQ(20, FormulaStoreSkillFadeSpeed(&attacker, 50, 100));
    EXPECT_EQ(1000, FormulaStoreSkillFadeDelay(&attacker, 50, 100));
    EXPECT_EQ(5000, FormulaStandByActionTimeInterval(1200));
    EXPECT_EQ(30000, FormulaPartnerCoolDownTime(301));
    EXPECT_EQ(500, FormulaScheduleStartingDelay(true));
    EXPECT_EQ(0, FormulaScheduleStartingDelay(false));
    EXPECT_TRUE(FormulaCheckAngleTechnical(180.0, &attacker, &target));
    EXPECT_DOUBLE_EQ(1.0, FormulaAngleTechnicalPower(180.0, &attacker, &target));
    // Colours come back as signed 32-bit numbers, so the unsigned literal is cast before the
    // comparison; here it equals -1.
    EXPECT_EQ(static_cast<int32_t>(0xFFFFFFFFu), FormulaItemColor(1001, 1, 0));
    EXPECT_EQ(500, FormulaHateUpdateInterval(&target, 2));
    EXPECT_EQ(10000, FormulaHateRefreshInterval(&target));
    EXPECT_TRUE(FormulaChangeTargetOrNot(&target, &attacker, &attacker, 10, 20));
    EXPECT_EQ(150, FormulaHoldAttackDistance(&attacker, 1, 150));
    EXPECT_EQ(0, FormulaCombatRoleType(&target));
    EXPECT_EQ(5, FormulaDropLevel(&target));
    EXPECT_EQ(5, FormulaDropValue(&target));
    const DropRandBounds bounds = FormulaDropRandBounds(5);
    EXPECT_EQ(0, bounds.valMin);
    EXPECT_EQ(100, bounds.valMax);
    EXPECT_EQ(0, bounds.oddsMin);
    EXPECT_EQ(100, bounds.oddsMax);
    EXPECT_EQ(250, FormulaDropRate(&target, 250, 2001));
    EXPECT_EQ(static_cast<int32_t>(0xFFFFFFFFu), FormulaRoleNameColor(&target));
    EXPECT_EQ(static_cast<int32_t>(0xFF808080u), FormulaMissionColor(1, 0, 0, 2));
    EXPECT_DOUBLE_EQ(1.0, FormulaRandomEquipPriceFactor(12, 10, 12, 100));
    EXPECT_EQ(110, FormulaHitCountsExp(15, 100, 0, 500));
    // The first number is tested against the range given by the other two: 150 lies within 100 to
    // 200, 250 does not.
    EXPECT_TRUE(FormulaCheckWeakness(150, 100, 200));
    EXPECT_FALSE(FormulaCheckWeakness(250, 100, 200));

    // Script errors in any of the calls above would have left a box. The caption is read just when
    // the check fails, so an empty list is not indexed.
    EXPECT_TRUE(boxes.Boxes().empty()) << boxes.Boxes()[0].caption;
}

} // namespace
