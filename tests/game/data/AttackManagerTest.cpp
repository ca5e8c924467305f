/*
 * Runs CAttackManager on a small battlefield and checks when the areas of an attack fire, whom
 * they hit, how they slow the game clock and which effects they start. A test puts in its own
 * attack data if it needs it, places fighters and wolves, creates an attack and then moves time on
 * with Frame or Run. The test has to hold the returned pointer, as the role would in the game:
 * once it is let go, the attack is dropped. The later tests add a screen-effect manager, whose
 * running elements show what an attack started.
 */
#include "game/data/AttackManager.h"

#include <gtest/gtest.h>

#include <cmath>

#include "effects/screen/Effect2DHost.h"
#include "effects/screen/Effect2DManager.h"
#include "engine/files/LogSystem.h"
#include "game/data/bullets/BulletManager.h"
#include "game/data/bullets/MeshBullet.h"
#include "engine/files/TextTableReader.h"
#include "game/map/ZOLTMap.h"
#include "tests/game/roles/FightTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

// Keeps the long CreateAttack call in one place. The tests place their roles so that "ahead" is
// towards larger x.
class AttackManagerTest : public FightTest::Battlefield {
protected:
    const SkillData* Skill(CCombatRole* role, int32_t code) { return role->GetSkill(code); }
    // A running attack of the fighter's skill at a speed, as a role makes it.
    std::shared_ptr<CAttack> Create(CCombatRole* role, int32_t skill, int32_t target, float speed,
                                    float actionSpeed = 1.0f, bool fast = false)
    {
        // With a target, the attack aims at where that role stands, so the role must exist; a
        // target of -1 means none, and the attacker's own position is used. The qualified call
        // takes CSceneObj's version of GetPosition, whatever the role class defines.
        const VyLib::IntPos at = target >= 0 ? roles.FindRole(target)->CSceneObj::GetPosition() : role->GetPosition();
        return attacks.CreateAttack(role->GetRoleId(), target, at, 0.0f, Skill(role, skill), 1.0f, speed, actionSpeed,
                                    fast);
    }
};

// The work time is divided by the action speed, 300 / 2 = 150, and the attack's end moves with it.
// The hurt time follows the other speed, and for a skill alone: 101 / 2 = 50.5 becomes 51, so it
// is rounded and not cut off.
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
    // This attack is a temporary and is not kept past the line, so it takes no part in the damage
    // counted below.
    EXPECT_EQ(Create(hero, 2, -1, 2.0f)->data->areas[0].hurtTime, 51) << "a skill's hurt time is";
    // Stops 10 ms short of the area's time; the next frame lands exactly on 150, which is already
    // enough to fire.
    Frame(140);
    EXPECT_EQ(wolf->GetHP(), full);
    Frame(10);
    EXPECT_EQ(wolf->GetHP(), full - 18) << "attack 20 x 100% - defence 2";
    Run(200);
    EXPECT_EQ(wolf->GetHP(), full - 18) << "each area fires once";
}

// Asks for a chained start with attack data that has none set. The flag must then change nothing:
// the attack starts now and its area keeps its work time of 200.
TEST_F(AttackManagerTest, AChainedAttackWithoutAChainStartRunsAsANormalOne)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    std::shared_ptr<CAttack> attack = Create(hero, 1, wolf->GetRoleId(), 1.0f, 1.0f, true);
    EXPECT_EQ(attack->startTime, static_cast<int32_t>(Now())) << "no 100 ms delay";
    EXPECT_EQ(attack->data->areas[0].workTime, 200);
}

// The wolf stands 60 px away, so the table probes both edges. The angle limit is about 60 degrees
// to either side: 1.047 is inside and 1.0472 outside. Both ranges include their ends, so a minimum
// or a maximum of 60 still hits while 61 and 59 miss. The direction 6.2831 is almost a full turn
// and must wrap round to nearly 0.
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
    // Calls CreateAttack directly because the helper would aim at the target. Here the point aimed
    // at, (260, 200), lies on the opposite side of the hero from the wolf, which leaves the wolf
    // behind him.
    auto back = attacks.CreateAttack(hero->GetRoleId(), behind->GetRoleId(), VyLib::IntPos(260, 200), 0.0f,
                                     Skill(hero, 1), 1.0f, 1.0f, 1.0f, false);
    auto away = Create(hero, 1, far->GetRoleId(), 1.0f);
    Run(300);
    EXPECT_EQ(behind->GetHP(), full) << "behind the attacker";
    EXPECT_EQ(far->GetHP(), full) << "100 px away with a reach of 90";
}

