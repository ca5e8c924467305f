/*
 * Checks how an enemy gathers hate from the hits it takes and how its controller picks a target
 * from it. Strike lands a blow directly and the hate list changes at once; Play then runs the game
 * time in which the controller drops stale entries, clears the list at its interval and may turn
 * to another role. Script globals such as g_block and g_change decide how a hit ends and whether a
 * turn is allowed, so tests set them before the strike or the frames they should affect.
 */
#include <gtest/gtest.h>

#include "game/data/Attack.h"
#include "tests/game/roles/RoleKindsSupport.h"

namespace {

using RoleKindsTest::NotingAI;

class EnemyRoleTest : public RoleKindsTest::KindsField {
protected:
    // A wolf steered by the noting controller, and the blows of a fighter.
    CEnemyRole* HuntingWolf(int32_t x, int32_t y)
    {
        CEnemyRole* wolf = Wolf(x, y);
        wolf->SetAI(kNoting);
        return wolf;
    }
    // One slash of the attacker landing on the target, scaled by `power`
    // per cent (18 damage at 100 on a wolf).
    void Strike(CCombatRole* attacker, CCombatRole* target, int32_t power = 100)
    {
        // The attack is a local object handed straight to the target, so no swing or work time
        // passes and its effect is there when Strike returns.
        CAttack attack(nullptr, attacker->GetSkill(1), attacker->GetRoleId(), -1, Now(), 0.0f, 1.0f, 1.0f,
                       attacker->GetPosition());
        target->TakeAttack(attack, power, 0);
    }
    int32_t TargetOf(const CEnemyRole* wolf) const
    {
        const CActionRole* target = Noting(wolf)->GetTarget();
        return target ? target->GetId() : -1;
    }
};

// A blocked hit does no damage but still adds 1 hate, so two make 2. A hit that hurts adds its
// damage instead, as the 18 in the refresh test shows.
TEST_F(EnemyRoleTest, AnEnemyHitTwiceForNoDamageHearsBothHitsAndHatesTheAttackerByTwo)
{
    CEnemyRole* wolf = HuntingWolf(300, 200);
    CPartnerRole* fighter = Fighter(260, 200);
    SetGlobal("g_block", true);
    Strike(fighter, wolf);
    Strike(fighter, wolf);
    ASSERT_EQ(wolf->GetHateList().size(), 1u);
    EXPECT_EQ(wolf->GetHateList()[0].roleId, fighter->GetRoleId());
    EXPECT_EQ(wolf->GetHateList()[0].hate, 2);
    const std::string heard = std::to_string(wolf->GetId()) + " hit by " + std::to_string(fighter->GetId()) + " for 0";
    EXPECT_EQ(std::count(log.begin(), log.end(), heard), 2);
}

// Both fighters have 18 hate at first, and the tie stays with the first. The second strike makes
// it 36 to 18, yet the turn waits for g_change. The last Play has no new hit before it, so the
// controller must evaluate again by itself. All of this fits within the 3000 ms before the list is
// cleared.
TEST_F(EnemyRoleTest, TheControllerStartsOnTheHeroAndTurnsOnlyWhereTheHateAndTheScriptSay)
{
    CEnemyRole* wolf = HuntingWolf(300, 200);
    EXPECT_EQ(TargetOf(wolf), hero->GetId()) << "a new controller starts on the hero";
    CPartnerRole* first = Fighter(260, 200);
    CPartnerRole* second = Fighter(340, 200);

    Strike(first, wolf);
    Play(10);
    EXPECT_EQ(TargetOf(wolf), hero->GetId()) << "the script keeps the current target";
    SetGlobal("g_change", true);
    Strike(second, wolf);
    Play(10);
    EXPECT_EQ(TargetOf(wolf), first->GetId()) << "of two equal hates the first hit stays preferred";

    SetGlobal("g_change", false);
    Strike(second, wolf);
    Play(600);
    EXPECT_EQ(TargetOf(wolf), first->GetId()) << "more hate, but the script says no";
    SetGlobal("g_change", true);
    Play(500);
    EXPECT_EQ(TargetOf(wolf), second->GetId());
}

TEST_F(EnemyRoleTest, AnEnemyWithoutHateWhoseTargetDiedTurnsBackToTheHero)
{
    CEnemyRole* wolf = HuntingWolf(300, 200);
    CPartnerRole* fighter = Fighter(260, 200);
    wolf->SetAITarget(fighter->GetId());
    Play(10);
    EXPECT_EQ(TargetOf(wolf), fighter->GetId()) << "a living target stays";
    fighter->Die(int32_t(Now()), -1);
    Play(10);
    EXPECT_EQ(TargetOf(wolf), hero->GetId());
}

// The refresh time has to move on when the list is cleared; if it stayed in the past, the next
// hits would be wiped at once. The second round plays 1000 + 10 + 2000 = 3010 ms, just over one
// interval.
TEST_F(EnemyRoleTest, EveryRefreshIntervalStartsTheHateListAfreshNotOnlyTheFirst)
{
    CEnemyRole* wolf = HuntingWolf(300, 200);
    CPartnerRole* fighter = Fighter(260, 200);
    Strike(fighter, wolf);
    Play(10);
    EXPECT_EQ(wolf->GetHateRefreshTime(), int32_t(Now()) + 3000);
    Play(3000);
    EXPECT_TRUE(wolf->GetHateList().empty()) << "the first interval is over";

    Strike(fighter, wolf);
    Play(1000);
    ASSERT_EQ(wolf->GetHateList().size(), 1u) << "a hit is remembered for a whole interval again";
    EXPECT_EQ(wolf->GetHateList()[0].hate, 18);
    Strike(fighter, wolf);
    Play(10);
    EXPECT_EQ(wolf->GetHateList()[0].hate, 36) << "hits of different frames add up";
    Play(2000);
    EXPECT_TRUE(wolf->GetHateList().empty());
}

// The removed fighter struck with double power, so the entry that goes is not the weakest one.
TEST_F(EnemyRoleTest, AnEnemyGoneFromTheListOrDeadLeavesItAtTheNextEvaluation)
{
    CEnemyRole* wolf = HuntingWolf(300, 200);
    CPartnerRole* fighter = Fighter(260, 200);
    CPartnerRole* other = Fighter(340, 200);
    Strike(fighter, wolf);
    Strike(other, wolf, 200);
    roles.RemoveRole(other->GetId());
    Play(10);
    ASSERT_EQ(wolf->GetHateList().size(), 1u);
    EXPECT_EQ(wolf->GetHateList()[0].roleId, fighter->GetId());
}

TEST_F(EnemyRoleTest, APausedControllerHearsNothingAndKeepsNoHate)
{
    CEnemyRole* wolf = HuntingWolf(300, 200);
    CPartnerRole* fighter = Fighter(260, 200);
    wolf->SetAIPaused(true);
    Strike(fighter, wolf);
    EXPECT_TRUE(wolf->GetHateList().empty());
    EXPECT_EQ(std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.find("hit by") != s.npos; }),
              0);
}

TEST_F(EnemyRoleTest, ADeadEnemysLastEffectWaitsWhileTheFightGoesOnWithoutAHalt)
{
    CEnemyRole* wolf = HuntingWolf(300, 200);
    int32_t told = -1;
    struct Listener {
        int32_t* told;
        void OnDeath(VyEventArg* arg) { *told = arg->param; }
    } listener{&told};
    // The handler is registered with the listener's address, so the listener must live as long as
    // the events can be raised. Die raises them before it returns, as told is checked without a
    // frame in between.
    AddEventHandler(wolf->deathEvents, &listener, &Listener::OnDeath);
    wolf->Die(int32_t(Now()), hero->GetId());
    EXPECT_EQ(told, wolf->GetId()) << "the death events carry its id";
    Play(100);
    EXPECT_TRUE(wolf->IsDeathEffectPending()) << "play state 1 holds it back";
    state.SetHaltFlag(true);
    Play(10);
    EXPECT_FALSE(wolf->IsDeathEffectPending());
}

} // namespace
