// A small battlefield for the fight tests: an open map, a game clock the
// test steps, a formula script whose hits always land (unless a test says
// otherwise), skill and role tables, the attack manager with attacks given
// as XML text, and the role manager with the roles of the fight.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "game/data/AttackDataFile.h"
#include "game/data/AttackManager.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "tests/game/data/GameDataTestSupport.h"
#include "tests/game/roles/RoleTestSupport.h"
#include "tests/script/ScriptTestSupport.h"

namespace FightTest {

// Damage is the attack value times the power over 100 minus the defence;
// globals let a test block, miss or crit every hit.
inline const char* const kFormulas = R"(
g_block = false
g_hit = true
g_critical = false
g_kill = false
g_calls = ""
function RoleBasicParam(r) end
function RoleParam(r)
    r.maxHP = r.maxHP + 100 + r.vit * 10
    r.maxMP = r.maxMP + 50
    r.attack = r.attack + r.str * 2
    r.defend = r.defend + r.vit
    r.attackSpeed = r.attackSpeed + 100
end
function CombatRoleType(r) return 0 end
function RageTime(r) return 200 end
function PhysicalDamage(a, d, p, f, al, tl) return a * p / 100 * f - d end
function InnerDamage(a, d, p, f, al, tl) return a * p / 100 * f - d end
function CriticalPhysical(a, d, p, f, al, tl) return (a * p / 100 * f - d) * 2 end
function CriticalInner(a, d, p, f, al, tl) return (a * p / 100 * f - d) * 2 end
function PublicModDamage(a, t, damage, code) return damage end
function HitOrMiss(a, t, s) return g_hit end
function BlockOrNot(a, t, s) return g_block end
function IsCritical(a, t, s) return g_critical end
function AutoKillOrNot(a, t, s) return g_kill end
function CheckWeakness(now, s, e) return now >= s and now <= e end
function DamageMOR(r, damage, hurt) return 0 end
function FireDistance(r, minRange, maxRange, c, t) return maxRange end
function DropLevel(r) return -1 end
function DropValue(r) return 0 end
function DropRate(r, odds, code) return odds end
function DropRandValMin(v) return 0 end
function DropRandValMax(v) return 100 end
function DropRandOddsMin(v) return 0 end
function DropRandOddsMax(v) return 100 end
function ComboValidTime(r, count) return 2000 end
function StandByActionTimeInterval(elapsed) return 5000 end
)";

// roleCode level str inner vit speed con nextLevelExp expValue skillPointValue
// moneyRange dropItems dropOdds roleCol13 roleCol14 roleCol15 dropMode roleCol17 blockTime skills
// The fighter (1) knows 1 Slash, 2 Whirl, 5 Heal (no attack), 8 Pierce,
// 9 Knock, 11 Rush (attack +50 while its attack lasts) and 12 Mend (a heal
// that lands with its attack's catch). The fighter (1) has str 10 (attack 20), vit 0 (HP 100, defence 0); the
// wolf (101) str 5 (attack 10), vit 2 (HP 120, defence 2) and drops item
// 3002 always.
inline const char* const kRoles = "1 1 10 0 0 6 8 100 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1,2,5,8,9,11,12\n"
                                  "101 1 5 0 2 9 4 0 20 1 5,15 3002 10000 0,0,0 0,0,0 1200 0 0 300 3\n"
                                  "201 1 5 0 0 6 7 150 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 5\n";

// skillCode level name case skillParams MP type cooldown skillCol8 skillCol9 skillCol10 skillCol11 iconId
// skillCol13 skillCol14 skillCol15 attackType skillCol17 requireMOR skillCol19 skillCol20 skillEntry...
inline const char* const kSkills =
    "1 1 Slash 0 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "2 1 Whirl 1 100,-1,0,100,0 10 0 4000 0 0 2 4 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 1 -1 0 0 0\n"
    "3 1 Bite 0 50,-1,0,100,0 0 0 0 0 0 3 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "5 1 Heal 50 30,10,0,0,0 20 1 8000 0 0 -1 4 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "8 1 Pierce 12 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "9 1 Knock 13 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n"
    "11 1 Rush 1 100,-1,0,100,0 0 0 0 0 0 1 3 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0 4,0,1,2,50,0,0\n"
    "12 1 Mend 50 30,10,0,0,0 20 1 8000 0 0 4 4 0 -1,-1,-1,-1,-1 0,0,0,0,0 0 0 -1 0 0 0\n";

