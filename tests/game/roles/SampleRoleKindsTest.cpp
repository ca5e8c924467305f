// The sample game's village, headless: its characters and the hero's
// partner as the sample's tables and formula script make them.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/files/PackFileSystem.h"
#include "game/data/GameDataManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/AIFactory.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/game/roles/SampleRoles.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int32_t kVillage = 1;

class SampleVillage : public ::testing::Test {
protected:
    SampleVillage()
    {
        // The seed is fixed before anything is loaded or placed, so whatever draws from std::rand
        // behaves the same on each run.
        std::srand(11);
        EXPECT_TRUE(data.LoadAll());
        EXPECT_EQ(scripts.LoadScript(ScriptSlot::kCombatFormula, "../Data/Lua/combatFormula.lua"), 2);
        state.SetState(0);
        placed = RoleTest::PlaceSampleRoles(roles, data, kVillage, VyLib::IntPos(300, 600));
    }
    // Runs the village in rounds of 20 ms: the clock moves first, so the scene and then the roles
    // see the new time. A length that is no multiple of 20 is rounded up to a whole round.
    void Play(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 20) {
            clock.Step(20);
            world.scene.Update();
            roles.Update();
        }
    }

    // Members are built in this order and destroyed in reverse. The data root comes first because
    // the constructor body opens its files by paths relative to it.
    TestSupport::OwnDataRoot cwd;
    CPackFileSystem files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(100, 100)};
    CGameDataManager data;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    CGameStateController state;
    CRoleManager roles;
    CAIFactory factory;
    RoleTest::PlacedRoles placed;
};

TEST_F(SampleVillage, TheVillagesElderTakesItsStandByActionAtTheScriptsIntervalAndStandsAgain)
{
    ASSERT_FALSE(placed.characters.empty());
    CNPCRole* elder = placed.characters.front();
    // 4900 ms is 245 rounds, just short of the 5000 ms interval; the 200 ms that follow reach 5100
    // and pass it.
    Play(4900);
    EXPECT_EQ(elder->GetCurrentAction(), 0);
    Play(200);
    EXPECT_EQ(elder->GetCurrentAction(), 6) << "the sample script's interval is 5 s";
    auto* model = dynamic_cast<RoleTest::FakeModel*>(elder->GetModel());
    ASSERT_NE(model, nullptr);
    // The fake model's action is ended by hand; a single round is then enough to bring the elder
    // back to action 0.
    model->done = true;
    Play(20);
    EXPECT_EQ(elder->GetCurrentAction(), 0) << "it stands again once the action played out";
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(SampleVillage, TheHealerCalledIntoTheVillageStandsBesideTheHeroWhoNeverBlocksIt)
{
    ASSERT_NE(placed.hero, nullptr);
    placed.hero->AddPartner(201, 1);
    ASSERT_TRUE(placed.hero->CallPartner(201));
    CPartnerRole* healer = placed.hero->GetCurrentPartner();
    ASSERT_NE(healer, nullptr);
    // Asked at the hero's own point, where he would be in the way if he counted at all.
    EXPECT_FALSE(healer->TestStandSpace(placed.hero->GetPosition(), 0));
    EXPECT_EQ(healer->GetDefaultSkill(), 5) << "the first skill of the healer's row";
    Play(100);
    EXPECT_FALSE(healer->IsDead());
}

} // namespace
