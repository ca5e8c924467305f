/*
 * Checks what an attack does to the role it strikes: the hit code, the HP and MP lost, modifiers,
 * the hurt and death states, knock-back, the block freeze and item drops. Most tests place a
 * fighter and a wolf, build an attack from one of the attacker's skills and hand it straight to
 * the target's TakeAttack. The script globals set through SetGlobal choose how a hit turns out,
 * and Run and Frame move the time on for effects that last. The last test uses a hero fixture and
 * reads what the name-title script heard.
 */
#include <gtest/gtest.h>

#include <memory>

#include "game/data/Attack.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "tests/game/roles/FightTestSupport.h"
#include "tests/game/roles/HeroBelongingsSupport.h"

namespace {

using ModifierPtr = std::shared_ptr<CombatModifier>;

// Parameters left out are 0. What the four mean depends on the type, so read each call by its
// first number.
ModifierPtr Make(int32_t type, int32_t p1 = 0, int32_t p2 = 0, int32_t p3 = 0, int32_t p4 = 0)
{
    return std::make_shared<CombatModifier>(CombatModifier{type, p1, p2, p3, p4});
}

class CombatRoleHitsTest : public FightTest::Battlefield {
protected:
    // An attack of the role's skill as the attack manager hands it to a target.
    std::shared_ptr<CAttack> AttackOf(CCombatRole* attacker, int32_t skill)
    {
        // The attack goes to no manager here, so it strikes only when a test calls TakeAttack, and
        // one object can serve for several blows.
        return std::make_shared<CAttack>(nullptr, attacker->GetSkill(skill), attacker->GetRoleId(), -1, Now(), 0.0f,
                                         1.0f, 1.0f, attacker->GetPosition());
    }
};

TEST_F(CombatRoleHitsTest, TheFormulasDecideEachHitsCodeAndDamage)
{
    CPartnerRole* hero = Fighter(100, 100);
    struct Case {
        const char* global;
        bool value;
        int32_t skill, code, damage;
    } const cases[] = {
        {"g_hit", true, 1, kHitCodeHit, 18},          // attack 20 x 100% - defence 2
        {"g_block", true, 1, kHitCodeBlocked, 0},
        {"g_hit", false, 1, kHitCodeMissed, 0},
        {"g_critical", true, 1, kHitCodeCritical, 36},
        {"g_kill", true, 1, kHitCodeInstantKill, 120},
        {"g_block", true, 9, kHitCodeHit, 18},        // a knock-away skill is never blocked
        {"g_hit", false, 9, kHitCodeHit, 18},         // nor missed
        {"g_hit", true, 8, kHitCodeNoDamage, 0},
    };
    // A plain hit costs 20 - 2 = 18 HP and a critical one twice that, 36. Each row gets a new
    // wolf, so the loss measured is that row's alone.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.global) + " skill " + std::to_string(c.skill));
        CEnemyRole* wolf = Wolf(140, 100);
        SetGlobal(c.global, c.value);
        auto attack = AttackOf(hero, c.skill);
        const int32_t full = wolf->GetHP();
        EXPECT_EQ(wolf->TakeAttack(*attack, 100, 0), c.code);
        EXPECT_EQ(full - wolf->GetHP(), c.damage);
        // The flag is flipped, not put back to a default: the first row leaves g_hit false, and
        // the third leaves it true for the critical and kill rows. Moving a row therefore changes
        // what the others run under.
        SetGlobal(c.global, !c.value);
        roles.RemoveRole(wolf->GetRoleId());
    }
}

TEST_F(CombatRoleHitsTest, AnAttackOfThreeHitsOnARoleThatDiesOnTheFirstGivesTheBestCode)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // The modifier gives skill 1 three hits. At 10 HP the first hit of 18 kills and the other two
    // meet a dead role, yet the result must be the hit that landed, not the code for a dead
    // target.
    hero->ApplyBadBuffer(Now(), 0, Make(22, -1, 3, 100));
    EXPECT_EQ(hero->GetHitCount(hero->GetSkill(1)), 3);
    wolf->SetHP(10);
    auto attack = AttackOf(hero, 1);
    EXPECT_EQ(wolf->TakeAttack(*attack, 100, 0), kHitCodeHit);
    EXPECT_TRUE(wolf->IsDead());
    EXPECT_EQ(wolf->ResolveHit(*attack, 100).code, kHitCodeDead);
}

