// Buffs that scripts give through the command object, on roles the combat
// director makes, with the sample game's formula script: the attack the
// formulas compute moves with the buff and back when its time is over.
#include <gtest/gtest.h>

#include <string>

#include "game/data/director/CombatDirector.h"
#include "game/flow/commands/LuaEventExecutor.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

struct Files {
    Files()
    {
        root.AddRawFile("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        root.AddRawFile("Data/Action/test.txt", "// id animation speed sounds\n0 stand 1.0 -1\n");
    }
    ScriptTest::ScriptDataRoot root;
};

class ScriptBuffTest : public ::testing::Test {
protected:
    ScriptBuffTest()
    {
        scripts.SetInterfaceRegistrar([](lua_State* state, int32_t) { CLuaEventExecutor::RegisterInterface(state); });
        // The sample wolf of level 3 and the sample's strength set.
        data.Read(&CGameDataTableLoader::ReadRoleTable,
                  "101 3 9 0 8 10 6 0 45 1 10,30 0 0 0,0,0 0,0,0 1200 0 0 300 3\n")
            .Read(&CGameDataTableLoader::ReadDefaultModTable,
                  "1 1 30000 Strength_Up 10 3 701 null 0.0 0,0,5,0,0\n");
        // Scripts load only from inside the data root: the sample's compiled
        // formulas are put into this test's root.
        files.root.AddRawFile("Data/Lua/combatFormula.out",
                              TestSupport::ReadFileBytes(TestSupport::SampleDataRoot() + "/Data/Lua/combatFormula.out"));
        scripts.LoadScript(2, "../Data/Lua/combatFormula.lua");
    }
    int32_t Var(const char* name) { return scripts.GetIntVariable(0, name); }
    CCombatRole* Role(int32_t id) { return dynamic_cast<CCombatRole*>(roles.FindRole(id)); }
    // `ms` of play in frames of 16 ms (the last one shorter), every role updated.
    void Play(int32_t ms)
    {
        for (int32_t left = ms; left > 0; left -= 16) {
            clock.Step(std::min(left, 16));
            for (const auto& entry : roles.GetRoles()) entry.second->Update(clock.Now());
        }
    }

    Files files;
    RoleTest::Clock clock;
    RoleTest::RoleSetup setup;
    RoleTest::MapWorld world{MapTest::OpenArt(60, 40)};
    GameDataFromText data;
    CRoleManager roles;
    CCombatDirector director;
    CLuaScriptManager scripts;
    CLuaEventExecutor executor;
    TestSupport::RecordedMessageBoxes boxes;
};

TEST_F(ScriptBuffTest, AScriptBuffRaisesTheAttackAndEndsAtItsTime)
{
    ASSERT_TRUE(scripts.HasScript(2));
    ASSERT_EQ(scripts.LoadScript(0, files.root.AddScript("buff", R"(
wolf = MyEventExecutor:AddEnemy(101, 450, 150, 3)
other = MyEventExecutor:AddEnemy(101, 450, 300, 3)
function Bless(role) MyEventExecutor:Buff(role, 5000, 1, 2, 12, 0, 0) end
function Strengthen(code) MyEventExecutor:MassDefaultBuff(code, 1, 1) end
)")),
              0);
    CCombatRole* wolf = Role(Var("wolf"));
    CCombatRole* other = Role(Var("other"));
    ASSERT_TRUE(wolf && other);
    // The table's 9 strength, 1 from the level, twice, and the level.
    const int32_t attack = (9 + 1) * 2 + 3;
    ASSERT_EQ(wolf->GetAttributes().attack, attack);

    scripts.CallVoid1A(0, "Bless", wolf->GetId());
    EXPECT_EQ(wolf->GetAttributes().attack, attack + 12);
    EXPECT_EQ(other->GetAttributes().attack, attack);
    Play(4000);
    scripts.CallVoid1A(0, "Strengthen", 101);
    EXPECT_EQ(wolf->GetAttributes().attack, attack + 12 + 10) << "5 strength more";
    EXPECT_EQ(other->GetAttributes().attack, attack + 10);
    Play(999);
    EXPECT_EQ(wolf->GetAttributes().attack, attack + 22);
    Play(1);
    EXPECT_EQ(wolf->GetAttributes().attack, attack + 10) << "the blessing ends 5000 ms after it was given";
    Play(29000);
    EXPECT_EQ(wolf->GetAttributes().attack, attack);
    EXPECT_EQ(other->GetAttributes().attack, attack);
    EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].caption);
}

} // namespace
