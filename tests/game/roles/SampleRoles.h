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

namespace RoleTest {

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