// Skill 2 is created without a target, so its sample points decide who is hit. The two wolves and
// the friend all stand 40 px from the hero, which leaves the side they fight on as the difference
// between them; the third wolf is 120 px off.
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

// Both wolves are at distances the area reaches, as the test before shows, so the state code alone
// decides.
TEST_F(AttackManagerTest, AnAreaPassesOverAFoeInState2)
{
    CPartnerRole* hero = Fighter(200, 200);
    CEnemyRole* east = Wolf(240, 200);
    CEnemyRole* north = Wolf(200, 160);
    north->SetStateCode(2);
    east->SetStateCode(1);
    const int32_t full = east->GetHP();
    auto attack = Create(hero, 2, -1, 1.0f);
    Run(400);
    EXPECT_EQ(east->GetHP(), full - 18) << "state 1 is hit as any";
    EXPECT_EQ(north->GetHP(), full);
}

// The rectangle takes in its left and top edges but not the right and bottom ones. Of the three
// points, 50 and 90 count and the 100 on the right edge does not; the points do not add up, the
// best one is taken.
TEST_F(AttackManagerTest, AreaPowerIsTheBestPointInsideTheRectangleScaledByTheArea)
{
    CEnemyRole* wolf = Wolf(200, 200);
    const VyLib::IntRect r = *wolf->GetRect();
    AttackArea area;
    area.areaPower = 80;
    area.samplePoints = {{r.left, r.top, 50}, {r.left + 1, r.top + 1, 90}, {r.right, r.top, 100}};
    EXPECT_EQ(CAttackManager::AreaHitPower(area, *wolf), 72) << "90 x 80 / 100; the right edge is outside";
    // The area stays negative for the rest of the test. The -1 is a marker, not a scaled power,
    // and it needs a positive best point inside the rectangle: with a best point of -10, or none
    // inside, the answer is 0 even for a counter area.
    area.areaPower = -5;
    EXPECT_EQ(CAttackManager::AreaHitPower(area, *wolf), -1) << "a counter area";
    area.samplePoints = {{r.left, r.top, -10}};
    EXPECT_EQ(CAttackManager::AreaHitPower(area, *wolf), 0) << "a negative best point";
    area.samplePoints = {{r.right, r.bottom, 100}};
    EXPECT_EQ(CAttackManager::AreaHitPower(area, *wolf), 0) << "outside";
}

// In real time, the 30% hit starts in the first frame and lasts 400 ms; the 50% hit joins roughly
// 70 ms later and lasts 200. The checks at 10, 110, 310 and 510 ms therefore see 30, 50, 30 and
// none. Where two overlap, the larger percentage counts, which is the milder slowing.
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
    // -1 means that no slow hit is in effect; 0 would be a percentage.
    EXPECT_EQ(attacks.GetSlowSpeedInEffect(), -1);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 1.0f);
}

// The area's speed is added to the normal factor: 1 - 0.5 = 0.5. It has no duration of its own and
// ends with the attack.
TEST_F(AttackManagerTest, AnAreaSpeedLastsWhileItsAttackRunsAndClearGivesItBack)
{
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
        <AttackArea workTime="0" speed="-0.5" /></AttackData></ZOLTAttackData>)");
    CPartnerRole* hero = Fighter(100, 100);
    auto attack = Create(hero, 1, -1, 1.0f);
    Frame(10);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 0.5f);
    // Letting go of the pointer is what ends the attack, but the factor returns in the next
    // update, hence the Frame before the check.
    attack.reset();
    Frame(10);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 1.0f) << "the role let the attack go";

    attack = Create(hero, 1, -1, 1.0f);
    Frame(10);
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 0.5f);
    // The test still holds the attack here. Clear must not wait for that, nor for another frame:
    // the factor is back at once and the running list is empty.
    attacks.Clear();
    EXPECT_FLOAT_EQ(state.GetSpeedFactor(), 1.0f) << "a map change drops the attack and its slowing";
    EXPECT_TRUE(attacks.GetRunningAttacks().empty());
}

