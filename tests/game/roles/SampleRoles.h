// The sample game's roles on a map, as the spawn tables give them: the hero
// at a point, every non-player character row of the map and every enemy
// group of the map (its roles side by side, the spread radius apart, at the
// group's lowest level). Used by the render test.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/GameMath.h"
#include "game/data/GameDataManager.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleManager.h"
#include "script/LuaScriptManager.h"
#include "script/ScriptSlot.h"

extern "C" {
#include <lua.h>
}

namespace RoleTest {

// A new game's hero has learnt what the sample's global script teaches him
// (its table "g_firstSkills"); the script is loaded into its slot for it.
// False when the script or the table is missing.
inline bool TeachSampleFirstSkills(CLuaScriptManager& scripts, CMainRole& hero)
{
    if (!scripts.HasScript(ScriptSlot::kGlobalEvents) &&
        scripts.LoadScript(ScriptSlot::kGlobalEvents, "../Data/Lua/globalEvent.lua") != ScriptSlot::kGlobalEvents)
        return false;
    lua_State* lua = scripts.GetState(ScriptSlot::kGlobalEvents);
    lua_getglobal(lua, "g_firstSkills");
    const bool found = lua_istable(lua, -1);
    for (int i = 1; found; ++i) {
        lua_rawgeti(lua, -1, i);
        const bool more = lua_isnumber(lua, -1);
        if (more) hero.LearnSkill(static_cast<int32_t>(lua_tointeger(lua, -1)));
        lua_pop(lua, 1);
        if (!more) break;
    }
    lua_pop(lua, 1);
    return found;
}

struct PlacedRoles {
    CMainRole* hero = nullptr;
    std::vector<CNPCRole*> characters;
    std::vector<CEnemyRole*> enemies;
};

inline PlacedRoles PlaceSampleRoles(CRoleManager& roles, const CGameDataManager& data, int32_t mapId,
                                    const VyLib::IntPos& heroAt)
{
    PlacedRoles placed;
    placed.hero = roles.CreateMainRole(0, 1, -1);
    if (placed.hero) placed.hero->SetMapPosition(heroAt);
    for (const auto& row : data.GetMapNPCs()) {
        if (row.second.mapId != mapId) continue;
        CNPCRole* npc = roles.CreateNPC(row.second.roleCode, -1);
        if (!npc) continue;
        npc->SetMapPosition(VyLib::IntPos(row.second.posX, row.second.posY));
        if (row.second.facing >= 0) npc->TurnTo(DirectionToAngle(row.second.facing), true, 1200);
        placed.characters.push_back(npc);
    }
    for (const auto& row : data.GetMapEnemies()) {
        const MapEnemyData& group = row.second;
        if (group.mapId != mapId) continue;
        for (int32_t i = 0; i < group.count; ++i) {
            CEnemyRole* enemy = roles.CreateEnemy(group.roleCode, group.levelMin, -1);
            if (!enemy) continue;
            enemy->SetMapPosition(VyLib::IntPos(group.posX + i * std::max(0, group.spreadRadius), group.posY));
            placed.enemies.push_back(enemy);
        }
    }
    return placed;
}

} // namespace RoleTest
