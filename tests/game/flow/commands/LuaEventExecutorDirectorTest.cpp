// The combat director's script commands, called by a script through the
// command object: argument orders, the defaults the commands fill in and
// the answers the script gets.
#include <gtest/gtest.h>

#include <string>

#include "game/data/director/CombatDirector.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "platform/Random.h"
#include "script/LuaScriptManager.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// The constructor writes both files into a script data root of its own. As the fixture's first
// member it is built before all the others, so the files are there before any role or table code
// runs.
struct Files {
    Files()
    {
        root.AddRawFile("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        root.AddRawFile("Data/Action/test.txt", "// id animation speed sounds\n0 stand 1.0 -1\n");
    }
    ScriptTest::ScriptDataRoot root;
};

// Each test writes a Lua script, loads it into slot 0 and lets it call MyEventExecutor, which the
// registrar makes known to the script's state. The commands act on the roles, director and map
// held here. The script keeps its answers in globals, which Var reads back once the load returns.
class ExecutorDirectorTest : public ::testing::Test {
protected:
    ExecutorDirectorTest()
    {
        // AddEnemyGroup spreads its levels at random; a fixed seed gives the same draws in each
        // run.
        Sys::SeedRandom(3);
        // Set before a test loads its script, because the script's body runs during the load and
        // needs the command object by then.
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        // Set 5 at level 1, lasting 4000 ms: the one the script below asks for. Set 99 has no row.
        data.Read(&CGameDataTableLoader::ReadDefaultModTable,
                  "5 1 4000 Guard 10 3 701 null 0.0 0,0,5,0,0\n");
    }
    int32_t Var(const char* name) { return scripts.GetIntVariable(0, name); }

    Files files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(60, 40)};
    GameDataFromText data;
    CRoleManager roles;
    CCombatDirector director;
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
};

TEST_F(ExecutorDirectorTest, ScriptsSpawnBuffAndCountThroughTheCommandObject)
{
    // The two AddBornPos calls are identical on purpose: equal positions are not merged, so they
    // get ids 0 and 1. Only the second is then changed. GetRoleCount runs before the failing
    // AddEnemy and counts the group alone.
    const std::string path = files.root.AddScript("commands", R"(
first = MyEventExecutor:AddBornPos(101, 3, 20, 450, 150)
second = MyEventExecutor:AddBornPos(101, 3, 20, 450, 150)
MyEventExecutor:SetBornPosParam(second, 4, 2500, 60, 2)
group = MyEventExecutor:AddEnemyGroup(101, 10, 2, 450, 250, 30, 4)
groupFirst = group.x
groupLast = group.y
enemies = MyEventExecutor:GetRoleCount(1, 101)
npc = MyEventExecutor:AddNPC(301, 100, 100, 2)
MyEventExecutor:DefaultBuff(groupFirst, 99, 1)
MyEventExecutor:DefaultBuff(groupFirst, 5, 1)
MyEventExecutor:MassHideRole(true, 2, -1, -1)
missing = MyEventExecutor:AddEnemy(4242, 450, 150, 1)
)");
    ASSERT_EQ(scripts.LoadScript(0, path), 0);
    EXPECT_EQ(Var("first"), 0);
    EXPECT_EQ(Var("second"), 1);
    const BornPos* position = director.GetBornPos(1);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->levelMin, 3);
    EXPECT_EQ(position->radius, 20);
    // Neither call passes a total limit, so this 0 is filled in by the commands.
    EXPECT_EQ(position->totalLimit, 0);
    EXPECT_EQ(position->aliveLimit, 4);
    EXPECT_EQ(position->intervalMs, 2500);
    EXPECT_EQ(position->oddsPercent, 60);
    EXPECT_EQ(position->perRound, 2);

    // The two spawn positions share code 101 with the group but have put nobody on the map yet.
    EXPECT_EQ(Var("enemies"), 4);
    // x and y are the first and last id, both included: four enemies with ids in a row differ by
    // 3.
    EXPECT_EQ(Var("groupLast") - Var("groupFirst"), 3);
    for (int32_t id = Var("groupFirst"); id <= Var("groupLast"); ++id) {
        const auto* enemy = dynamic_cast<const CCombatRole*>(roles.FindRole(id));
        ASSERT_NE(enemy, nullptr);
        // Level 10 with a spread of 2 gives 8 to 12, both ends allowed.
        EXPECT_GE(enemy->GetLevel(), 8);
        EXPECT_LE(enemy->GetLevel(), 12);
    }
    const auto* buffed = dynamic_cast<const CCombatRole*>(roles.FindRole(Var("groupFirst")));
    ASSERT_EQ(buffed->GetTimedModifiers().size(), 1u) << "the unknown set gives nothing";
    const CombatModifier expected{9, 5, 1, 0, 0};
    EXPECT_EQ(*buffed->GetTimedModifiers().begin()->second, expected);
    // The modifiers are keyed by the time they end: now plus the 4000 ms of the row.
    EXPECT_EQ(buffed->GetTimedModifiers().begin()->first, static_cast<uint32_t>(clock.Now()) + 4000u);
    EXPECT_FALSE(roles.FindRole(Var("npc"))->visible);
    EXPECT_EQ(Var("missing"), -1);
}

// A range of spawn-table rows as wide as the integers visits the rows the
// table holds, not four billion ids.
TEST_F(ExecutorDirectorTest, ARangeOfSpawnRowsVisitsOnlyTheRowsThatExist)
{
    // rowId mapId flag range position code facing hidden ai
    data.Read(&CGameDataTableLoader::ReadMapNPCTable,
              "-2147483648 1 -1 0,0 100,100 301 2 0 0\n"
              "7 1 -1 0,0 200,100 301 2 0 0\n"
              "2147483647 1 -1 0,0 300,100 301 2 0 0\n");
    // Both ends are the limits of a 32-bit integer. A plain int counter would overflow when it
    // stepped past 2147483647, and that is also a real row here, so the last id must be visited
    // without a step beyond it.
    ASSERT_EQ(scripts.LoadScript(0, files.root.AddScript("wide", R"(
MyEventExecutor:AddAutoNPC(-2147483648, 2147483647, true)
MyEventExecutor:ResetAutoBornPos(-2147483648, 2147483647)
MyEventExecutor:AddAutoEnemy(8, 2147483647, true)
npcs = MyEventExecutor:GetRoleCount(2, 301)
)")), 0);
    // One NPC for each row, those at the two extreme ids included.
    EXPECT_EQ(Var("npcs"), 3);
}

} // namespace

TEST_F(ExecutorDirectorTest, ChangeBattleModeSetsThePlayStatesZeroToThreeAndIgnoresOthers)
{
    // Made before the script loads, since the command is handed no controller and must find this
    // one.
    CGameStateController state;
    const std::string path = files.root.AddScript("battle", R"(
MyEventExecutor:ChangeBattleMode(1)
afterOne = 1
MyEventExecutor:ChangeBattleMode(4)
MyEventExecutor:ChangeBattleMode(-1)
)");
    ASSERT_EQ(scripts.LoadScript(0, path), 0);
    EXPECT_EQ(Var("afterOne"), 1);
    // 4 and -1 lie just outside the range 0 to 3. They come after the valid call, so a change by
    // either would replace kBattle.
    EXPECT_EQ(state.GetState(), CGameStateController::kBattle) << "4 and -1 change nothing";
    EXPECT_TRUE(state.IsPlaying());
}
