/*
 * Checks what Lua scripts see of a role through its proxy: fields, methods, states and distances,
 * and what remains of them once the role is gone. The fixture fills a fake role, registers it in a
 * directory and loads small scripts into slot 2, which the tests then call with proxies as
 * arguments. Taking the role out of the directory stands for its deletion, while the C++ object
 * stays alive so that stray writes would show. Message boxes are recorded, and most tests end by
 * checking that none appeared.
 */
#include "game/data/RoleDataLuaProxy.h"

#include <gtest/gtest.h>

#include "script/LuaScriptManager.h"
#include "tests/game/data/FakeCombatRole.h"
#include "tests/script/ScriptTestSupport.h"

namespace {

class RoleDataLuaProxyTest : public ::testing::Test {
protected:
    ScriptTest::ScriptDataRoot root;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    FakeRoleDirectory directory;
    FakeCombatRole role{7};

    void SetUp() override
    {
        role.code = 301;
        role.level = 4;
        role.attributes.maxHP = 100;
        role.attributes.attack = 30;
        role.attributes.attribute20 = 6;
        role.hp = 50;
        role.position = VyLib::IntPos(12, 34);
        SkillData slash;
        slash.code = 1;
        slash.skillCase = 5;
        slash.cooldown = 900;
        role.skills[1] = slash;
        directory.Add(role);
    }

    // A failed assertion here leaves only this helper, so the test itself goes on to its calls.
    void Load(const char* source) { ASSERT_EQ(2, scripts.LoadScript(2, root.AddScript("proxy", source))); }
};

TEST_F(RoleDataLuaProxyTest, ScriptsReadAndWriteTheRoleThroughTheProxy)
{
    Load(R"(
        function Read(r) return r.id * 1000000 + r.code * 1000 + r.level * 100 + r.attack end
        function Write(r) r.attack = 77 r.HP = 500 r.stealHP = r.stealHP + 1 r.defSkill = 3 end
        function Position(r) return r.pos.x * 100 + r.pos.y end
        function NoSkill(r) return r:GetSkill(99) == nil end
    )");
    CRoleDataLuaProxy proxy(role);
    // The parts do not overlap: 7 * 1000000 + 301 * 1000 + 4 * 100 + 30 = 7301430, so a wrong
    // field shows in its own digits.
    EXPECT_EQ(7301430, scripts.CallInt1A(2, "Read", &proxy));
    scripts.CallVoid1D(2, "Write", &proxy);
    EXPECT_EQ(77, role.attributes.attack);
    EXPECT_EQ(100, role.hp) << "HP is clamped to its maximum";
    // The script adds 1 to what it read, 6, so both the read and the write must reach this
    // attribute.
    EXPECT_EQ(7, role.attributes.attribute20) << "\"stealHP\" is the word of MP stealing";
    EXPECT_EQ(3, role.defaultSkill);
    EXPECT_EQ(1234, scripts.CallInt1A(2, "Position", &proxy));
    EXPECT_TRUE(scripts.CallBool3A(2, "NoSkill", &proxy, nullptr, nullptr));
    Load(R"(
        function SkillCase(r, t, s) return r:GetSkill(1).case * 1000 + s.cooldown == 5900 end
    )");
    // The third argument is a skill passed directly, while the first reaches the same skill
    // through GetSkill: 5 * 1000 + 900 = 5900.
    EXPECT_TRUE(scripts.CallBool3A(2, "SkillCase", &proxy, &proxy, &role.skills[1]));
    EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].caption);
}