// Actions: 3 swings and 4 spins, each for 2 s (the fake model's length).
inline const char* const kActions = "0 stand 1.0 -1\n1 walk 2.0 -1\n3 swing 1.0 -1\n4 spin 1.0 -1\n"
                                    "10 hurt 1.0 -1\n11 hurt 1.0 -1\n12 hurt 1.0 -1\n13 hurt 1.0 -1\n20 die 1.0 -1\n";

// Attack 1: one blow at 200 ms; 2: a ring round the attacker at 300 ms;
// 3: a bite at 250 ms; 4: a support skill's catch at 300 ms.
inline const char* const kAttacks = R"(<ZOLTAttackData>
<AttackData attackCode="1" minRange="0" maxRange="90">
  <AttackArea workTime="200" hurtTime="300" />
</AttackData>
<AttackData attackCode="2" minRange="0" maxRange="120">
  <AttackArea workTime="300" hurtTime="250">
    <SamplePoint xPos="40" yPos="0" /><SamplePoint xPos="-40" yPos="0" />
    <SamplePoint xPos="0" yPos="40" /><SamplePoint xPos="0" yPos="-40" />
  </AttackArea>
</AttackData>
<AttackData attackCode="3" minRange="0" maxRange="50">
  <AttackArea workTime="250" hurtTime="250" />
</AttackData>
<AttackData attackCode="4" minRange="0" maxRange="300">
  <AttackArea workTime="300" areaPower="100"><SamplePoint xPos="0" yPos="0" /></AttackArea>
</AttackData>
</ZOLTAttackData>)";

inline const char* const kItems =
    "3002 Wolf_Fang drop_fang 0.7 null 9 1,0,0,0,0 6 32 5 302 1\n";

class Battlefield : public ::testing::Test {
protected:
    Battlefield()
    {
        root.AddRawFile("Data/Action/test.txt", kActions);
        root.AddRawFile("Data/RoleParam.txt", RoleTest::kRoleParamTable);
        setup = std::make_unique<RoleTest::RoleSetup>();
        data.Read(&CGameDataTableLoader::ReadRoleTable, kRoles)
            .Read(&CGameDataTableLoader::ReadSkillTable, kSkills)
            .Read(&CGameDataTableLoader::ReadItemTable, kItems);
        scripts.LoadScript(ScriptSlot::kCombatFormula, root.AddScript("combatFormula", kFormulas));
        state.SetState(1);
        UseAttacks(kAttacks);
    }

    void UseAttacks(const std::string& xml)
    {
        attacks.GetAttackTable().clear();
        std::string error;
        ASSERT_TRUE(ReadAttackDataXml(xml, "attacks.xml", attacks.GetAttackTable(), nullptr, &error)) << error;
    }

    // The hero's side (a partner, code 1) and the wolves (101).
    CPartnerRole* Fighter(int32_t x, int32_t y)
    {
        CPartnerRole* role = roles.CreatePartner(1, 1, -1);
        EXPECT_NE(role, nullptr);
        if (role) role->SetMapPosition(VyLib::IntPos(x, y));
        return role;
    }
    CEnemyRole* Wolf(int32_t x, int32_t y)
    {
        CEnemyRole* role = roles.CreateEnemy(101, 1, -1);
        EXPECT_NE(role, nullptr);
        if (role) role->SetMapPosition(VyLib::IntPos(x, y));
        return role;
    }
    uint32_t Now() const { return static_cast<uint32_t>(clock.Now()); }
    // One game frame of `ms`: the roles, then the attacks (as the game area).
    void Frame(int32_t ms)
    {
        clock.Step(ms);
        for (const auto& entry : roles.GetRoles()) entry.second->Update(clock.Now());
        attacks.Update();
        roles.Update();
    }
    void Run(int32_t ms, int32_t step = 10)
    {
        for (int32_t t = 0; t < ms; t += step) Frame(step);
    }
    void SetGlobal(const char* name, bool value)
    {
        lua_State* lua = scripts.GetState(ScriptSlot::kCombatFormula);
        ASSERT_NE(lua, nullptr);
        lua_pushboolean(lua, value ? 1 : 0);
        lua_setglobal(lua, name);
    }

    ScriptTest::ScriptDataRoot root;
    RoleTest::Clock clock;
    std::unique_ptr<RoleTest::RoleSetup> setup;
    RoleTest::MapWorld world{MapTest::OpenArt(60, 40)};
    GameDataFromText data;
    CLuaScriptManager scripts;
    TestSupport::RecordedMessageBoxes boxes;
    CGameStateController state;
    CRoleManager roles;
    CAttackManager attacks;
};

} // namespace FightTest
