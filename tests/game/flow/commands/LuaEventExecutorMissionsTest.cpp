// The mission commands and the script class "CMission", called by a script
// through the command object: starting, the mission's properties and
// methods, its state by code, removing and restarting, and a pay function
// that pays again.
#include <gtest/gtest.h>

#include <string>

#include "engine/files/TextTableReader.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "script/LuaScriptManager.h"
#include "script/MissionHost.h"
#include "script/MissionManager.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

// Adds up what the missions pay instead of changing a hero, so a test can read the total from
// money. A second payment would show as 200 rather than 100.
class PayHost : public CMissionHost {
public:
    void ChangeHeroMoney(int32_t amount) override { money += amount; }
    int32_t money = 0;
};

class ExecutorMissionsTest : public ::testing::Test {
protected:
    ExecutorMissionsTest()
    {
        // The host and the registrar are set before any script loads, since loading the mission
        // functions below already needs the script interface.
        SetMissionHost(&host);
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        MissionTables tables;
        CTextTableReader data;
        // Mission 1's row holds the 100 that host.money is checked against and ends in the name of
        // its pay function, PayAgain.
        data.OpenFromString("1\t0\t0\t-1,3\t0\t0\t0\t100\t10\t0\t-1\t0\tPayAgain\n2\t1\t1\t7,2\n");
        MissionTableReader::ReadData(data, tables.missions);
        missions.SetTables(std::move(tables));
        scripts.LoadScript(ScriptSlot::kMissionFunctions, root.AddScript("MissionFunction", R"(
pays = 0
function PayAgain(code)
    pays = pays + 1
    MyEventExecutor:GetMission(code):Pay()
end
)"));
    }
    // This body runs before the members are destroyed, so the global pointer to host is dropped
    // while host still exists.
    ~ExecutorMissionsTest() override { SetMissionHost(nullptr); }
    int32_t Var(int32_t slot, const char* name) { return scripts.GetIntVariable(slot, name); }

    ScriptTest::ScriptDataRoot root;
    PayHost host;
    CMissionManager missions;
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
};

TEST_F(ExecutorMissionsTest, ScriptsStartReadAdvancePayLockAndRemoveMissions)
{
    // The steps build on each other: the mission starts at 0 of 3, the script writes progress 1,
    // and Advance(2) brings it to 3, which solves it so that Pay can follow.
    const std::string path = root.AddScript("commands", R"(
started = MyEventExecutor:StartMission(1) and 1 or 0
again = MyEventExecutor:StartMission(1) and 1 or 0
missing = MyEventExecutor:GetMission(9) == nil and 1 or 0
m = MyEventExecutor:GetMission(1)
code = m.code
kind = m.type * 100 + m.case
param1 = m.param1
actived = m.actived and 1 or 0
m.progress = 1
progress = m.progress
total = m.total
m:Advance(2)
solved = m.solved and 1 or 0
state = MyEventExecutor:MissionState(1)
m:Pay()
payed = m.payed and 1 or 0
m:Lock(true)
locked = m.locked and 1 or 0
m:Lock(false)
none = MyEventExecutor:MissionState(9)
removed = MyEventExecutor:RemoveMission(1) and 1 or 0
afterRemove = MyEventExecutor:MissionState(1)
held = m.code
MyEventExecutor:RetartMission(1)
restarted = MyEventExecutor:MissionState(1)
)");
    ASSERT_EQ(scripts.LoadScript(0, path), 0);
    EXPECT_EQ(Var(0, "started"), 1);
    EXPECT_EQ(Var(0, "again"), 0);
    EXPECT_EQ(Var(0, "missing"), 1) << "a mission not taken is nil";
    EXPECT_EQ(Var(0, "code"), 1);
    // Type and case share one number, type * 100 + case, so 0 means that both are 0.
    EXPECT_EQ(Var(0, "kind"), 0);
    EXPECT_EQ(Var(0, "param1"), 3);
    EXPECT_EQ(Var(0, "actived"), 1);
    EXPECT_EQ(Var(0, "progress"), 1);
    EXPECT_EQ(Var(0, "total"), 3) << "writing the progress leaves the total";
    EXPECT_EQ(Var(0, "solved"), 1);
    EXPECT_EQ(Var(0, "state"), kMissionSolved);
    EXPECT_EQ(Var(0, "payed"), 1);
    EXPECT_EQ(Var(0, "locked"), 1);
    EXPECT_EQ(Var(0, "none"), 0);
    EXPECT_EQ(Var(0, "removed"), 1);
    EXPECT_EQ(Var(0, "afterRemove"), 0);
    EXPECT_EQ(Var(0, "held"), 1) << "the script's mission outlives its removal";
    EXPECT_EQ(Var(0, "restarted"), kMissionActive);
    EXPECT_EQ(host.money, 100) << "the pay function's own Pay pays nothing twice";
    // PayAgain calls Pay on the mission being paid. A count of 1 shows that this inner Pay did not
    // call the function again, which would recurse.
    EXPECT_EQ(Var(ScriptSlot::kMissionFunctions, "pays"), 1);
}

} // namespace
