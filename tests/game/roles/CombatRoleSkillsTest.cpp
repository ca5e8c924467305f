/*
 * Checks what a combat role's skills do to the role, its target and its movement, from cooldowns
 * and passives to combos, chained attacks and floating names. Each test makes its roles on a
 * shared battlefield, mostly starts a skill with UseSkill or PerformAttack, and reads the state
 * back. Costs, on-attack gains and attack modifiers show as soon as the call returns, while blows,
 * delayed heals and endings need Run or Frame to move the clock. Tables, attacks and scripts must
 * be loaded before the role or call that depends on them. Tests that make roles in a loop remove
 * them after each case.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "effects/screen/Effect2DManager.h"
#include "game/data/Attack.h"
#include "game/data/RoleDataLuaProxy.h"
#include "game/roles/MainRole.h"
#include "tests/game/roles/FightTestSupport.h"

namespace {

using ModifierPtr = std::shared_ptr<CombatModifier>;

// Builds a modifier from its type and up to four numbers, those left out being 0, in the shared
// pointer that ApplyBadBuffer is given.
ModifierPtr Make(int32_t type, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0)
{
    return std::make_shared<CombatModifier>(CombatModifier{type, p1, p2, p3, p4});
}

// What the tests use without declaring it, such as Now, Run, Frame, Fighter, Wolf, roles and
// attacks, comes from Battlefield.
class CombatRoleSkillsTest : public FightTest::Battlefield {};

TEST_F(CombatRoleSkillsTest, ASkillIsReadyAtOnceAndThenAfterItsCooldownAsThePairsAdjustIt)
{
    // Reductions add up and do not multiply: two pairs of 50 take 50 + 50 from 100 and leave 0 per
    // cent of the 4000 ms, where multiplying would leave 1000.
    struct Case {
        const char* name;
        int32_t percents[2];   // cooldown pairs in per cent; 100: none
        int32_t length;
    } const cases[] = {
        {"none", {100, 100}, 4000},
        {"one halving pair", {50, 100}, 2000},
        {"two halving pairs", {50, 50}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPartnerRole* hero = Fighter(100, 100);
        for (int32_t percent : c.percents)
            if (percent != 100) hero->ApplyBadBuffer(Now(), 0, Make(15, 1, 1, percent, -1));
        // The second value is the length, known before any use; the first is the time at which the
        // skill is ready again.
        EXPECT_EQ(hero->GetSkillCooldown(2).second, c.length);
        EXPECT_EQ(hero->GetSkillCooldown(2).first, 0u) << "never used";
        EXPECT_TRUE(hero->CanUseSkill(2, Now()));
        ASSERT_TRUE(hero->UseSkill(2, -1, 140, 100, 1.0f, false));
        // UseSkill does not move the clock, so this is the moment the cooldown is counted from.
        const uint32_t used = Now();
        EXPECT_EQ(hero->GetMP(), hero->GetMaxMP() - 10) << "the MP cost";
        EXPECT_EQ(hero->GetSkillCooldown(2).first, used + uint32_t(c.length));
        // 2010 ms is past the halved cooldown of 2000 but short of the full 4000, so only the
        // first case is still refused here. The 4000 ms after it bring that one past its end too.
        Run(2010);   // the spin's window has passed
        EXPECT_EQ(hero->CanUseSkill(2, Now()), c.length <= 2010);
        Run(4000);
        EXPECT_TRUE(hero->CanUseSkill(2, Now()));
        roles.RemoveRole(hero->GetRoleId());
    }
}

// Reads the row before the fighter is made, because the level set at its making is what learns the
// passives.
TEST_F(CombatRoleSkillsTest, AKnownSkillsPassivesAdjustTheOtherSkillsAndTheAttributesUntilItIsForgotten)
{
    // Heal (5), which the fighter knows, carries one entry of each passive kind.
    data.Read(&CGameDataTableLoader::ReadSkillTable,
              "5 1 Heal 50 30,10,0,0,0 20 1 8000 0 0 -1 4 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0 "
              "6,2,1,0,50 7,1,2,10,100 8,-1,-1,-1,0,5,100 9,1,-1,-1,9,0,150 5,0,1,2,50,0,0 5,1,1,2,7,0,0\n");
    CPartnerRole* fighter = Fighter(100, 100);
    const SkillData* slash = fighter->GetSkill(1);
    const SkillData* whirl = fighter->GetSkill(2);   // both taken again from the hero below
    ASSERT_NE(slash, nullptr);
    ASSERT_NE(whirl, nullptr);
    // The pair is read when the array is built, not when check runs, so each array has to stand
    // after the change it is meant to show.
    struct Case {
        const char* name;
        ModifierPair pair;
        ModifierPair expected;
    };
    // The parameter takes arrays of exactly six cases, so a case added to one list must be matched
    // in the other.
    auto check = [](const Case (&cases)[6]) {
        for (const Case& c : cases) {
            EXPECT_EQ(c.pair.add, c.expected.add) << c.name;
            EXPECT_EQ(c.pair.percent, c.expected.percent) << c.name;
        }
    };
    // Its level set when it was made learned them.
    const Case learned[] = {
        {"the whirl's cooldown (kind 6)", fighter->GetSkillUseModifier(whirl, 1), {0, 50}},
        {"the slash's cooldown", fighter->GetSkillUseModifier(slash, 1), {0, 100}},
        {"the slash's final damage (kind 7)", fighter->GetSkillParamModifier(slash, 2, false), {10, 100}},
        {"every skill's MP cost (kind 8)", fighter->GetSkillUseModifier(slash, 0), {5, 100}},
        {"a case-1 skill's damage percent (kind 9)", fighter->GetSkillParamModifier(whirl, 9, false), {0, 150}},
        {"a case-0 skill's damage percent", fighter->GetSkillParamModifier(slash, 9, false), {0, 100}},
    };
    check(learned);
    // The whirl's 4000 ms at the 50 per cent of kind 6.
    EXPECT_EQ(fighter->GetSkillCooldown(2).second, 2000);
    // The fighter's own 20 and the 50 of the first kind 5 entry.
    EXPECT_EQ(fighter->GetAttributes().attack, 70) << "the standing passive (kind 5, always)";
    EXPECT_TRUE(fighter->HasMoveStatePassives());
    // The walk only has to begin: the second kind 5 entry adds its 7 at once, 70 + 7 = 77, and
    // stopping takes it away again.
    ASSERT_TRUE(fighter->MoveTo(400, 100, true));
    EXPECT_EQ(fighter->GetAttributes().attack, 77) << "and the one that holds while moving";
    fighter->StopIfMoving();
    EXPECT_EQ(fighter->GetAttributes().attack, 70);

    // Forgotten (the hero's skill points reset, his Heal back at level 0):
    // the rebuild drops what it gave.
    CMainRole* hero = roles.CreateMainRole(1, 1, -1);
    ASSERT_NE(hero, nullptr);
    // Skill 5 brings the passives and the attack of 70; 1 and 2 are the slash and the whirl that
    // the queries ask about.
    for (const int32_t code : {1, 2, 5}) hero->LearnSkill(code);
    EXPECT_EQ(hero->GetAttributes().attack, 70);
    hero->ResetSkillPoint();
    // Only Heal stays forgotten. The other two are learned again so that GetSkill finds them, and
    // what is missing now is what Heal gave.
    hero->LearnSkill(1);
    hero->LearnSkill(2);
    slash = hero->GetSkill(1);
    whirl = hero->GetSkill(2);
    ASSERT_NE(slash, nullptr);
    ASSERT_NE(whirl, nullptr);
    // The same six questions as before, each now answered by the neutral pair.
    const Case forgotten[] = {
        {"the whirl's cooldown", hero->GetSkillUseModifier(whirl, 1), {0, 100}},
        {"the slash's cooldown", hero->GetSkillUseModifier(slash, 1), {0, 100}},
        {"the slash's final damage", hero->GetSkillParamModifier(slash, 2, false), {0, 100}},
        {"every skill's MP cost", hero->GetSkillUseModifier(slash, 0), {0, 100}},
        {"a case-1 skill's damage percent", hero->GetSkillParamModifier(whirl, 9, false), {0, 100}},
        {"a case-0 skill's damage percent", hero->GetSkillParamModifier(slash, 9, false), {0, 100}},
    };
    check(forgotten);
    // 70 less the 50 of the standing passive.
    EXPECT_EQ(hero->GetAttributes().attack, 20);
    EXPECT_FALSE(hero->HasMoveStatePassives());
}

TEST_F(CombatRoleSkillsTest, AnAttackSpeedOf150PlaysTheSwingAt1point5AndOpensTwoThirdsOfAWindow)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(160, 100);
    // Written straight into the attributes, and before UseSkill, which works out the swing and the
    // window from it.
    hero->GetAttributes().attackSpeed = 150;
    ASSERT_TRUE(hero->UseSkill(1, wolf->GetRoleId(), -1, -1, 1.0f, false));
    EXPECT_EQ(hero->GetCurrentAction(), 3);
    // 2000 / 1.5 is 1333.3 and the fraction is dropped; the window's 200 / 1.5 becomes 133 in the
    // same way.
    EXPECT_EQ(hero->GetAttackLength(), 1333) << "a 2 s swing at 1.5";
    EXPECT_TRUE(hero->IsAttacking(Now()));
    const std::shared_ptr<CAttack>& attack = hero->GetCurrentAttack();
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->data->areas[0].workTime, 133) << "200 ms at 1.5";
    EXPECT_FALSE(hero->UseSkill(1, wolf->GetRoleId(), -1, -1, 1.0f, false)) << "still attacking";
    // Just past the 1333 ms of the swing.
    Run(1340);
    EXPECT_FALSE(hero->IsAttacking(Now()));
    EXPECT_EQ(hero->GetCurrentAttack(), nullptr) << "the window ended and the attack was let go";
    Frame(10);
    for (const auto& running : attacks.GetRunningAttacks())
        EXPECT_NE(running->attackerId, hero->GetRoleId()) << "the manager dropped it (the wolf's bites may run)";
}

// A bite that still needs a turn is refused, not queued: UseSkill returns false and has to be
// called again.
TEST_F(CombatRoleSkillsTest, AnEnemyTurnsBeforeItBitesUnlessTheSkillNeedsNoFacing)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    wolf->TurnTo(0.2f + 3.14159265f, true, 1200);
    wolf->SetTurnSpeed(1200);
    EXPECT_FALSE(wolf->UseSkill(3, hero->GetRoleId(), -1, -1, 1.0f, false)) << "it turns first";
    // At speed 0 the turn takes no time, so the same call now goes through.
    wolf->SetTurnSpeed(0);
    EXPECT_TRUE(wolf->UseSkill(3, hero->GetRoleId(), -1, -1, 1.0f, false)) << "an immediate turn faces it";
}

TEST_F(CombatRoleSkillsTest, ANegativeTurnSpeedIsTheRolesOwnAndZeroTurnsAtOnce)
{
    CEnemyRole* wolf = Wolf(140, 100);
    // A negative speed is not stored as such: GetTurnSpeed reads back the role's own speed, 1200
    // for the wolf. Zero is a real value and not a request for the default.
    const struct {
        int32_t set, read;
    } cases[] = {{-1, 1200}, {-5, 1200}, {0, 0}, {600, 600}};
    for (const auto& c : cases) {
        wolf->SetTurnSpeed(c.set);
        EXPECT_EQ(wolf->GetTurnSpeed(), c.read) << c.set;
    }
}

// Both calls name the dead wolf and also give the point 140, 100. Skill 1 needs a living target
// and fails, while skill 2 goes to the point.
TEST_F(CombatRoleSkillsTest, AimingAtADeadTargetFailsForASingleTargetSkillAndHitsThePointForAnArea)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    wolf->Die(static_cast<int32_t>(Now()), -1);
    EXPECT_FALSE(hero->PerformAttack(wolf->GetRoleId(), 140, 100, hero->GetSkill(1), 1.0f, false));
    EXPECT_TRUE(hero->PerformAttack(wolf->GetRoleId(), 140, 100, hero->GetSkill(2), 1.0f, false));
}

TEST_F(CombatRoleSkillsTest, AHealAimedAtAFoeHealsTheCaster)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // Both start low, so that a heal given to either of them would show.
    hero->SetHP(10);
    wolf->SetHP(10);
    ASSERT_TRUE(hero->UseSkill(5, wolf->GetRoleId(), -1, -1, 1.0f, false));
    // Heal gives 30 and 10 per cent of the maximum HP. With a maximum of 200, say, that is 10 + 30
    // + 20 = 60.
    EXPECT_EQ(hero->GetHP(), 10 + 30 + hero->GetMaxHP() * 10 / 100);
    EXPECT_EQ(wolf->GetHP(), 10);
}

TEST_F(CombatRoleSkillsTest, ARoleWithoutEnoughMPOrWhileHurtCannotUseTheSkill)
{
    CPartnerRole* hero = Fighter(100, 100);
    hero->SetMP(5);
    EXPECT_FALSE(hero->CanUseSkill(2, Now())) << "10 MP needed";
    // With the MP back above the cost, only the hurt window is left to refuse the skill.
    hero->SetMP(50);
    hero->SetHurtWindow(Now(), 100);
    EXPECT_FALSE(hero->CanUseSkill(2, Now()));
    // Asked for a time after the 100 ms hurt window, so that not knowing the skill is the only
    // reason left.
    EXPECT_FALSE(hero->CanUseSkill(3, Now() + 200)) << "a skill it does not know";
}

// Skill 11 lends 50 attack while its attack runs. The test ends that attack both ways, by time and
// by cancelling.
TEST_F(CombatRoleSkillsTest, ASkillsAttackModifierLastsExactlyAsLongAsItsAttack)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    EXPECT_EQ(hero->GetAttributes().attack, 20);
    // Taken before the skill, so that the damage of the blow can be worked out from it.
    const int32_t full = wolf->GetHP();
    ASSERT_TRUE(hero->UseSkill(11, wolf->GetRoleId(), -1, -1, 1.0f, false));
    EXPECT_EQ(hero->GetAttributes().attack, 70);
    ASSERT_EQ(hero->GetSkillAttackModifiers().size(), 1u);
    // The rebuild starts the attributes over and must add the running modifier again exactly once:
    // 70, neither 20 nor 120.
    hero->RecalcAttributes(false);
    EXPECT_EQ(hero->GetAttributes().attack, 70) << "a rebuild meanwhile keeps it, once";
    Run(300);
    EXPECT_EQ(full - wolf->GetHP(), 68) << "the blow hits with attack 70";
    // With the 300 ms before, this makes 2100 ms, by which time the attack is over.
    Run(1800);
    EXPECT_FALSE(hero->IsAttacking(Now()));
    EXPECT_EQ(hero->GetAttributes().attack, 20) << "gone with the attack";
    EXPECT_TRUE(hero->GetSkillAttackModifiers().empty());

    ASSERT_TRUE(hero->UseSkill(11, wolf->GetRoleId(), -1, -1, 1.0f, false));
    EXPECT_EQ(hero->GetAttributes().attack, 70);
    // No time passes between the start and the cancelling, so the modifier cannot have run out by
    // itself.
    hero->CancelAttack(-1);
    EXPECT_EQ(hero->GetAttributes().attack, 20) << "a cancelled attack takes it along";
}

// Run(290) and Run(20) stand on either side of the 300 ms catch, which pins the heal to that
// moment and not to the start of the skill.
TEST_F(CombatRoleSkillsTest, AHealWithAnAttackReachesItsReceiverWhenTheAttacksCatchFires)
{
    CPartnerRole* hero = Fighter(100, 100);
    CPartnerRole* friendly = Fighter(160, 100);
    friendly->SetHP(10);
    ASSERT_TRUE(hero->UseSkill(12, friendly->GetRoleId(), -1, -1, 1.0f, false));
    EXPECT_EQ(friendly->GetHP(), 10) << "not yet: the catch fires at 300 ms";
    Run(290);
    EXPECT_EQ(friendly->GetHP(), 10);
    Run(20);
    EXPECT_EQ(friendly->GetHP(), 10 + 30 + friendly->GetMaxHP() * 10 / 100);
    EXPECT_EQ(hero->CatchTarget(-1, hero->GetPosition(), hero->GetSkill(1), 1.0f), -1) << "no catch for a blow";
}

TEST_F(CombatRoleSkillsTest, TheHerosHitComboEndsInFinishHitOnceItsValidTimePassesWithoutAHit)
{
    // The script keeps both what FinishHit was given and how often it was called, so that a second
    // call would be noticed even with the same count.
    scripts.LoadScript(ScriptSlot::kNameTitle, root.AddScript("NameTitle", R"(
finished = 0
calls = 0
function FinishHit(hits) finished = hits; calls = calls + 1 end
)"));
    CMainRole* hero = roles.CreateMainRole(1, 1, 0);
    ASSERT_NE(hero, nullptr);
    Frame(10);
    const uint32_t start = Now();
    // The second hit, 1500 ms later, starts the 2000 ms of valid time again, so the combo runs
    // until 1500 + 2000 = 3500 ms after start and not until 2000.
    hero->AddHits(1, start);
    Run(1500);
    hero->AddHits(1, Now());
    EXPECT_EQ(hero->GetComboHits(), 2);
    EXPECT_EQ(hero->GetHitComboValidTime(), 2000);
    while (Now() < start + 3500) Frame(10);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kNameTitle, "calls"), 0) << "at 3500 ms the combo still holds";
    // The limit itself still counts as valid; the frame at 3510 ms is the first one past it.
    Frame(10);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kNameTitle, "finished"), 2);
    EXPECT_EQ(hero->GetComboHits(), 0);
    // More than another valid time goes by without a hit, and an ended combo must not be reported
    // again.
    Run(3000);
    EXPECT_EQ(scripts.GetIntVariable(ScriptSlot::kNameTitle, "calls"), 1) << "once";
}

TEST_F(CombatRoleSkillsTest, TheHerosLandedBlowsCountInHisHitCombo)
{
    CMainRole* hero = roles.CreateMainRole(1, 1, 0);
    ASSERT_NE(hero, nullptr);
    // The main role made here is given its skill and its place by hand before it can strike the
    // wolf.
    hero->LearnSkill(1);
    hero->SetMapPosition(VyLib::IntPos(100, 100));
    CEnemyRole* wolf = Wolf(140, 100);
    ASSERT_TRUE(hero->UseSkill(1, wolf->GetRoleId(), -1, -1, 1.0f, false));
    // The count rises when the blow lands and not when the skill starts, so the clock has to move
    // first.
    Run(300);
    EXPECT_EQ(hero->GetComboHits(), 1);
}

TEST_F(CombatRoleSkillsTest, AnAttackFiresTheOnAttackModifiersForEveryCaseAndForItsOwnCaseOnly)
{
    // On-attack MP gains: 1 for every case, 4 for case 0, 16 for case 12.
    struct Case {
        const char* name;
        int32_t skill;
        int32_t gained;
    } const cases[] = {
        {"Slash, case 0", 1, 1 + 4},
        {"Pierce, case 12", 8, 1 + 16},
        {"Knock, case 13: only the one for every case", 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPartnerRole* hero = Fighter(100, 100);
        CEnemyRole* wolf = Wolf(140, 100);
        // The last number of each modifier is the skill case it answers to, with -1 for every
        // case.
        hero->ApplyBadBuffer(Now(), 0, Make(25, 7, 1, 0, -1));
        hero->ApplyBadBuffer(Now(), 0, Make(25, 7, 4, 0, 0));
        hero->ApplyBadBuffer(Now(), 0, Make(25, 7, 16, 0, 12));
        hero->RecalcAttributes(false);
        EXPECT_EQ(hero->GetMP(), hero->GetMaxMP()) << "registering them changes nothing";
        // From 0 the MP afterwards is the gain itself. It is read without moving the clock, so the
        // modifiers fire when the attack starts, not when it lands.
        hero->SetMP(0);
        const int32_t wolfMP = wolf->GetMP();
        ASSERT_TRUE(hero->UseSkill(c.skill, wolf->GetRoleId(), -1, -1, 1.0f, false));
        EXPECT_EQ(hero->GetMP(), c.gained);
        EXPECT_EQ(wolf->GetMP(), wolfMP) << "the attacker's own modifiers";
        roles.RemoveRole(hero->GetRoleId());
        roles.RemoveRole(wolf->GetRoleId());
    }
}

TEST_F(CombatRoleSkillsTest, AnOnAttackShareOfTheCurrentMPIsNotCappedAtOnePointAndAFailedAttackFiresNothing)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // Gives 50 per cent of the current MP, unlike the fixed points of the test above.
    hero->ApplyBadBuffer(Now(), 0, Make(25, 4, 50, 0, -1));
    hero->SetMP(20);
    wolf->Die(static_cast<int32_t>(Now()), -1);
    EXPECT_FALSE(hero->UseSkill(1, wolf->GetRoleId(), -1, -1, 1.0f, false)) << "no living target";
    EXPECT_EQ(hero->GetMP(), 20);
    ASSERT_TRUE(hero->UseSkill(2, -1, 140, 100, 1.0f, false));
    // The order shows too: the gain comes first, 20 + 10 - 10 = 20, where paying first would give
    // 10 + 5 = 15.
    EXPECT_EQ(hero->GetMP(), 20 + 10 - 10) << "half of the 20 (1 if capped), then Whirl's cost";
}

TEST_F(CombatRoleSkillsTest, AnAttackSkillsKindTwoAndKindThreeEffectsActOnTheAttacker)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // Works on a copy, so that the added entries do not end up in the skill the role holds.
    SkillData slash = *hero->GetSkill(1);
    slash.skillEntries.push_back(SkillEntry{{2, 0, 0, 0, 5, 0, 0}});   // strength +5 for good
    slash.skillEntries.push_back(SkillEntry{{3, 0, 6, 7, 3, 0, 0}});   // MP +3 at once
    hero->SetMP(0);
    const int32_t wolfMP = wolf->GetMP();
    ASSERT_TRUE(hero->PerformAttack(wolf->GetRoleId(), -1, -1, &slash, 1.0f, false));
    // Five points of strength raise the attack from 20 to 30, two for each point.
    EXPECT_EQ(hero->GetAttributes().attack, 30);
    EXPECT_EQ(hero->GetMP(), 3);
    EXPECT_EQ(wolf->GetAttributes().attack, 10);
    EXPECT_EQ(wolf->GetMP(), wolfMP);
}

TEST_F(CombatRoleSkillsTest, ABusyRoleWaitsToWalkAndADeadOneNeitherWalksNorStops)
{
    // Attacking and hurt roles refuse to walk but can still be put somewhere else; only death
    // refuses both.
    struct Case {
        const char* state;
        bool pathWalk;   // MoveTo with its flag: a walk along a path
        bool step;       // MoveTo without: the role is put at the point
        bool byDirection;
    } const cases[] = {
        {"free", true, true, true},
        {"attacking", false, true, false},
        {"hurt", false, true, false},
        {"dead", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        CPartnerRole* role = Fighter(100, 100);
        CEnemyRole* wolf = Wolf(140, 100);
        const std::string state = c.state;
        // Each state is brought about by the role's own methods, so the moves meet what a fight
        // would leave behind. The free case needs nothing.
        if (state == "attacking") ASSERT_TRUE(role->UseSkill(1, wolf->GetRoleId(), -1, -1, 1.0f, false));
        if (state == "hurt") role->ExtendHurtWindow(Now(), 1000);
        if (state == "dead") role->Die(static_cast<int32_t>(Now()), -1);
        // Read after the state is set, so that for a dead role it is the death action, which
        // stopping must not replace.
        const int32_t action = role->GetCurrentAction();

        EXPECT_EQ(role->MoveTo(400, 100, true), c.pathWalk);
        EXPECT_EQ(role->IsMoving(), c.pathWalk);
        // Ends the path walk of the free case, so that WalkDirection is tried from a standstill.
        role->StopIfMoving();
        EXPECT_EQ(role->WalkDirection(2), c.byDirection);
        role->StopMove();
        if (state == "dead") EXPECT_EQ(role->GetCurrentAction(), action) << "the death action stays";
        EXPECT_FALSE(role->IsMoving());
        role->MoveTo(100, 300, false);
        // Compared as a bool because the dead role is expected not to be there.
        EXPECT_EQ(role->GetPosition() == VyLib::IntPos(100, 300), c.step);
        roles.RemoveRole(role->GetRoleId());
        roles.RemoveRole(wolf->GetRoleId());
    }
}

TEST_F(CombatRoleSkillsTest, ARoleAScriptLeavesWithoutHPDiesInItsNextFrame)
{
    CEnemyRole* wolf = Wolf(140, 100);
    ASSERT_NE(wolf->GetLuaProxy(), nullptr);
    // The proxy only writes the value. Death is noticed in the role's next frame, so the wolf
    // stands at 0 HP without being dead until then.
    wolf->GetLuaProxy()->SetHP(0);   // the script's "HP" property
    EXPECT_FALSE(wolf->IsDead());
    Frame(10);
    EXPECT_TRUE(wolf->IsDead());
    EXPECT_EQ(wolf->GetCurrentAction(), 20);
}

TEST_F(CombatRoleSkillsTest, ASkillOfTheCasesThatShowTheirNameFloatsItOverTheRoleForAMomentAndTheRestDoNot)
{
    // Nothing hands this manager to the roles; it only has to exist while they use their skills.
    CEffect2DManager screen;
    data.Read(&CGameDataTableLoader::ReadSkillTable,
              "21 1 Bash 1 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
              "22 1 null 1 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n");
    // Read again so that role 1 also knows skill 22, and before Fighter makes a role from it.
    data.Read(&CGameDataTableLoader::ReadRoleTable,
              "1 1 10 0 0 6 8 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1,2,5,8,9,11,12,21,22\n");
    // Skills 1 and 8 are of cases that show no name, and 22 has null in its name column. All three
    // must still succeed without a text.
    const struct {
        int32_t skill;
        const char* shown;   // null: nothing floats
    } cases[] = {{2, "Whirl"}, {5, "Heal"}, {11, "Rush"}, {1, nullptr}, {8, nullptr}, {22, nullptr}};
    for (const auto& c : cases) {
        CPartnerRole* role = Fighter(100, 100);
        CEnemyRole* wolf = Wolf(140, 100);
        // Texts of earlier cases may still be there, so only the difference counts.
        const size_t before = screen.GetFloatingTexts().size();
        // Gives both a target and a point, so that one call serves single-target and area skills
        // alike.
        ASSERT_TRUE(role->UseSkill(c.skill, wolf->GetRoleId(), 140, 100, 1.0f, false)) << c.skill;
        const auto& texts = screen.GetFloatingTexts();
        if (!c.shown) {
            EXPECT_EQ(texts.size(), before) << c.skill;
        } else if (texts.size() == before + 1) {
            const FloatingText& text = texts.back();
            EXPECT_EQ(text.text, c.shown);
            EXPECT_EQ(text.position, role->GetHeadPosition());
            EXPECT_EQ(text.duration, 1200);
            EXPECT_TRUE(text.mapAnchored);
        } else {
            ADD_FAILURE() << c.skill << " floats " << texts.size() - before << " texts";
        }
        roles.RemoveRole(role->GetRoleId());
        roles.RemoveRole(wolf->GetRoleId());
    }
}

TEST_F(CombatRoleSkillsTest, AChainedAttackBlendsInOverTheStartOfItsChainedFormAndItsWindowLosesIt)
{
    // Attack 1 in a chained form from 200 ms: the chain starts 100 ms on and
    // skips the first 200 ms of the swing.
    UseAttacks(R"(<ZOLTAttackData>
<AttackData attackCode="1" minRange="0" maxRange="90" fastStart="200" fastEnd="600">
  <AttackArea workTime="400" hurtTime="300" />
</AttackData>
</ZOLTAttackData>)");
    // Made after UseAttacks, so that the role fights with the chained form given above.
    CPartnerRole* role = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    ASSERT_TRUE(role->UseSkill(1, wolf->GetRoleId(), -1, -1, 1.0f, false));
    EXPECT_EQ(role->GetAttackLength(), 2000) << "the swing whole";
    Run(600);
    // 600 ms into the swing a chained attack is allowed, although the swing of 2000 ms is not
    // over.
    ASSERT_TRUE(role->CanChainAttack(Now()));
    const uint32_t chained = Now();
    // The last argument asks for the chained form; the first attack passed false and played whole.
    ASSERT_TRUE(role->UseSkill(1, wolf->GetRoleId(), -1, -1, 1.0f, true));
    EXPECT_EQ(role->GetAttackStart(), chained);
    // The 100 ms of lead are added and the 200 ms skipped are taken off: 1900.
    EXPECT_EQ(role->GetAttackLength(), 2000 + 100 - 200);
    // The fake model records the blend it was last given, which is the same 100 ms as the lead.
    const auto* model = dynamic_cast<RoleTest::FakeModel*>(role->GetModel());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->lastBlend, 100) << "blended in";
}

} // namespace