TEST_F(CombatRoleHitsTest, AnInvulnerableOrAttackerlessHitChangesNothing)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    auto heal = AttackOf(hero, 5);
    EXPECT_EQ(wolf->TakeAttack(*heal, 100, 0), kHitCodeVoid) << "a skill of another type does no damage";
    auto blow = AttackOf(hero, 1);
    blow->attackerId = 4242;
    EXPECT_EQ(wolf->TakeAttack(*blow, 100, 0), kHitCodeVoid);
    EXPECT_EQ(wolf->GetHP(), wolf->GetMaxHP());
}

TEST_F(CombatRoleHitsTest, AnMPShieldOfHalfWithNothingPassingDrains20MPAndLets60Through)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    wolf->ApplyBadBuffer(Now(), 0, Make(21, 50, 0));
    wolf->SetHP(1000);
    wolf->GetAttributes().maxHP = 1000;
    wolf->SetHP(1000);
    wolf->SetMP(20);
    auto attack = AttackOf(hero, 1);
    // The HP change is passed as a negative number. Half an MP pays for each point of damage: 100
    // points would need 50 MP, the 20 there pay for 40, and the other 60 take the HP from 1000 to
    // 940.
    wolf->ApplyHitResult(*attack, kHitCodeHit, -100, 0);
    EXPECT_EQ(wolf->GetMP(), 0);
    EXPECT_EQ(wolf->GetHP(), 940);
}

TEST_F(CombatRoleHitsTest, ReflectedDamageHurtsTheAttacker)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    wolf->ApplyBadBuffer(Now(), 0, Make(20, 2, 50, 100, -1));   // half of every hit, physical
    auto attack = AttackOf(hero, 1);
    // The reflected 9 are a loss on top for the hero; the wolf still takes its full 18.
    wolf->TakeAttack(*attack, 100, 0);
    EXPECT_EQ(wolf->GetMaxHP() - wolf->GetHP(), 18);
    EXPECT_EQ(hero->GetMaxHP() - hero->GetHP(), 9);
}

TEST_F(CombatRoleHitsTest, AHitOpensTheHurtWindowAndPlaysAHurtAction)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    auto attack = AttackOf(hero, 1);
    wolf->TakeAttack(*attack, 100, 300);
    // The end of the window is exclusive: with 300 ms the role is still hurt at 299 and free at
    // 300.
    EXPECT_TRUE(wolf->IsInHurtWindow(Now() + 299));
    EXPECT_FALSE(wolf->IsInHurtWindow(Now() + 300));
    EXPECT_GE(wolf->GetCurrentAction(), 10);
    EXPECT_LE(wolf->GetCurrentAction(), 13);
    EXPECT_FALSE(wolf->CanUseSkill(3, Now())) << "a hurt role does not attack";
}

TEST_F(CombatRoleHitsTest, AKnockBackPushesTheRoleAwayOverItsTime)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // The push runs evenly, 40 pixels in 200 ms: from x = 140 to 160 after 100 ms and to 180 at
    // the end. Both roles stand at y = 100, so it has no vertical part. The second Run goes on to
    // 300 ms, which shows that the role stays at 180.
    wolf->KnockBack(40, 200, hero->GetPosition());
    EXPECT_TRUE(wolf->IsKnockedBack());
    Run(100);
    EXPECT_NEAR(wolf->GetPosition().x, 160, 2);
    Run(200);
    EXPECT_NEAR(wolf->GetPosition().x, 180, 2);
    EXPECT_EQ(wolf->GetPosition().y, 100);
    EXPECT_FALSE(wolf->IsKnockedBack());
}