TEST_F(RoleDataLuaProxyTest, AKeptProxyNeverReachesADeletedRole)
{
    Load(R"(
        function Keep(r) kept = r end
        function ReadKept() return kept.attack + kept.HP + kept.level end
        function WriteKept() kept.attack = 5 kept.HP = 5 end
        function KeptPosIsNil() return kept.pos == nil and kept:GetSkill(1) == nil end
    )");
    CRoleDataLuaProxy proxy(role);
    // The script stores the object in a global, so it lives on after this call returns.
    scripts.CallVoid1D(2, "Keep", &proxy);
    // Attack 30, HP 50 and level 4 make 84 while the role is still registered.
    EXPECT_EQ(84, scripts.CallInt0(2, "ReadKept"));

    directory.Remove(role.GetRoleId());
    // Number fields of a removed role read as 0 and raise no script error.
    EXPECT_EQ(0, scripts.CallInt0(2, "ReadKept"));
    scripts.CallFunction(2, "WriteKept");
    // The write was dropped: the role object still exists here and keeps its 30.
    EXPECT_EQ(30, role.attributes.attack);
    EXPECT_TRUE(scripts.CallBool3B(2, "KeptPosIsNil", 0, 0, 0));
    EXPECT_TRUE(boxes.Boxes().empty());
}

TEST_F(RoleDataLuaProxyTest, TheRolesStatesRangesAndDistancesReachScripts)
{
    Load(R"(
        function States(r) return (r.rage and 1 or 0) + (r.attacking and 10 or 0) + r.curSkill * 100 end
        function Reach(r) return r.attackRange * 1000 + r:SkillRange(1) + r:SkillRange(2) end
        function Distances(r) return r.distance + r:DistanceTo(7) + r:DistanceTo(8) end
        function Usable(r) return r:CanUseSkill(1) and not r:CanUseSkill(2) end
        function Keep(r) kept = r end
        function SameObject(a, b, c) return rawequal(a, b) and a == kept end
    )");
    CRoleDataLuaProxy proxy(role);
    EXPECT_EQ(-100, scripts.CallInt1A(2, "States", &proxy)) << "no current skill: -1";
    role.raging = true;
    role.attacking = true;
    role.currentSkill = 4;
    // Raging gives 1, attacking 10 and skill 4 gives 400.
    EXPECT_EQ(411, scripts.CallInt1A(2, "States", &proxy));
    // The attack range and the range of skill 1 are both 150, and a skill the role lacks has range
    // -1.
    EXPECT_EQ(150000 + 150 - 1, scripts.CallInt1A(2, "Reach", &proxy));
    role.heroDistance = 250.0;
    // The hero is 250 away, the role is 0 from itself, and the unknown role 8 counts as 999999.
    EXPECT_EQ(250 + 0 + 999999, scripts.CallInt1A(2, "Distances", &proxy));
    EXPECT_TRUE(scripts.CallBool3A(2, "Usable", &proxy, nullptr, nullptr));
    scripts.CallVoid1D(2, "Keep", &proxy);
    CRoleDataLuaProxy again(role);
    // A second proxy for the same role must arrive as the same Lua object, by raw identity and
    // also against the one kept from the earlier call.
    EXPECT_TRUE(scripts.CallBool3A(2, "SameObject", &proxy, &again, nullptr)) << "one object per role";

    directory.Remove(role.GetRoleId());
    // The C++ role is still raging, attacking and on skill 4, but a removed role reads as idle
    // with skill -1.
    EXPECT_EQ(-100, scripts.CallInt1A(2, "States", &proxy));
    EXPECT_EQ(-1000 - 1 - 1, scripts.CallInt1A(2, "Reach", &proxy));
    // Even the distance to its own id 7 is now the unknown distance.
    EXPECT_EQ(999999 * 3, scripts.CallInt1A(2, "Distances", &proxy));
    EXPECT_FALSE(scripts.CallBool3A(2, "Usable", &proxy, nullptr, nullptr));
    EXPECT_TRUE(boxes.Boxes().empty()) << (boxes.Boxes().empty() ? "" : boxes.Boxes()[0].caption);
}

TEST_F(RoleDataLuaProxyTest, ANullProxyArrivesAsNil)
{
    Load("function IsNil(a, b, c) return a == nil and b == nil and c == nil end");
    // A null pointer must take up its argument place as nil, so that the arguments after it do not
    // shift.
    EXPECT_TRUE(scripts.CallBool3A(2, "IsNil", nullptr, nullptr, nullptr));
}

} // namespace