// The slow hit would last 5 seconds and just 10 ms have passed, so the return to full speed can
// come from Clear alone.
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

// A factor of 0 would halt the game clock, and with it anything that waits for game time to pass.
// The test asks for a running clock straight after a slow hit of 0 per cent, and for full speed
// once its 50 ms are over.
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

// The attack is still held when its role is removed, so it is the missing role that drops it at
// the next frame. Questions about an unknown role or code get a neutral answer: the point (0, 0),
// false, or a reach of -1.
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

// With a reach of 90, the wolf at 80 px is in range and the one at 100 px is not. Skill 2 can be
// aimed at a point and reaches 100 px but not 200. Skill 1 refuses even a point 50 px away,
// because it needs a target role. The role's own CanAttack methods must agree with the manager.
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
    EXPECT_TRUE(hero->CanAttackPoint(2, VyLib::IntPos(200, 100)));
    EXPECT_FALSE(hero->CanAttackPoint(2, VyLib::IntPos(300, 100)));
}

// A screen-effect host that sees every role.
class EveryRoleHost : public CEffect2DHost {
public:
    // Answers true even for a role that was removed, so where a test finds no effect on a role,
    // the host is not the reason.
    bool HasRole(int32_t) const override { return true; }
};

// Adds a real screen-effect manager with a small event table, so the tests read what was started
// from its list of running elements.
class AttackScreenEffectsTest : public AttackManagerTest {
protected:
    AttackScreenEffectsTest()
    {
        // The host is set before the manager is built and stays set for as long as the manager
        // lives.
        SetEffect2DHost(&host);
        screen = std::make_unique<CEffect2DManager>();
        // 4 and 16: the sprite events of the game and the real clock; 40 a
        // shake; 50 and 51 role flashes.
        CTextTableReader list;
        // Rows 4 and 16 differ in their id and last column alone, so the tests can tell by the id
        // which clock the attack chose. The two flashes have ids of their own for the attacker and
        // the role hit.
        list.OpenFromString("4 sprite 0 -1 0 500 0 0 0 0 0 0 0 1\n"
                            "16 sprite 0 -1 0 500 0 0 0 0 0 0 0 0\n"
                            "40 shake 3 -1 5 300 0 300 0 0 0 0 0 1\n"
                            "50 flash 7 -1 0,0,255,0,0,0 300 0 0 0 0 0 0 0 1\n"
                            "51 flash 7 -1 0,0,0,255,0,0 300 0 0 0 0 0 0 0 1\n");
        screen->ReadTables(&list, nullptr);
    }
    // Undoes the set-up in reverse: the manager goes while its host is still set, then the pointer
    // is taken back, because the host is a member and dies right after this body.
    ~AttackScreenEffectsTest() override
    {
        screen.reset();
        SetEffect2DHost(nullptr);
    }
    // The pointers lead into the manager's own container, so use them before the next frame, which
    // may start or end elements.
    std::vector<const Effect2DElement*> Running(int32_t eventId) const
    {
        std::vector<const Effect2DElement*> found;
        for (const auto& entry : screen->GetRunningElements())
            if (entry.second.eventId == eventId) found.push_back(&entry.second);
        return found;
    }
    // Flashes are looked up by role id, which lets a test tell the attacker's from the target's.
    size_t Flashes(int32_t roleId) const
    {
        return screen->GetRoleElements(CEffect2DManager::kFlashList).count(roleId);
    }

    EveryRoleHost host;
    std::unique_ptr<CEffect2DManager> screen;
};