TEST_F(CombatRoleHitsTest, ADeadWolfPlaysItsDeathDropsItsItemNearbyAndIsSweptAfterTwoSeconds)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // Kept because after the sweep the role may only be looked for by its id, no longer through
    // the pointer.
    const int32_t id = wolf->GetRoleId();
    wolf->SetHP(5);
    auto attack = AttackOf(hero, 1);
    EXPECT_EQ(wolf->TakeAttack(*attack, 100, 0), kHitCodeHit);
    ASSERT_TRUE(wolf->IsDead());
    EXPECT_EQ(wolf->GetCurrentAction(), 20);
    EXPECT_FALSE(wolf->hittable);
    EXPECT_EQ(wolf->ResolveHit(*attack, 100).code, kHitCodeDead);
    // The two calls differ on a dead role: ResolveHit names it dead, while TakeAttack reports that
    // nothing landed.
    EXPECT_EQ(wolf->TakeAttack(*attack, 100, 0), kHitCodeVoid) << "no hit landed";
    int32_t drops = 0;
    for (int32_t item = 0; item < 4; ++item) {
        VyLib::IntPos at;
        if (!world.map->GetDropItemPosition(item, at)) continue;
        ++drops;
        EXPECT_LE(std::abs(at.x - 140), 40);
        EXPECT_LE(std::abs(at.y - 100), 40);
    }
    EXPECT_EQ(drops, 1) << "the fang, at odds of 10000 in 10000";
    Run(2000);
    EXPECT_NE(roles.FindRole(id), nullptr) << "still there at 2000 ms";
    Run(20);
    EXPECT_EQ(roles.FindRole(id), nullptr) << "swept after it";
}

TEST_F(CombatRoleHitsTest, ARevivalKeepsADyingRoleAlive)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // The first parameter is the HP the role comes back with: a hit of 18 on 5 HP would kill, and
    // it leaves 30 instead.
    wolf->ApplyBadBuffer(Now(), 0, Make(26, 30, 0, 0, 0));
    wolf->SetHP(5);
    auto attack = AttackOf(hero, 1);
    wolf->TakeAttack(*attack, 100, 0);
    EXPECT_FALSE(wolf->IsDead());
    EXPECT_EQ(wolf->GetHP(), 30);
}

TEST_F(CombatRoleHitsTest, AHitCountsOnItsAttackOnlyWhenItTakesHPOrKills)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // One object takes all three blows because the count is kept on it: 1 after the hit, still 1
    // after the block, 2 after the kill.
    auto attack = AttackOf(hero, 1);
    wolf->TakeAttack(*attack, 100, 0);
    SetGlobal("g_block", true);
    wolf->TakeAttack(*attack, 100, 0);
    SetGlobal("g_block", false);
    EXPECT_EQ(attack->hitCounter, 1) << "a block counts nothing";
    SetGlobal("g_kill", true);
    wolf->TakeAttack(*attack, 100, 0);
    EXPECT_EQ(attack->hitCounter, 2) << "an instant kill counts";
}

TEST_F(CombatRoleHitsTest, ALandedHitHandsTheAttackersOnHitSetsOnByTheirChanceAndCondition)
{
    // Defines set 2 at level 1, which the modifier of type 10 below names in its first two
    // parameters.
    data.Read(&CGameDataTableLoader::ReadDefaultModTable, "2 1 10000 Poison -10 7 0 null 0.0 6,0,-10,2,1000\n");
    // Condition 0 asks nothing of the hit, 1 wants a critical one and 2 a normal attack. A chance
    // of 0 hands nothing on even when the condition is met.
    struct Case {
        int32_t chance, condition;
        bool critical, handed;
    } const cases[] = {
        {100, 0, false, true},  {0, 0, false, false},  {100, 1, false, false},
        {100, 1, true, true},   {100, 2, false, true},  // a normal attack (case 0)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("chance " + std::to_string(c.chance) + " condition " + std::to_string(c.condition));
        // Both roles are new for each case, so neither the hero's modifier nor a poison on the
        // wolf carries over.
        CPartnerRole* hero = Fighter(100, 100);
        hero->ApplyBadBuffer(Now(), 0, Make(10, 2, 1, c.chance, c.condition));
        CEnemyRole* wolf = Wolf(140, 100);
        SetGlobal("g_critical", c.critical);
        auto attack = AttackOf(hero, 1);
        wolf->TakeAttack(*attack, 100, 0);
        SetGlobal("g_critical", false);
        bool poisoned = false;
        for (const auto& entry : wolf->GetTimedModifiers())
            poisoned = poisoned || (entry.second->type == 9 && entry.second->param1 == 2);
        EXPECT_EQ(poisoned, c.handed);
        roles.RemoveRole(wolf->GetRoleId());
        roles.RemoveRole(hero->GetRoleId());
    }
}

