// The battlefield of the fight tests with what the hero's belongings need:
// a hero (role 1) of three levels, a potion, a sword that adds 12 attack,
// two charms of the twin slots 5 and 6, growth formulas, a name-title
// script that notes what it hears, and the hero himself.
#pragma once
#include <string>

#include "game/data/GameDataManager.h"
#include "game/roles/MainRole.h"
#include "tests/game/roles/FightTestSupport.h"

namespace HeroTest {

// roleCode level str inner vit speed con nextLevelExp expValue skillPointValue
// moneyRange dropItems dropOdds roleCol13 roleCol14 roleCol15 dropMode roleCol17 blockTime skills
inline const char* const kHeroLevels = "1 2 12 0 0 6 8 250 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1,2,5,8,9\n"
                                       "1 3 14 0 0 6 8 -1 0 0 0,0 0 0 0,0,0 0,0,0 1200 0 0 300 1,2,5,8,9\n";

// itemCode name mapMesh mapMeshScale partMesh itemClass classParams equipKind iconId price textId grade effect...
inline const char* const kHeroItems =
    "2001 Potion drop_bottle 0.5 null 1 0,0,0,0,0 0 21 10 201 1 6,0,30,0,0\n"
    "1001 Sword drop_sword 1.0 sword 1 0,2,0,0,0 1 11 120 101 1 1,2,12,100,0\n"
    "1005 Charm drop_charm 0.5 charm 1 0,0,0,0,0 11 15 300 105 3 1,9,2,100,0\n"
    "1006 Cursed_Charm drop_charm 0.5 charm 1 0,0,0,1,0 11 15 300 105 3 1,9,2,100,0\n";

inline const char* const kGrowthFormulas = R"(
function EXP(value, killer, killed) return value end
function SkillPoint(value, killer, killed) return value end
function LevelUpAbilityPoint(role) return 5 end
function LevelUpSkillPoint(role) return 1 end
function HitCountsExp(hits, exp, heroExp, needed) return exp end
function ModHPChange(role, amount) return amount end
function ModMPChange(role, amount) return amount end
function StoreSkillFadeDelay(hero, stored, full) return 1000 end
function StoreSkillFadeSpeed(hero, stored, full) return 100 end
function PartnerCoolDownTime(code) return 30000 end
function StandByActionTimeInterval(elapsed) return 5000 end
function RandomEquipPriceFactor(value, lower, upper, odds) return 1.0 end
)";

// What the name-title script heard, one call a line.
inline const char* const kNameTitle = R"(
g_heard = ""
function ChangeMoney(a) g_heard = g_heard .. "ChangeMoney " .. a .. "\n" end
function AddPoint() g_heard = g_heard .. "AddPoint\n" end
function AddSkillPoint(code) g_heard = g_heard .. "AddSkillPoint " .. code .. "\n" end
function BookLevelUp(code, level) g_heard = g_heard .. "BookLevelUp " .. code .. " " .. level .. "\n" end
function GetHurt(damage) end
function MakeHurt(damage) end
function GetCriticalHurt() end
function UseItem(code) g_heard = g_heard .. "UseItem " .. code .. "\n" end
function EquipItem(code) g_heard = g_heard .. "EquipItem " .. code .. "\n" end
function MakeCriticalHurt(damage) g_heard = g_heard .. "MakeCriticalHurt " .. damage .. "\n" end
function BlockAttack(attacker) g_heard = g_heard .. "BlockAttack " .. attacker .. "\n" end
function PartnerDead(code) g_heard = g_heard .. "PartnerDead " .. code .. "\n" end
function PartnerLevelUp(code, level) g_heard = g_heard .. "PartnerLevelUp " .. code .. " " .. level .. "\n" end
)";

class HeroField : public FightTest::Battlefield {
protected:
    HeroField()
    {
        data.Read(&CGameDataTableLoader::ReadRoleTable, kHeroLevels).Read(&CGameDataTableLoader::ReadItemTable, kHeroItems);
        scripts.LoadScript(ScriptSlot::kCombatFormula,
                           root.AddScript("combatFormula", std::string(FightTest::kFormulas) + kGrowthFormulas));
        scripts.LoadScript(ScriptSlot::kNameTitle, root.AddScript("nameTitle", kNameTitle));
        hero = roles.CreateMainRole(1, 1, -1);
        if (hero) hero->SetMapPosition(VyLib::IntPos(200, 200));
    }

    std::string Heard()
    {
        lua_State* lua = scripts.GetState(ScriptSlot::kNameTitle);
        lua_getglobal(lua, "g_heard");
        std::string text = lua_isstring(lua, -1) ? lua_tostring(lua, -1) : "";
        lua_pop(lua, 1);
        return text;
    }
    // Frames of 10 ms as the game runs them: the scene updates every role
    // (and may lose one on the way), then the attacks and the role manager.
    void Play(int32_t ms)
    {
        for (int32_t t = 0; t < ms; t += 10) {
            clock.Step(10);
            world.scene.Update();
            attacks.Update();
            roles.Update();
        }
    }
    // A new instance of the base code.
    int32_t NewItem(int32_t code) { return data.manager.CreateItem(code, UniformRoll(), UniformRoll()); }

    CMainRole* hero = nullptr;
};

} // namespace HeroTest