// The data holds three effect points, of which the first is on the game clock and shows under
// event 4, and the other two, with useGameTime 0, under event 16. The frames of 90 and 10 ms check
// that nothing starts before the work time of 100 and that all of it starts there.
TEST_F(AttackScreenEffectsTest, AnAreaStartsItsSpritePointsSelfScreenAndTargetRoleEffects)
{
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
        <AttackArea workTime="100">
          <EffectPoint xPos="30" yPos="0" effectType="0" effectHeight="20" effectFileName="../Effect/spark.Sprite" />
          <EffectPoint xPos="0" yPos="0" effectType="0" useGameTime="0" effectFileName="../Effect/dust.Sprite" />
          <EffectPoint xPos="0" yPos="10" FollowAttacker="1" effectType="0" useGameTime="0"
                       effectFileName="../Effect/dust.Sprite" />
          <SelfEffect id="50" /><ScreenEffect id="40" /><TargetRoleEffect id="51" />
        </AttackArea></AttackData></ZOLTAttackData>)");
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    auto attack = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    Frame(90);
    EXPECT_TRUE(Running(4).empty());
    Frame(10);
    const auto sprites = Running(4);
    ASSERT_EQ(sprites.size(), 1u);
    // 30 px ahead of the attacker, lifted by trunc(20 x 0.866025).
    EXPECT_EQ(sprites[0]->start, VyLib::IntPos(130, 100 - 17));
    const auto realClock = Running(16);
    ASSERT_EQ(realClock.size(), 2u) << "a point off the game clock plays on the real clock's event";
    EXPECT_EQ(realClock[0]->start, VyLib::IntPos(100, 100));
    // A following point keeps its offset from the attacker (10 px to the
    // right of the attack's direction, scaled by the view).
    const int32_t right = static_cast<int32_t>(std::trunc(10.0f * world.map->GetScaleValue()));
    EXPECT_EQ(realClock[1]->start, VyLib::IntPos(100, 100 + right));
    EXPECT_EQ(Running(40).size(), 1u) << "the screen effect";
    EXPECT_EQ(Flashes(hero->GetRoleId()), 1u) << "the self effect on the attacker";
    EXPECT_EQ(Flashes(wolf->GetRoleId()), 1u) << "the target-role effect on the role hit";
}

// Runs the same attack twice, with g_hit set first to false and then to true, so the outcome of
// each blow is fixed by the test. The effects tied to the target must wait for a hit that lands.
TEST_F(AttackScreenEffectsTest, AMissStartsNoTargetEffectsAndASelfEffectNeedsItsAttacker)
{
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90">
        <AttackArea workTime="100"><SelfEffect id="50" /><TargetRoleEffect id="51" />
          <TargetEffect effectType="0" effectHeight="20" effectFileName="../Effect/hit.Sprite" /></AttackArea>
        </AttackData></ZOLTAttackData>)");
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    SetGlobal("g_hit", false);
    auto missed = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    Run(120);
    EXPECT_EQ(Flashes(wolf->GetRoleId()), 0u);
    EXPECT_TRUE(Running(4).empty()) << "no target sprite for a miss";
    SetGlobal("g_hit", true);
    auto landed = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    Run(120);
    const auto sprites = Running(4);
    ASSERT_EQ(sprites.size(), 1u) << "the target sprite of a landed hit";
    // Where the wolf stood when the blow landed (it steps back into the
    // fight since).
    EXPECT_NEAR(sprites[0]->start.x, wolf->GetPosition().x, 3);
    EXPECT_NEAR(sprites[0]->start.y, wolf->GetPosition().y - 17, 3) << "lifted by its own height";

    CPartnerRole* gone = Fighter(300, 100);
    // The id is saved first because the role must not be touched through its pointer once it is
    // removed.
    const int32_t goneId = gone->GetRoleId();
    auto orphan = Create(gone, 1, -1, 1.0f);
    roles.RemoveRole(goneId);
    Run(120);
    EXPECT_EQ(Flashes(goneId), 0u) << "no self effect without its attacker";}

