/*
 * Gives the controllers one place to reach the current map, its walk help and the clock, looking
 * the map up afresh on each call so that no pointer is kept across a map change.
 */
#include "game/roles/ai/AIWorld.h"

#include "engine/graphics/GraphicsManager.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/CombatRole.h"

namespace AIWorld {

CZOLTMap* Map()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

CZOLTWalkHelpMap* WalkHelp()
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentWalkHelp() : nullptr;
}

uint32_t Now() { return CurrentGameTime(); }

int64_t DistanceSquared(const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    if (const CZOLTMap* map = Map())
        return map->DistanceSquared(a, b);
    // Widened to 64 bits before subtracting, so distant points cannot overflow the difference; (0,
    // 0) to (3, 4) gives 25.
    const int64_t dx = int64_t(a.x) - b.x;
    const int64_t dy = int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

float ScaleValue()
{
    const CZOLTMap* map = Map();
    return map ? map->GetScaleValue() : 1.0f;
}

VyLib::IntPos MapSize()
{
    const CZOLTMap* map = Map();
    return map ? VyLib::IntPos(map->GetPixelWidth(), map->GetPixelHeight()) : VyLib::IntPos(0, 0);
}

CCombatRole* AsCombat(CActionRole* role) { return dynamic_cast<CCombatRole*>(role); }

} // namespace AIWorld
