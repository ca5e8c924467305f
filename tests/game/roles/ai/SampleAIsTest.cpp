// The sample game's fighters under the controllers of the sample's AI list,
// through its tables, attacks and formula script, on an open field.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <vector>

#include "engine/files/PackFileSystem.h"
#include "game/data/Attack.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/AttackAIs.h"
#include "game/roles/ai/ConditionAIs.h"
#include "game/roles/ai/LuaAI.h"
#include "platform/Random.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class SampleAIs : public ::testing::Test {
protected:
    SampleAIs()
    {
        Sys::SeedRandom(3);
        EXPECT_TRUE(data.LoadAll());
        EXPECT_EQ(scripts.LoadScript(ScriptSlot::kCombatFormula, "../Data/Lua/combatFormula.lua"), 2);
        setup.config.LoadAIParams("../Data/AIList.txt");
        state.SetState(1);
        CCombatRole::SetHitObserver([this](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
            log << clock.Now() << " ms: " << attack.attackerId << " -> " << target.GetRoleId() << " skill "
                << (attack.skill ? attack.skill->code : -1) << " code " << hit.code << " HP " << hit.delta << "\n";
            if (hit.code >= kHitCodeHit && hit.delta < 0) ++hitsBy[attack.attackerId];
        });
        hero = roles.CreateMainRole(0, 1, -1);
    }
    ~SampleAIs() override { CCombatRole::SetHitObserver(nullptr); }

    void Frame(int32_t ms)
    {
        clock.Step(ms);
        // The hero outlasts every test.
        hero->SetHP(hero->GetMaxHP());
        std::vector<CActionRole*> all;
        for (const auto& entry : roles.GetRoles()) all.push_back(entry.second);
        for (CActionRole* role : all) role->Update(clock.Now());
        // Each attack a role starts (an arrow flies off as a bullet, which
        // this field does not run).
        for (CActionRole* role : all) {
            auto* fighter = dynamic_cast<CCombatRole*>(role);
            if (fighter && fighter->GetCurrentAttack() && fighter->GetAttackStart() != lastStart[fighter->GetId()]) {
                lastStart[fighter->GetId()] = fighter->GetAttackStart();
                ++attacksBy[fighter->GetId()];
            }
        }
        attacks.Update();
        roles.Update();
    }
    void RunFor(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 20) Frame(20);
    }
    // Placed and bound as the combat director binds a map's enemies; the
    // controller's target is the hero.
    CEnemyRole* Enemy(int32_t code, int32_t level, const VyLib::IntPos& at)
    {
        CEnemyRole* role = roles.CreateEnemy(code, level, -1);
        role->SetMapPosition(at);
        role->SetAI(role->GetRoleParam()->aiCode);
        role->SetAITarget(hero->GetId());
        return role;
    }
    int64_t Distance2(const CActionRole* a, const VyLib::IntPos& b) const
    {
        return world.map->DistanceSquared(a->GetPosition(), b);
    }

    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(200, 120)};
    CGameDataManager data;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    CGameStateController state;
    CRoleManager roles;
    CAttackManager attacks;
    CAIFactory factory;
    CMainRole* hero = nullptr;
    std::ostringstream log;
    std::map<int32_t, int32_t> hitsBy;
    std::map<int32_t, int32_t> attacksBy;
    std::map<int32_t, uint32_t> lastStart;
};