TEST_F(CombatRoleHitsTest, ARandomDamageBonusOfKeyZeroAddsToEveryHit)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    // The lowest and highest roll are both 7, which makes the random bonus exact. If key 1 were
    // rolled too, the loss would be 75 and not 25.
    hero->ApplyBadBuffer(Now(), 0, Make(3, 0, 7, 7, 100));
    hero->ApplyBadBuffer(Now(), 0, Make(3, 1, 50, 50, 100));
    const int32_t full = wolf->GetHP();
    auto attack = AttackOf(hero, 1);
    wolf->TakeAttack(*attack, 100, 0);
    EXPECT_EQ(full - wolf->GetHP(), 18 + 7) << "key 1 is not rolled";
}

TEST_F(CombatRoleHitsTest, ABlockFreezeHoldsTheRoleAndItsBlowsUntilItEndsOrAClickKnocksItAway)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(140, 100);
    wolf->StartBlockFreeze(1000);
    EXPECT_FALSE(wolf->IsFrozen(Now())) << "only a role running an attack is frozen";
    // An enemy turns toward its foe before it bites.
    bool biting = false;
    // UseSkill fails while the wolf is still turning, so it is tried for up to 50 frames of 10 ms.
    // The freeze below needs a running attack to take hold.
    for (int i = 0; i < 50 && !biting; ++i) {
        biting = wolf->UseSkill(3, hero->GetRoleId(), -1, -1, 1.0f, false);
        if (!biting) Frame(10);
    }
    ASSERT_TRUE(biting);
    const int32_t full = hero->GetHP();
    wolf->StartBlockFreeze(1000);
    EXPECT_TRUE(wolf->IsFrozen(Now()));
    EXPECT_TRUE(wolf->IsHitBlocked());
    EXPECT_TRUE(wolf->IsFreezePaused());
    Run(400);
    EXPECT_EQ(hero->GetHP(), full) << "the bite at 250 ms lands nothing while its role is held";

    // The click test takes screen pixels, so the centre of the role's map rectangle is converted.
    // The held wolf does not move, so the point serves for the later clicks too.
    const VyLib::IntRect* r = wolf->GetRect();
    const int32_t cx = world.map->MapXToScreenX((r->left + r->right) / 2);
    const int32_t cy = world.map->MapYToScreenY((r->top + r->bottom) / 2);
    EXPECT_FALSE(wolf->HitTestKnockAway(cx, cy)) << "before the last 30% of the freeze";
    // 400 + 310 = 710 ms, just past the 700 at which the last 30% of the 1000 ms begin.
    Run(310);
    struct Click {
        int32_t dx, dy;
        bool knocks;
    } const clicks[] = {{31, 0, false}, {0, -31, false}, {30, 30, true}};
    // The reach is a square, 30 pixels each way: (30, 30) counts though it lies about 42 from the
    // centre, while 31 along one axis does not. The click that knocks comes last because it ends
    // the freeze.
    for (const Click& c : clicks)
        EXPECT_EQ(wolf->HitTestKnockAway(cx + c.dx, cy + c.dy), c.knocks) << c.dx << "," << c.dy;
    EXPECT_FALSE(wolf->IsFrozen(Now()));
    EXPECT_FALSE(wolf->IsHitBlocked());
    EXPECT_FALSE(wolf->HitTestKnockAway(cx, cy)) << "once knocked away";
    Frame(10);
    EXPECT_FALSE(wolf->IsFreezePaused()) << "its animation runs again";
}

