#include "game/data/AttackManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/roles/FightTestSupport.h"

namespace {

class AttackManagerTest : public FightTest::Battlefield {
protected:
    const SkillData* Skill(CCombatRole* role, int32_t code) { return role->GetSkill(code); }
    // A running attack of the fighter's skill at a speed, as a role makes it.
    std::shared_ptr<CAttack> Create(CCombatRole* role, int32_t skill, int32_t target, float speed,
                                    float actionSpeed = 1.0f, bool fast = false)
    {
        const VyLib::IntPos at = target >= 0 ? roles.FindRole(target)->CSceneObj::GetPosition() : role->GetPosition();
        return attacks.CreateAttack(role->GetRoleId(), target, at, 0.0f, Skill(role, skill), 1.0f, speed, actionSpeed,
                                    fast);
    }
};

TEST_F(AttackManagerTest, AnAreaOf300msFiresAt150msWhenTheAttackRunsTwiceAsFast)
{
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
        <AttackArea workTime="300" hurtTime="101" /></AttackData>
        <AttackData attackCode="2" maxRange="90"><AttackArea workTime="300" hurtTime="101" /></AttackData>
        </ZOLTAttackData>)");
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    const int32_t full = wolf->GetHP();
    std::shared_ptr<CAttack> attack = Create(hero, 1, wolf->GetRoleId(), 1.0f, 2.0f);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->data->areas[0].workTime, 150);
    EXPECT_EQ(attack->data->areas[0].hurtTime, 101) << "a normal attack's hurt time is not scaled";
    EXPECT_EQ(attack->endTime, attack->startTime + 150);
    EXPECT_EQ(Create(hero, 2, -1, 2.0f)->data->areas[0].hurtTime, 51) << "a skill's hurt time is";
    Frame(140);
    EXPECT_EQ(wolf->GetHP(), full);
    Frame(10);
    EXPECT_EQ(wolf->GetHP(), full - 18) << "attack 20 x 100% - defence 2";
    Run(200);
    EXPECT_EQ(wolf->GetHP(), full - 18) << "each area fires once";
}

TEST_F(AttackManagerTest, AChainedAttackWithoutAChainStartRunsAsANormalOne)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    std::shared_ptr<CAttack> attack = Create(hero, 1, wolf->GetRoleId(), 1.0f, 1.0f, true);
    EXPECT_EQ(attack->startTime, static_cast<int32_t>(Now())) << "no 100 ms delay";
    EXPECT_EQ(attack->data->areas[0].workTime, 200);
}

TEST_F(AttackManagerTest, TheConeIsOpenJustUnder1point04718EitherSideAndBoundedByTheRanges)
{
    CPartnerRole* hero = Fighter(200, 200);
    CEnemyRole* wolf = Wolf(260, 200);   // 60 px ahead, direction 0
    struct Case {
        float direction;
        int32_t minRange, maxRange, odds;
    } const cases[] = {
        {0.0f, 0, 90, 100},      {1.047f, 0, 90, 100},   {-1.047f, 0, 90, 100}, {1.0472f, 0, 90, 0},
        {-1.0472f, 0, 90, 0},    {3.1f, 0, 90, 0},       {0.0f, 61, 90, 0},     {0.0f, 60, 90, 100},
        {0.0f, 0, 59, 0},        {0.0f, 0, 60, 100},     {6.2831f, 0, 90, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAttackManager::ConeHitOdds(c.minRange, c.maxRange, *hero, *wolf, c.direction), c.odds)
            << "direction " << c.direction << " ranges " << c.minRange << "-" << c.maxRange;
}

TEST_F(AttackManagerTest, ASingleTargetBlowMissesAFoeOutsideItsConeOrRange)
{
    CPartnerRole* hero = Fighter(200, 200);
    CEnemyRole* behind = Wolf(140, 200);
    CEnemyRole* far = Wolf(300, 200);
    const int32_t full = behind->GetHP();
    auto back = attacks.CreateAttack(hero->GetRoleId(), behind->GetRoleId(), VyLib::IntPos(260, 200), 0.0f,
                                     Skill(hero, 1), 1.0f, 1.0f, 1.0f, false);
    auto away = Create(hero, 1, far->GetRoleId(), 1.0f);
    Run(300);
    EXPECT_EQ(behind->GetHP(), full) << "behind the attacker";
    EXPECT_EQ(far->GetHP(), full) << "100 px away with a reach of 90";
}

TEST_F(AttackManagerTest, AnAreaHitsEveryFoeUnderItsPointsAndNoFriend)
{
    CPartnerRole* hero = Fighter(200, 200);
    CPartnerRole* friendly = Fighter(160, 200);
    CEnemyRole* east = Wolf(240, 200);
    CEnemyRole* north = Wolf(200, 160);
    CEnemyRole* away = Wolf(320, 200);
    const int32_t full = east->GetHP();
    auto attack = Create(hero, 2, -1, 1.0f);
    ASSERT_NE(attack, nullptr);
    Run(400);
    EXPECT_EQ(east->GetHP(), full - 18);
    EXPECT_EQ(north->GetHP(), full - 18);
    EXPECT_EQ(away->GetHP(), full);
    EXPECT_EQ(friendly->GetHP(), friendly->GetMaxHP());
}

TEST_F(AttackManagerTest, AreaPowerIsTheBestPointInsideTheRectangleScaledByTheArea)
{
    CEnemyRole* wolf = Wolf(200, 200);
    const VyLib::IntRect r = *wolf->GetRect();
    AttackArea area;
    area.areaPower = 80;
    area.samplePoints = {{r.left, r.top, 50}, {r.left + 1, r.top + 1, 90}, {r.right, r.top, 100}};
    EXPECT_EQ(CAttackManager::AreaHitPower(area, *wolf), 72) << "90 x 80 / 100; the right edge is outside";
    area.areaPower = -5;
    EXPECT_EQ(CAttackManager::AreaHitPower(area, *wolf), -1) << "a counter area";
    area.samplePoints = {{r.left, r.top, -10}};
    EXPECT_EQ(CAttackManager::AreaHitPower(area, *wolf), 0) << "a negative best point";
    area.samplePoints = {{r.right, r.bottom, 100}};
    EXPECT_EQ(CAttackManager::AreaHitPower(area, *wolf), 0) << "outside";
}

TEST_F(AttackManagerTest, OverlappingSlowHitsOf30And50ApplyTheStrongestThenTheOtherThenNone)
{
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
        <AttackArea workTime="0" slowHitSpeed="30" slowHitTime="400" />
        <AttackArea workTime="20" slowHitSpeed="50" slowHitTime="200" /></AttackData></ZOLTAttackData>)");
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    auto attack = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    // Slow hits last real time; the second area fires 20 game ms (about 70
    // real ms at 30%) after the first.
    Frame(10);
    EXPECT_EQ(attacks.GetSlowSpeedInEffect(), 30);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 0.3f);
    Run(100);
    EXPECT_EQ(attacks.GetSlowSpeedInEffect(), 50) << "the larger percentage of the two";
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 0.5f);
    Run(200);
    EXPECT_EQ(attacks.GetSlowSpeedInEffect(), 30) << "50 ended first";
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 0.3f);
    Run(200);
    EXPECT_EQ(attacks.GetSlowSpeedInEffect(), -1);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 1.0f);
}