TEST_F(SampleAIs, TheAttackControllersPickTheDefaultARandomOrTheHighestUsableSkill)
{
    hero->SetMapPosition(VyLib::IntPos(1000, 600));
    struct Case {
        int32_t kind;
        std::set<int32_t> used;
    } cases[] = {{50, {1}}, {52, {4}}, {51, {1, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::set<int32_t> used;
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            Sys::SeedRandom(seed);
            CEnemyRole* bandit = roles.CreateEnemy(102, 2, -1);
            bandit->SetMapPosition(VyLib::IntPos(1060, 600));
            bandit->GetAttributes().skills = {4, 1};
            bandit->SetDefaultSkill(1);
            std::unique_ptr<CRoleAIController> ai =
                AIBuilders::BuildAttackAI(factory, c.kind, std::vector<int32_t>{0});
            ai->SetTarget(hero);
            ai->Update(*bandit, clock.Now());
            used.insert(bandit->GetCurrentSkill());
            EXPECT_EQ(bandit->GetTurnSpeed(), 0) << "the row's turn speed";
            roles.RemoveRole(bandit->GetId());
        }
        EXPECT_EQ(used, c.used);
    }
}

TEST_F(SampleAIs, VillageWolvesHuntTheHeroInAPackAndTrotHomeWhenHeRuns)
{
    hero->SetMapPosition(VyLib::IntPos(1100, 600));
    const std::vector<VyLib::IntPos> homes = {{1400, 560}, {1420, 640}};
    std::vector<CEnemyRole*> wolves;
    for (const VyLib::IntPos& home : homes) wolves.push_back(Enemy(101, 1, home));
    ASSERT_NE(dynamic_cast<CTracerAI*>(wolves[0]->GetAI()), nullptr);
    RunFor(6000);
    int32_t bites = 0;
    for (CEnemyRole* wolf : wolves) {
        EXPECT_LE(Distance2(wolf, hero->GetPosition()), 60 * 60) << "wolf " << wolf->GetId() << " closed in";
        bites += hitsBy[wolf->GetId()];
    }
    // One may stand just out of reach behind the other.
    EXPECT_GT(bites, 1) << "the pack bit\n" << log.str();
    // The hero runs far off their ground: each trots back to where it was placed.
    hero->SetMapPosition(VyLib::IntPos(150, 600));
    RunFor(8000);
    for (size_t i = 0; i < wolves.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LE(Distance2(wolves[i], homes[i]), 15 * 15);
        EXPECT_FALSE(wolves[i]->IsMoving());
    }
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}

TEST_F(SampleAIs, TheArcherShootsFromAfarAndBacksOffWhenTheHeroComesClose)
{
    hero->SetMapPosition(VyLib::IntPos(1350, 600));
    CEnemyRole* archer = Enemy(103, 2, VyLib::IntPos(1000, 600));
    // A shot of 1 s leaves it free for half a second of its 1.5 s cooldown:
    // a role walks only while it is not shooting.
    auto* model = dynamic_cast<RoleTest::FakeModel*>(archer->GetModel());
    ASSERT_NE(model, nullptr);
    model->animationLength = 1.0f;
    RunFor(5000);
    EXPECT_GT(attacksBy[archer->GetId()], 0) << "it shot";
    EXPECT_GT(Distance2(archer, hero->GetPosition()), 150 * 150) << "from afar";
    // The hero steps up to it: it runs off to a safe distance between two
    // shots and shoots again.
    const VyLib::IntPos at = archer->GetPosition();
    hero->SetMapPosition(VyLib::IntPos(at.x + 80, at.y));
    const int32_t shots = attacksBy[archer->GetId()];
    RunFor(4000);
    EXPECT_GT(Distance2(archer, hero->GetPosition()), 150 * 150) << "it backed off";
    RunFor(4000);
    EXPECT_GT(attacksBy[archer->GetId()], shots) << "and shot again";
}

// The bandit's mind goes by its health: whole, it closes in and strikes;
// under 30 % it runs from the hero for three seconds, then turns and
// fights to the end.
TEST_F(SampleAIs, TheBanditFightsWhileWholeRunsWhenBadlyHurtThenFightsToTheEnd)
{
    hero->SetMapPosition(VyLib::IntPos(1100, 600));
    CEnemyRole* bandit = Enemy(102, 2, VyLib::IntPos(1300, 600));
    ASSERT_NE(dynamic_cast<CHPConditionAI*>(bandit->GetAI()), nullptr) << "the bandit's row";
    // A throw of half a second: a role walks only while it is not attacking.
    auto* model = dynamic_cast<RoleTest::FakeModel*>(bandit->GetModel());
    ASSERT_NE(model, nullptr);
    model->animationLength = 0.5f;
    RunFor(4000);
    EXPECT_LE(Distance2(bandit, hero->GetPosition()), 100 * 100) << "it closed in";
    EXPECT_GT(attacksBy[bandit->GetId()], 0) << "and struck";

    bandit->SetHP(bandit->GetMaxHP() / 5);
    const int32_t strikes = attacksBy[bandit->GetId()];
    RunFor(2500);
    EXPECT_GT(Distance2(bandit, hero->GetPosition()), 220 * 220) << "badly hurt, it runs";
    EXPECT_EQ(attacksBy[bandit->GetId()], strikes) << "and strikes no more while it runs";
    RunFor(4000);
    EXPECT_LE(Distance2(bandit, hero->GetPosition()), 100 * 100) << "then it comes back";
    EXPECT_GT(attacksBy[bandit->GetId()], strikes) << "and fights to the end\n" << log.str();
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}

} // namespace