TEST_F(CombatRoleHitsTest, TheHerosDropFactorScalesTheDropChanceAndADropModeHandsTheDropsToHim)
{
    CMainRole* hero = roles.CreateMainRole(1, 1, 0);
    ASSERT_NE(hero, nullptr);
    hero->SetMapPosition(VyLib::IntPos(100, 100));
    auto attack = AttackOf(hero, 1);
    auto dropsOnMap = [this]() {
        int32_t count = 0;
        for (int32_t item = 0; item < 16; ++item) {
            VyLib::IntPos at;
            if (world.map->GetDropItemPosition(item, at)) ++count;
        }
        return count;
    };
    // Item 3002 is of class 9: a factor of 0 on every class stops it.
    hero->ApplyBadBuffer(Now(), 100, Make(19, 0, -100, -1));
    // This wolf must die within the 100 ms the factor lasts; the Run(110) below outlives it.
    CEnemyRole* wolf = Wolf(140, 100);
    wolf->SetHP(1);
    wolf->TakeAttack(*attack, 100, 0);
    ASSERT_TRUE(wolf->IsDead());
    EXPECT_EQ(dropsOnMap(), 0);
    Run(110);
    EXPECT_FLOAT_EQ(hero->GetModifierStores().DropFactor(9), 1.0f) << "the factor ended";

    struct Case {
        int32_t mode;
        size_t gained, waiting;
    } const cases[] = {{1, 1, 0}, {2, 2, 0}, {3, 2, 1}};
    // The expected counts are running totals, as the hero keeps what he was given: modes 1 and 2
    // each add one item to his own, while mode 3 adds none and leaves the drop among the gathered
    // ones.
    for (const Case& c : cases) {
        CEnemyRole* next = Wolf(140, 100);
        next->GetAttributes().dropMode = c.mode;
        next->SetHP(1);
        next->TakeAttack(*attack, 100, 0);
        ASSERT_TRUE(next->IsDead());
        size_t held = 0;
        for (const auto& entry : hero->GetItemIndex()) held += entry.second.size();
        EXPECT_EQ(held, c.gained) << "mode " << c.mode;
        EXPECT_EQ(hero->GetGatheredDrops().size(), c.waiting) << "mode " << c.mode;
    }
    EXPECT_EQ(dropsOnMap(), 0) << "no drop lies on the ground";
}

TEST_F(CombatRoleHitsTest, AHurtWolfWithoutAControllerStaysWhereItIsAndKeepsNoHate)
{
    CPartnerRole* hero = Fighter(100, 100);
    CEnemyRole* wolf = Wolf(180, 100);
    const int32_t full = hero->GetHP();
    auto attack = AttackOf(hero, 1);
    wolf->TakeAttack(*attack, 100, 0);
    // The wolf must really have lost HP, or its staying calm afterwards would prove nothing.
    ASSERT_LT(wolf->GetHP(), wolf->GetMaxHP());
    Run(3000);
    EXPECT_EQ(hero->GetHP(), full) << "only a controller makes a wolf fight";
    EXPECT_EQ(wolf->GetPosition(), VyLib::IntPos(180, 100));
    EXPECT_TRUE(wolf->GetHateList().empty());
}

} // namespace

namespace {

class HeroHitsTest : public HeroTest::HeroField {};

} // namespace

// The score's critical and block rates: the name-title script hears the
// hero's critical hits and the blows he blocks, and neither of the foes'.
TEST_F(HeroHitsTest, TheHerosCriticalHitsAndBlocksReachTheNameTitleScript)
{
    ASSERT_NE(hero, nullptr);
    CEnemyRole* wolf = Wolf(240, 200);
    const auto attackOf = [&](CCombatRole* attacker, int32_t skill) {
        return std::make_shared<CAttack>(nullptr, attacker->GetSkill(skill), attacker->GetRoleId(), -1, Now(), 0.0f,
                                         1.0f, 1.0f, attacker->GetPosition());
    };
    // Each side lands one critical hit and blocks one blow. Of these four only the hero's critical
    // hit and the hero's block may reach the script.
    SetGlobal("g_critical", true);
    EXPECT_EQ(wolf->TakeAttack(*attackOf(hero, 1), 100, 0), kHitCodeCritical);
    EXPECT_EQ(hero->TakeAttack(*attackOf(wolf, 3), 100, 0), kHitCodeCritical) << "the wolf's";
    SetGlobal("g_critical", false);
    SetGlobal("g_block", true);
    EXPECT_EQ(hero->TakeAttack(*attackOf(wolf, 3), 100, 0), kHitCodeBlocked);
    EXPECT_EQ(wolf->TakeAttack(*attackOf(hero, 1), 100, 0), kHitCodeBlocked) << "the wolf's";
    const std::string heard = Heard();
    // Equal results from find and rfind mean at most one occurrence, and they are also equal when
    // there is none, so the next check is needed to prove exactly one.
    EXPECT_EQ(heard.find("MakeCriticalHurt "), heard.rfind("MakeCriticalHurt ")) << heard;
    EXPECT_NE(heard.find("MakeCriticalHurt "), std::string::npos) << heard;
    EXPECT_NE(heard.find("BlockAttack 101\n"), std::string::npos) << heard;
    EXPECT_EQ(heard.find("BlockAttack"), heard.rfind("BlockAttack")) << heard;
    EXPECT_TRUE(boxes.Boxes().empty());
}