TEST_F(AttackManagerTest, AnAreaSpeedLastsWhileItsAttackRunsAndClearGivesItBack)
{
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
        <AttackArea workTime="0" speed="-0.5" /></AttackData></ZOLTAttackData>)");
    CPartnerRole* hero = Fighter(100, 100);
    auto attack = Create(hero, 1, -1, 1.0f);
    Frame(10);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 0.5f);
    attack.reset();
    Frame(10);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 1.0f) << "the role let the attack go";

    attack = Create(hero, 1, -1, 1.0f);
    Frame(10);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 0.5f);
    attacks.Clear();
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 1.0f) << "a map change drops the attack and its slowing";
    EXPECT_TRUE(attacks.GetRunningAttacks().empty());
}

TEST_F(AttackManagerTest, ClearGivesBackTheSlowHitInEffect)
{
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
        <AttackArea workTime="0" slowHitSpeed="40" slowHitTime="5000" /></AttackData></ZOLTAttackData>)");
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    auto attack = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    Frame(10);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 0.4f);
    attacks.Clear();
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 1.0f);
}

TEST_F(AttackManagerTest, NoSpeedChangeOrSlowHitStopsTheClockForGood)
{
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
        <AttackArea workTime="0" speed="0.005" slowHitSpeed="0" slowHitTime="50" /></AttackData></ZOLTAttackData>)");
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    auto attack = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    Frame(10);
    EXPECT_FALSE(state.IsClockStopped()) << "a change of half a hundredth of a per cent is none";
    attack.reset();
    Run(100);
    EXPECT_FALSE(state.IsClockStopped());
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 1.0f);
}

TEST_F(AttackManagerTest, AnAttackWhoseRoleIsGoneIsDroppedAndUnknownCodesAnswerNothing)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    auto attack = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    roles.RemoveRole(hero->GetRoleId());
    Frame(10);
    EXPECT_TRUE(attacks.GetRunningAttacks().empty());
    EXPECT_EQ(attacks.GetAttackCenter(77, wolf->GetRoleId()), VyLib::IntPos(0, 0));
    EXPECT_FALSE(attacks.InAttackRange(77, wolf->GetRoleId(), wolf->GetRoleId()));
    EXPECT_EQ(attacks.GetSkillReach(3, 12345), -1);
}

TEST_F(AttackManagerTest, RangeQuestionsUseTheFormulaReachAndTheSkillsKind)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* nearWolf = Wolf(180, 100);
    CEnemyRole* farWolf = Wolf(200, 100);
    EXPECT_TRUE(attacks.InAttackRange(1, hero->GetRoleId(), nearWolf->GetRoleId()));
    EXPECT_FALSE(attacks.InAttackRange(1, hero->GetRoleId(), farWolf->GetRoleId()));
    EXPECT_FALSE(attacks.InAttackRange(3, hero->GetRoleId(), nearWolf->GetRoleId())) << "a skill it lacks";
    EXPECT_EQ(attacks.GetSkillReach(1, hero->GetRoleId()), 90);
    EXPECT_EQ(hero->GetSkillRange(1), 90);
    EXPECT_TRUE(attacks.InAttackRangeOfPoint(2, hero->GetRoleId(), VyLib::IntPos(200, 100)));
    EXPECT_FALSE(attacks.InAttackRangeOfPoint(2, hero->GetRoleId(), VyLib::IntPos(300, 100)));
    EXPECT_FALSE(attacks.InAttackRangeOfPoint(1, hero->GetRoleId(), VyLib::IntPos(150, 100)))
        << "a single-target skill has no reach to a point";
    EXPECT_TRUE(hero->CanAttackRole(nearWolf, 1));
    EXPECT_FALSE(hero->CanAttackRole(farWolf, 1));
}

} // namespace
