// The 2-D screen effects' script commands, called by a script through the
// command object: the events they start and end, the angle a role effect
// gets, the scene colour and the bars, and what they answer.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "effects/screen/Effect2DManager.h"
#include "engine/files/TextTableReader.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/session/GameEffect2DHost.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Kept as a double, so an expected angle is rounded to float only once, at the end. The shortened
// pi is off by less than a float can show.
constexpr double kDegree = 3.1415927 / 180.0;

// Shared by the fixture and by EnemyDeathTest, which builds its own surroundings. In both it comes
// first, so the files exist before the role setup and the manager are made.
struct Files {
    Files()
    {
        root.AddRawFile("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        root.AddRawFile("Data/Action/test.txt", "// id animation speed sounds\n0 stand 1.0 -1\n");
    }
    ScriptTest::ScriptDataRoot root;
};

// 50: two screen sprites without pictures, 300 ms; 60: a push of 10 px;
// 30 and 70: red flashes.
const char* const kEffects = "50 a 1 -1 0 300 0 0 10 20 0 0 0 1\n"
                             "50 b 1 -1 0 300 0 0 0 0 0 0 0 1\n"
                             "60 push 8 -1 0,100,10,0,0 200 0 0 0 0 0 0 0 1\n"
                             "30 glow 7 -1 0,100,255,0,0,100 300 0 0 0 0 0 0 0 1\n"
                             "70 flash 7 -1 0,100,255,0,0,100 300 0 0 0 0 0 0 0 1\n";

// Scripts run through Run and reach the effect manager by way of the command object; the tests
// then read the manager's lists and transitions directly. One enemy, facing 0.5 radians, serves as
// the target of the role effects.
class ExecutorEffectsTest : public ::testing::Test {
protected:
    ExecutorEffectsTest()
    {
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        // The host is set before the manager is made and cleared after it is gone, so the manager
        // has a host for its whole life.
        SetEffect2DHost(&host);
        effects = std::make_unique<CEffect2DManager>();
        CTextTableReader table;
        table.OpenFromString(kEffects);
        effects->ReadTables(&table, nullptr);
        enemy = roles.CreateEnemy(101, 1, -1);
        // The angle test counts on this facing of 0.5 radians.
        enemy->TurnTo(0.5f, true, 0);
    }
    ~ExecutorEffectsTest() override
    {
        // The manager goes first, while its host is still set; the reverse of the constructor's
        // order. After a test that has already dropped the manager, this reset does nothing.
        effects.reset();
        SetEffect2DHost(nullptr);
    }
    int32_t Run(const std::string& source)
    {
        // A fresh file name for each call (effects1, effects2 and so on), so a test can run
        // several scripts without writing over an earlier one.
        const std::string path = files.root.AddScript("effects" + std::to_string(++m_scripts), source);
        return scripts.LoadScript(0, path);
    }
    int32_t Var(const char* name) { return scripts.GetIntVariable(0, name); }
    float PushAngle() const
    {
        const auto& pushes = effects->GetRoleElements(CEffect2DManager::kPushList);
        // A role can have several pushes at once. Those of the tests all belong to one enemy, so
        // the last entry is the newest. -100 matches no expected angle, so a push that never
        // started fails the comparison.
        return pushes.empty() ? -100.0f : pushes.rbegin()->second.work[0];
    }

    Files files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    CRoleManager roles;
    CGameEffect2DHost host;
    // Held by pointer so that a test can end the manager early and the destructor can choose when
    // it goes.
    std::unique_ptr<CEffect2DManager> effects;
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
    // Owned by the role manager; a test that removes this role must set the pointer anew.
    CEnemyRole* enemy = nullptr;

private:
    int m_scripts = 0;
};

} // namespace

TEST_F(ExecutorEffectsTest, AddEffectStartsTheEventAtThePointAndEndEffectEndsIt)
{
    ASSERT_EQ(Run("started = MyEventExecutor:AddEffect(50, 100, 200)\n"
                  "none = MyEventExecutor:AddEffect(51, 0, 0)\n"),
              0);
    // The answer is the number of elements started: event 50 has two rows, event 51 has none.
    EXPECT_EQ(Var("started"), 2);
    EXPECT_EQ(Var("none"), 0);
    const auto& running = effects->GetRunningElements();
    ASSERT_EQ(running.size(), 2u);
    // The first row of event 50 is shifted by 10, 20, so the point 100, 200 becomes 110, 220.
    EXPECT_EQ(running.begin()->second.start, VyLib::IntPos(110, 220));
    EXPECT_EQ(running.begin()->second.end, VyLib::IntPos(110, 220)) << "the end follows the moved start";
    ASSERT_EQ(Run("MyEventExecutor:EndEffect(50)\n"), 0);
    // EndEffect is followed by an update before the list is checked. The test does not advance the
    // clock, so the elements go because of the command and not because their 300 ms ran out.
    effects->Update();
    EXPECT_TRUE(running.empty());
}

