// The sample game's fight, headless: the hero's swing against a grey wolf
// of the village through the sample's tables, attacks and formula script,
// until the wolf dies, drops its fang and is swept.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "engine/files/PackFileSystem.h"
#include "game/data/Attack.h"
#include "game/data/AttackManager.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

class WolfFight : public ::testing::Test {
protected:
    WolfFight()
    {
        std::srand(7);
        EXPECT_TRUE(data.LoadAll());
        EXPECT_EQ(scripts.LoadScript(ScriptSlot::kCombatFormula, "../Data/Lua/combatFormula.lua"), 2);
        state.SetState(1);
        CCombatRole::SetHitObserver([this](const CCombatRole& target, const CAttack& attack, const HitRecord& hit) {
            log << clock.Now() << " ms: " << attack.attackerId << " -> " << target.GetRoleId() << " skill "
                << (attack.skill ? attack.skill->code : -1) << " code " << hit.code << " HP " << hit.delta << "\n";
            ++codes[hit.code];
            if (hit.code >= kHitCodeHit && hit.delta < 0) ++landedOn[target.GetRoleId()];
        });
    }
    ~WolfFight() override { CCombatRole::SetHitObserver(nullptr); }

    void Frame(int32_t ms)
    {
        clock.Step(ms);
        for (const auto& entry : roles.GetRoles()) entry.second->Update(clock.Now());
        attacks.Update();
        roles.Update();
    }

    TestSupport::WorkingDir cwd{TestSupport::SampleDataRoot() + "/bin"};
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(80, 60)};
    CGameDataManager data;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    CGameStateController state;
    CRoleManager roles;
    CAttackManager attacks;
    std::ostringstream log;
    std::map<int32_t, int32_t> codes;
    std::map<int32_t, int32_t> landedOn;
};

TEST_F(WolfFight, TheHerosSwingKillsAWolfThatBitesBackAndTheDeadWolfDropsItsFangAndIsSwept)
{
    ASSERT_NE(attacks.FindAttackData(1), nullptr) << "the sample's attacks";
    CMainRole* hero = roles.CreateMainRole(0, 1, -1);
    CEnemyRole* wolf = roles.CreateEnemy(101, 1, -1);
    ASSERT_NE(hero, nullptr);
    ASSERT_NE(wolf, nullptr);
    hero->SetMapPosition(VyLib::IntPos(200, 300));
    wolf->SetMapPosition(VyLib::IntPos(345, 300));
    // The fang always drops, so the test does not hang on the dice.
    wolf->GetAttributes().dropOdds[0] = 10000;
    const int32_t wolfId = wolf->GetRoleId();
    const int32_t fangId = data.GetNextItemId();
    // The click on the wolf: the hero walks up to it and swings.
    ASSERT_TRUE(hero->EngageRole(wolfId));
    EXPECT_FALSE(hero->EngageRole(hero->GetRoleId())) << "not himself";
    // Once hurt, the wolf strikes back by itself: it closes in and bites
    // whenever it can.
    bool dead = false;
    for (int32_t t = 0; t < 60000 && !dead; t += 20) {
        Frame(20);
        dead = wolf->IsDead();
    }
    RecordProperty("fight", log.str());
    std::printf("%s", log.str().c_str());
    ASSERT_TRUE(dead);
    EXPECT_LE(std::abs(hero->GetPosition().x - wolf->GetPosition().x), 90) << "they closed in";
    EXPECT_GT(codes[kHitCodeHit] + codes[kHitCodeCritical], 1);
    EXPECT_GT(landedOn[hero->GetRoleId()], 0) << "the wolf bit back";
    EXPECT_GT(landedOn[wolfId], 1);
    EXPECT_EQ(wolf->GetCurrentAction(), 20);
    VyLib::IntPos fang;
    EXPECT_TRUE(world.map->GetDropItemPosition(fangId, fang)) << "the fang lies on the ground";
    EXPECT_LE(std::abs(fang.x - wolf->GetPosition().x), 40);
    ASSERT_NE(data.FindItem(fangId), nullptr);
    EXPECT_EQ(data.FindItem(fangId)->baseCode, 3002);
    for (int32_t t = 0; t < 2100; t += 20) Frame(20);
    EXPECT_EQ(roles.FindRole(wolfId), nullptr) << "swept 2000 ms after its death";
    EXPECT_EQ(hero->GetEngagedRole(), -1) << "the engagement ended with the wolf";
    EXPECT_TRUE(attacks.GetRunningAttacks().size() <= 1u) << "only the hero's last swing may still run";
    for (const auto& box : boxes.Boxes()) ADD_FAILURE() << box.caption << ": " << box.text;
}

} // namespace