// The forest's alpha wolf keeps to its den: a hero outside it is left
// alone, one who comes in is hunted, one who leaves is let go while the
// wolf walks back and licks its wounds. It heeds only the hero: the
// partner's blows are shaken off unless the hero struck it of late, so the
// partner cannot bring it down alone.
TEST_F(SampleAIs, TheAlphaWolfKeepsToItsDenAndFallsOnlyInTheHerosFight)
{
    const VyLib::IntPos den(1500, 600);
    hero->SetMapPosition(VyLib::IntPos(1100, 600));
    CEnemyRole* alpha = Enemy(105, 3, den);
    ASSERT_NE(dynamic_cast<CLuaAI*>(alpha->GetAI()), nullptr) << "its boss script";
    // Bites of half a second: a role walks only between its attacks.
    auto* model = dynamic_cast<RoleTest::FakeModel*>(alpha->GetModel());
    ASSERT_NE(model, nullptr);
    model->animationLength = 0.5f;
    RunFor(4000);
    EXPECT_LE(Distance2(alpha, den), 30 * 30) << "it waits in its den";
    EXPECT_EQ(attacksBy[alpha->GetId()], 0);

    CPartnerRole* ranger = roles.CreatePartner(6000, 3, -1);
    ASSERT_NE(ranger, nullptr);
    // One blow of the role's plain cut, from beside the wolf.
    const auto strike = [&](CCombatRole* by) {
        const VyLib::IntPos at = alpha->GetPosition();
        by->SetMapPosition(VyLib::IntPos(at.x - 50, at.y));
        const int32_t before = hitsBy[by->GetId()];
        for (int tries = 0; tries < 12 && hitsBy[by->GetId()] == before; ++tries) {
            const VyLib::IntPos foe = alpha->GetPosition();
            by->UseSkill(1, alpha->GetId(), foe.x, foe.y, 1.0f, false);
            RunFor(600);
        }
        return hitsBy[by->GetId()] > before;
    };
    for (int blow = 0; blow < 4; ++blow) {
        ASSERT_TRUE(strike(ranger)) << "the ranger's blow " << blow << "\n" << log.str();
        EXPECT_EQ(alpha->GetHP(), alpha->GetMaxHP()) << "shaken off, blow " << blow;
    }
    ranger->SetMapPosition(VyLib::IntPos(300, 900));

    // The hero, who knows the plain cut, comes into the den: hunted.
    hero->LearnSkill(1);
    hero->SetMapPosition(VyLib::IntPos(den.x - 160, den.y));
    const int64_t apart = Distance2(alpha, hero->GetPosition());
    RunFor(1500);
    EXPECT_LT(Distance2(alpha, hero->GetPosition()), apart) << "it comes for the hero";
    ASSERT_TRUE(strike(hero));
    const int32_t struck = alpha->GetHP();
    EXPECT_LT(struck, alpha->GetMaxHP());
    ASSERT_TRUE(strike(ranger));
    EXPECT_LT(alpha->GetHP(), struck) << "beside the hero the ranger's blow tells";

    // The hero leaves: the wolf goes home and heals there.
    const int32_t wounded = alpha->GetHP();
    hero->SetMapPosition(VyLib::IntPos(300, 600));
    ranger->SetMapPosition(VyLib::IntPos(300, 700));
    RunFor(8000);
    EXPECT_LE(Distance2(alpha, den), 30 * 30) << "back in its den";
    EXPECT_GT(alpha->GetHP(), wounded) << "licking its wounds";
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}