// An angle of 0 or more is absolute. A negative one means the facing plus (-angle - 1) degrees;
// the shift by one lets -1 stand for no turn at all, as 0 is already an absolute angle. So -91
// gives 0.5 + 90 degrees, about 2.07 radians.
TEST_F(ExecutorEffectsTest, ARoleEffectsAngleIsInDegreesAndANegativeOneTurnsFromTheFacing)
{
    const std::string id = std::to_string(enemy->GetId());
    ASSERT_EQ(Run("facing = MyEventExecutor:AddRoleEffect(" + id + ", 60, -1)\n"), 0);
    EXPECT_EQ(Var("facing"), 1);
    EXPECT_FLOAT_EQ(PushAngle(), 0.5f) << "-1 is the facing itself";
    ASSERT_EQ(Run("MyEventExecutor:AddRoleEffect(" + id + ", 60, 90)\n"), 0);
    EXPECT_FLOAT_EQ(PushAngle(), static_cast<float>(90 * kDegree)) << "a quarter turn, absolute";
    ASSERT_EQ(Run("MyEventExecutor:AddRoleEffect(" + id + ", 60, -91)\n"), 0);
    EXPECT_FLOAT_EQ(PushAngle(), static_cast<float>(0.5 + 90 * kDegree)) << "a quarter turn from the facing";
    ASSERT_EQ(Run("absent = MyEventExecutor:AddRoleEffect(4242, 60, 0)\n"), 0);
    EXPECT_EQ(Var("absent"), 0);
    // The three pushes at -1, 90 and -91 stand side by side: a new one does not replace the last,
    // and the absent role added none.
    EXPECT_EQ(effects->GetRoleElements(CEffect2DManager::kPushList).size(), 3u);
}

TEST_F(ExecutorEffectsTest, TheSceneColourAndTheBarsMoveToTheScriptsValues)
{
    ASSERT_EQ(Run("MyEventExecutor:SetRenderColor(400, 10, 20, 30)\n"
                  "MyEventExecutor:SetWidthScreen(600, 12, 8)\n"),
              0);
    const Effect2DTransition& colour = effects->GetColourTransition();
    EXPECT_TRUE(colour.active);
    EXPECT_EQ(colour.GetDuration(), 400u);
    // The time comes first in the command and the colour after it, so index 1 holds 20, the second
    // of the three colour values.
    EXPECT_FLOAT_EQ(colour.target[1], 20.0f);
    const Effect2DTransition& bars = effects->GetBarTransition();
    EXPECT_EQ(bars.GetDuration(), 600u);
    // The script gives the bars in percent: 12 becomes 0.12 and 8 becomes 0.08.
    EXPECT_FLOAT_EQ(bars.target[0], 0.12f);
    EXPECT_FLOAT_EQ(bars.target[1], 0.08f);
}

TEST_F(ExecutorEffectsTest, WithoutARunningGameTheCommandsDoNothing)
{
    // The role manager stays, so only the effects are missing when the commands run.
    effects.reset();
    ASSERT_EQ(Run("started = MyEventExecutor:AddEffect(50, 1, 2)\n"
                  "MyEventExecutor:EndEffect(50)\n"
                  "MyEventExecutor:SetRenderColor(0, 1, 2, 3)\n"
                  "MyEventExecutor:SetWidthScreen(0, 1, 2)\n"
                  "role = MyEventExecutor:AddRoleEffect(" +
                  std::to_string(enemy->GetId()) + ", 60, 0)\n"),
              0);
    EXPECT_EQ(Var("started"), 0);
    // Unlike AddEffect, which counts elements, this command answers whether the role was found.
    EXPECT_EQ(Var("role"), 1) << "the role exists; there is only nothing to start";
}

