// The script commands of the current map's objects: map objects (adding,
// removing, locking, using), save points and items dropped on the ground.
// Without a current map every command does nothing and answers -1, 0 or
// false.
#include "game/flow/commands/LuaEventExecutorCommands.h"

#include <string>

extern "C" {
#include <lua.h>
}

#include "engine/math/IntGeometry.h"
#include "game/data/GameDataManager.h"
#include "game/flow/commands/LuaEventExecutorCommandSupport.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MapObj.h"

namespace {

// Half the side of the save point a save statue without its own gets.
constexpr int32_t kSavePointHalf = 80;

CZOLTMap* CurrentMap()
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

// True when a script may add one more object of the code to the map: an
// object whose data gives it a save point of its own takes a region too.
bool RoomForObject(const char* command, const CZOLTMap& map, int32_t code)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const MapObjectData* record = data ? data->FindMapObjectData(code) : nullptr;
    const bool takesRegion = record && record->objCol6 == CMapObj::kSavePoint;
    return CommandSupport::HasRoom(command,
                                   map.GetMapObjects().size() >= CZOLTMap::kMostMapObjects ||
                                       (takesRegion && map.GetRegions().size() >= CZOLTMap::kMostEventRegions),
                                   "a map holds at most " + std::to_string(CZOLTMap::kMostMapObjects) +
                                       " objects and " + std::to_string(CZOLTMap::kMostEventRegions) + " regions");
}

int32_t AddMapObject(CLuaEventExecutor*, int32_t code, int32_t x, int32_t y)
{
    CZOLTMap* map = CurrentMap();
    if (!CommandSupport::OnMap("AddMapObject", x, y)) return -1;
    return map && RoomForObject("AddMapObject", *map, code) ? map->AddMapObject(code, VyLib::IntPos(x, y), -1) : -1;
}

void RemoveMapObject(CLuaEventExecutor*, int32_t id)
{
    if (CZOLTMap* map = CurrentMap()) map->RemoveMapObject(id);
}

void SetLockMapObject(CLuaEventExecutor*, int32_t id, bool locked)
{
    if (CZOLTMap* map = CurrentMap()) map->SetMapObjectLocked(id, locked);
}

void MassSetLockMapObject(CLuaEventExecutor*, int32_t code, bool locked)
{
    if (CZOLTMap* map = CurrentMap()) map->SetLockOfObjectsWithData(code, locked);
}

bool ActiveMapObject(CLuaEventExecutor*, int32_t id)
{
    const CZOLTMap* map = CurrentMap();
    auto* object = map ? dynamic_cast<CMapObj*>(map->GetMapObject(id)) : nullptr;
    return object && object->Activate();
}

int32_t GetAutoMapObjId(CLuaEventExecutor*, int32_t code)
{
    const CZOLTMap* map = CurrentMap();
    if (!map) return -1;
    for (const auto& entry : map->GetMapObjects())
        if (entry.second.first == code) return entry.first;
    return -1;
}

// The save statue of the code at the point; without a record of its own
// save point, a save point of 160 x 160 around the point. The object's id,
// or, for a save point of its own, 0; 0 without a map, -1 when the call
// was refused (a point past any map, or a map that holds its most objects
// or regions).
int32_t AddSavePoint(CLuaEventExecutor*, int32_t x, int32_t y, int32_t code)
{
    CZOLTMap* map = CurrentMap();
    if (!map) return 0;
    if (!CommandSupport::OnMap("AddSavePoint", x, y)) return -1;
    // A save statue takes an object, a save point of its own a region.
    if (!CommandSupport::HasRoom("AddSavePoint",
                                 map->GetMapObjects().size() >= CZOLTMap::kMostMapObjects ||
                                     map->GetRegions().size() >= CZOLTMap::kMostEventRegions,
                                 "a map holds at most " + std::to_string(CZOLTMap::kMostMapObjects) + " objects and " +
                                     std::to_string(CZOLTMap::kMostEventRegions) + " regions"))
        return -1;
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const MapObjectData* record = data ? data->FindMapObjectData(code) : nullptr;
    const int32_t id = record ? map->AddMapObject(code, VyLib::IntPos(x, y), -1) : -1;
    if (record && record->objCol6 == CMapObj::kSavePoint && id != -1) return id;
    map->AddEventRegion(VyLib::IntRect(x - kSavePointHalf, y - kSavePointHalf, x + kSavePointHalf, y + kSavePointHalf),
                        map->NewAutoRegionId(), CZOLTMap::kSavePointRegion);
    return 0;
}

void DisableSavePoints(CLuaEventExecutor*, bool disabled)
{
    if (CZOLTMap* map = CurrentMap()) map->SetSavePointsDisabled(disabled);
}

// A new item of the code on the ground; its item id, -1 when none was made.
int32_t AddDropItem(CLuaEventExecutor*, int32_t code, int32_t x, int32_t y)
{
    CZOLTMap* map = CurrentMap();
    if (!CommandSupport::OnMap("AddDropItem", x, y) || !map) return -1;
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const bool itemsFull = data && data->ItemInstancesFull();
    if (!CommandSupport::HasRoom("AddDropItem", itemsFull || map->GetDropItems().size() >= CZOLTMap::kMostDropItems,
                                 itemsFull ? "the game holds at most " +
                                                 std::to_string(CGameDataManager::kMostItemInstances) + " items"
                                           : "at most " + std::to_string(CZOLTMap::kMostDropItems) +
                                                 " items lie on a map"))
        return -1;
    return map->AddDropItem(code, VyLib::IntPos(x, y));
}

} // namespace

ExecutorClass& AddMapObjectCommands(ExecutorClass& commands)
{
    return commands.def<&AddSavePoint>("AddSavePoint")
        .def<&DisableSavePoints>("DisableSavePoints")
        .def<&AddMapObject>("AddMapObject")
        .def<&RemoveMapObject>("RemoveMapObject")
        .def<&SetLockMapObject>("SetLockMapObject")
        .def<&MassSetLockMapObject>("MassSetLockMapObject")
        .def<&ActiveMapObject>("ActiveMapObject")
        .def<&GetAutoMapObjId>("GetAutoMapObjId")
        .def<&AddDropItem>("AddDropItem");
}
