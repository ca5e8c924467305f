// The script commands of the current map (locking it, its event regions,
// its connections, distances on it), its scene objects, and the game
// area's camera. Without a current map or a running game they do nothing
// and answer 0 or false.
#include "game/flow/commands/LuaEventExecutorCommands.h"

extern "C" {
#include <lua.h>
}

#include <cmath>

#include "engine/math/IntGeometry.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/flow/session/GameArea.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/SceneObjManager.h"

namespace {

// Connects script calls to the live map, its camera and the scene object manager. Each command
// fetches its target anew through a global getter, so no pointer is kept here between calls and a
// map change leaves no stale one behind. AddSceneObj and MoveCamaraTo pass their point through
// CommandSupport::OnMap before they touch anything. AddMapCommands binds the functions to the
// names scripts use.
CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// The camera belongs to the game area, not to the map; null without an area, so callers test the
// result.
CMapCamera* Camera()
{
    const CGameArea* area = GetGameArea();
    return area ? area->GetCamera() : nullptr;
}

void LockMap(CLuaEventExecutor*, bool locked)
{
    if (CZOLTMap* map = CurrentMap()) map->SetLocked(locked);
}

void RemoveEventInvokerInCurMap(CLuaEventExecutor*, int32_t regionId)
{
    CZOLTMap* map = CurrentMap();
    if (!map) return;
    map->RemoveEventRegion(regionId);
    // Must follow the removal: run earlier, it would still find the region that is about to go.
    map->UpdateRegionUnderRole();
}

bool CanEnterMapConnect(CLuaEventExecutor*, int32_t connectionId)
{
    CMapManager* maps = GetMapManager();
    const CZOLTMap* map = maps ? maps->GetCurrentMap() : nullptr;
    // A locked map refuses every connection, but a missing map does not: the connection is then
    // judged by the next lines alone.
    if (!maps || (map && map->IsLocked())) return false;
    const MapConnection* connection = maps->GetConnection(connectionId);
    return connection && connection->HasTrigger() && maps->PickDestination(*connection) != -1;
}

double MapDistance(CLuaEventExecutor*, const VyLib::IntPos& a, const VyLib::IntPos& b)
{
    const CZOLTMap* map = CurrentMap();
    // The map works in squared distances; the root is taken here, so a squared distance of 25
    // answers 5.0.
    return map ? std::sqrt(static_cast<double>(map->DistanceSquared(a, b))) : 0.0;
}

// False when no decoration was added (a point past any map, no scene, or
// the most added decorations).
bool AddSceneObj(CLuaEventExecutor*, int32_t code, int32_t x, int32_t y)
{
    if (!CommandSupport::OnMap("AddSceneObj", x, y)) return false;
    CSceneObjManager* objects = GetSceneObjManager();
    // The decoration is added while the arguments are evaluated, and a failed add is passed as
    // "full". Whatever made the add fail, the script gets this one message.
    return objects && CommandSupport::HasRoom("AddSceneObj", !objects->AddSceneObj(code, x, y),
                                              "the map holds as many added decorations as it may");
}

void RemoveSceneObj(CLuaEventExecutor*, int32_t code)
{
    if (CSceneObjManager* objects = GetSceneObjManager()) objects->RemoveSceneObj(code);
}

void MoveCamaraTo(CLuaEventExecutor*, int32_t x, int32_t y, bool immediate)
{
    if (!CommandSupport::OnMap("MoveCamaraTo", x, y)) return;
    if (CMapCamera* camera = Camera()) camera->MoveTo(x, y, immediate);
}

void SetCamaraMoveSpeed(CLuaEventExecutor*, int32_t kind, int32_t value)
{
    if (CMapCamera* camera = Camera()) camera->SetMoveSpeed(kind, value);
}

void SetCamaraMoveTime(CLuaEventExecutor*, int32_t kind, int32_t ms)
{
    if (CMapCamera* camera = Camera()) camera->SetMoveTime(kind, ms);
}

void SetZoomInOut(CLuaEventExecutor*, int32_t percent, int32_t ms)
{
    // The order is swapped: SetZoomInOut(150, 500) calls SetZoom(500, 150). Both are integers, so
    // a mix-up would compile.
    if (CMapCamera* camera = Camera()) camera->SetZoom(ms, percent);
}

} // namespace

ExecutorClass& AddMapCommands(ExecutorClass& commands)
{
    return commands.def<&LockMap>("LockMap")
        .def<&RemoveEventInvokerInCurMap>("RemoveEventInvokerInCurMap")
        .def<&CanEnterMapConnect>("CanEnterMapConnect")
        .def<&MapDistance>("MapDistance")
        .def<&AddSceneObj>("AddSceneObj")
        .def<&RemoveSceneObj>("RemoveSceneObj")
        .def<&MoveCamaraTo>("MoveCamaraTo")
        .def<&SetCamaraMoveSpeed>("SetCamaraMoveSpeed")
        .def<&SetCamaraMoveTime>("SetCamaraMoveTime")
        .def<&SetZoomInOut>("SetZoomInOut");
}