TEST_F(ExecutorEffectsTest, WhileTheHerosStateFlagIsSetOnlyEvents30And31FlashHim)
{
    // The hero holds id 0, as in a game, where he comes first.
    roles.RemoveRole(enemy->GetId());
    // The fixture's enemy had to leave first, so that the hero can take id 0; the check below
    // makes sure he did.
    CMainRole* hero = roles.CreateMainRole(1, 1, 0);
    ASSERT_NE(hero, nullptr);
    ASSERT_EQ(hero->GetId(), 0);
    // The fixture's enemy has been removed, so the pointer gets a new role for the last step.
    enemy = roles.CreateEnemy(101, 1, -1);
    ASSERT_NE(enemy, nullptr);
    const auto flashes = [this](int32_t role) {
        return effects->GetRoleElements(CEffect2DManager::kFlashList).count(role);
    };
    ASSERT_EQ(Run("MyEventExecutor:AddRoleEffect(0, 70, 0)\n"), 0);
    EXPECT_EQ(flashes(0), 1u) << "the flag starts clear";
    // Events 30 and 70 have the same values in their rows, so from here on only the event's number
    // can make the difference.
    hero->SetStateFlag(true);
    ASSERT_EQ(Run("MyEventExecutor:AddRoleEffect(0, 70, 0)\n"), 0);
    EXPECT_EQ(flashes(0), 1u) << "the flash passes him by";
    ASSERT_EQ(Run("MyEventExecutor:AddRoleEffect(0, 30, 0)\n"), 0);
    // The first flash is still in the list, as nothing has updated the manager; event 30 adds the
    // second.
    EXPECT_EQ(flashes(0), 2u) << "event 30 flashes him still";
    ASSERT_EQ(Run("MyEventExecutor:AddRoleEffect(" + std::to_string(enemy->GetId()) + ", 70, 0)\n"), 0);
    EXPECT_EQ(flashes(enemy->GetId()), 1u) << "the flag is the hero's alone";
}

TEST_F(ExecutorEffectsTest, TheScreenEffectsReadEachRolesStateCode)
{
    EXPECT_EQ(host.GetRoleStateCode(enemy->GetId()), 0) << "0 from the start";
    enemy->SetStateCode(2);
    EXPECT_EQ(host.GetRoleStateCode(enemy->GetId()), 2);
    // 0 is also the code of a role that has none set, so the answer does not tell an absent role
    // from a plain one.
    EXPECT_EQ(host.GetRoleStateCode(4242), 0) << "no role, no state";
}

// Works without the fixture because it needs a table of its own, with the events 12, 13 and 17
// that the deaths start. No script takes part: Die itself reaches the effects.
TEST(EnemyDeathTest, ADyingEnemyAndAllyGetTheirDeathEffects)
{
    Files files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    CRoleManager roles;
    CGameEffect2DHost host;
    SetEffect2DHost(&host);
    {
        // The inner block ends the manager before the host is cleared below, the same order as in
        // the fixture's destructor.
        CEffect2DManager effects;
        CTextTableReader table;
        table.OpenFromString("12 fade 10 -1 0,255,255,255,0,100,100 300 0 0 0 0 0 0 0 1\n"
                             "13 flash 7 -1 0,50,255,0,0,50 150 0 0 0 0 0 0 0 1\n"
                             "17 mark 17 -1 0,100,0 300 0 0 0 0 0 0 0 1\n");
        effects.ReadTables(&table, nullptr);
        CEnemyRole* enemy = roles.CreateEnemy(101, 1, -1);
        CAllyRole* ally = roles.CreateAlly(201, 1, -1);
        enemy->Die(clock.Now(), -1);
        ally->Die(clock.Now(), -1);
        const auto& flashes = effects.GetRoleElements(CEffect2DManager::kFlashList);
        const auto& fades = effects.GetRoleElements(CEffect2DManager::kFadeList);
        EXPECT_EQ(flashes.count(enemy->GetId()), 1u);
        EXPECT_EQ(fades.count(enemy->GetId()), 1u);
        EXPECT_EQ(flashes.count(ally->GetId()), 1u);
        EXPECT_EQ(fades.count(ally->GetId()), 1u);
        // Flashes and fades of roles are kept in lists of their own, so the running elements hold
        // just the mark.
        ASSERT_EQ(effects.GetRunningElements().size(), 1u) << "the mark over the enemy alone";
        // The mark carries the id of its role in p[0], which tells the enemy's from one for the
        // ally.
        EXPECT_EQ(effects.GetRunningElements().begin()->second.p[0], enemy->GetId());
    }
    SetEffect2DHost(nullptr);
}