// A modder's attack that asks one swing for two thousand effect points and
// a hundred screen effects starts what an attack may, and the log names it.
TEST_F(AttackScreenEffectsTest, OneSwingStartsAtMostItsShareOfEffectsAndTheLogNamesTheAttack)
{
    // Adding a file creates the log folder, which has to be there before the log system is built
    // on the next line.
    root.AddRawFile("bin/log/.keep", "");
    CLogSystem log;
    std::string xml = R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="90"><AttackArea workTime="100">)";
    for (int i = 0; i < 2000; ++i)
        xml += R"(<EffectPoint xPos="30" yPos="0" effectType="0" effectFileName="../Effect/spark.Sprite" />)";
    for (int i = 0; i < 100; ++i) xml += R"(<ScreenEffect id="40" />)";
    xml += "</AttackArea></AttackData></ZOLTAttackData>";
    UseAttacks(xml);
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    auto attack = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    Frame(100);
    // Of the 2000 points exactly the cap is started, so the limit cuts the list short rather than
    // refusing the attack.
    EXPECT_EQ(Running(4).size(), size_t(CAttackManager::kMostEffectsPerAttack));
    // The screen effects have a cap of their own, checked as a range: at least one shake runs, and
    // no more than the cap.
    EXPECT_GE(Running(40).size(), 1u);
    EXPECT_LE(Running(40).size(), size_t(CAttackManager::kMostScreenEffectsPerAttack));
    // The log is still open here, so the line must already have reached the file.
    const std::string text = TestSupport::ReadFileBytes(log.GetFileName());
    EXPECT_NE(text.find("Attack 1 starts more than 64 effects; the rest are left out"), std::string::npos) << text;
}

TEST_F(AttackScreenEffectsTest, ABulletsLandedHitStartsTheAreasTargetRoleEffectsOnTheRoleItHits)
{
    // The skill's area fires one dart at a wolf 300 px ahead; the dart,
    // not the area, hits it.
    UseAttacks(R"(<ZOLTAttackData><AttackData attackCode="1" maxRange="400">
        <AttackArea workTime="0" areaPower="0"><TargetRoleEffect id="51" />
          <ProjectPoint xPos="20" yPos="0" zPos="40" barrage="1" bullet="1" count="1" power="100" />
        </AttackArea></AttackData></ZOLTAttackData>)");
    // Gives each bullet a fake model, so the test needs no mesh file.
    SetBulletMeshLoader([](const std::string&) { return std::make_shared<RoleTest::FakeModel>(); });
    CBulletManager bullets;
    BulletTables tables;
    // The tables are tied together by code: the ProjectPoint asks for barrage 1 and bullet 1, so
    // those entries must exist under that key. The area's own power is 0, which leaves the dart as
    // the one source of damage.
    tables.trajectories[1].code = 1;
    tables.trajectories[1].velocity[0] = 1000.0f;
    tables.bullets[1].code = 1;
    tables.bullets[1].type = BulletData::kMeshBullet;
    tables.bullets[1].name = "dart";
    tables.bullets[1].halfSize = 5;
    tables.barrages[1].code = 1;
    tables.barrages[1].lifeTime = 2000;
    tables.barrages[1].targetHeight = -999.0f;
    tables.barrages[1].phases = {{0, 1}};
    bullets.SetTables(tables);

    CPartnerRole* hero = Fighter(100, 200);
    CEnemyRole* wolf = Wolf(400, 200);
    auto attack = Create(hero, 1, wolf->GetRoleId(), 1.0f);
    bool flashed = false;
    // Spells the frame out by hand so that the bullets are updated after the attacks that fire
    // them and before the roles. It stops at the first flash and gives up after 60 steps of 10 ms,
    // so a dart that never arrives fails the check below instead of looping for ever.
    for (int i = 0; i < 60 && !flashed; ++i) {
        clock.Step(10);
        world.scene.Update();
        attacks.Update();
        bullets.Update(Now());
        roles.Update();
        flashed = Flashes(wolf->GetRoleId()) == 1;
        // Checked on each step: the effect belongs to the role that was hit and must not show on
        // the shooter at any time.
        ASSERT_EQ(Flashes(hero->GetRoleId()), 0u);
    }
    EXPECT_TRUE(flashed) << "the wolf the dart hit flashes";
    EXPECT_LT(wolf->GetHP(), wolf->GetMaxHP()) << "the dart's hit landed";
    bullets.Clear();
    // The loader is shared beyond this test, so it is taken back to keep the fake model out of
    // later ones.
    SetBulletMeshLoader(nullptr);
}

} // namespace
