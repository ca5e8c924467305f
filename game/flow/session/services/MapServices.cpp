/*
 * Passes the running game's map requests to the map manager, the current map, the game
 * configuration and the game data. The managers are looked up afresh at the call and nothing is
 * stored here, so a pointer from one call should not be expected to outlive a map change. When
 * there is no manager or no map, commands do nothing and queries give a fallback value.
 * RemoveMapObjects and FreeGroundItems act on whichever map is current, so they have to run before
 * ChangeMap to reach the map being left.
 */
#include "game/flow/session/services/MapServices.h"

#include "engine/files/ConfigFile.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/data/GameDataManager.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"
#include "game/roles/MapObj.h"
#include "game/roles/SceneItem.h"

void CMapServices::LoadConnectionTable()
{
    CMapManager* maps = GetMapManager();
    const CGameConfig* config = GetGameConfig();
    std::string file;
    // A missing key or an empty file name leaves the connection table as it was.
    if (maps && config && config->GetResourceFile().GetStringTo("MapConnectDataFile", file) && !file.empty())
        maps->LoadConnectionTable(file);
}

bool CMapServices::HasCurrentMap() const { return GetCurrentMap() != nullptr; }

CZOLTMap* CMapServices::GetCurrentMap() const
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

int32_t CMapServices::GetCurrentMapId() const
{
    const CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMapId() : -1;
}

void CMapServices::UpdateCamera(CMapCamera* camera)
{
    if (camera) camera->Update();
}

void CMapServices::UpdateMaps()
{
    if (CMapManager* maps = GetMapManager()) maps->Update();
}

void CMapServices::RenderMap()
{
    if (CMapManager* maps = GetMapManager()) maps->Render();
}

void CMapServices::RemoveMapObjects()
{
    CZOLTMap* map = GetCurrentMap();
    if (!map) return;
    // The ids are collected first, because removing an object inside a loop over the map's own
    // container could invalidate the loop's iterator.
    std::vector<int32_t> ids;
    for (const auto& object : map->GetMapObjects()) ids.push_back(object.first);
    for (const int32_t id : ids) map->RemoveMapObject(id);
    // The save points the objects made go with them: a map that is entered
    // again makes them again with its objects.
    map->RemoveEventRegionsOfKind(CZOLTMap::kSavePointRegion);
}

// With items 3, 7 and 9 on the ground and `held` claiming 7, items 3 and 9 are removed and 2 is
// returned.
size_t CMapServices::FreeGroundItems(const std::function<bool(int32_t itemId)>& held)
{
    CZOLTMap* map = GetCurrentMap();
    if (!map) return 0;
    CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    size_t freed = 0;
    for (const int32_t item : map->TakeDropItems()) {
        // An empty `held` claims nothing; it is tested first because calling an empty
        // std::function throws. Without game data nothing is freed and the count stays 0, although
        // the items have already been taken off the map.
        if (!data || (held && held(item))) continue;
        data->RemoveItem(item);
        ++freed;
    }
    return freed;
}

void CMapServices::ChangeMap(int32_t mapId)
{
    if (CMapManager* maps = GetMapManager()) maps->ChangeMap(mapId);
}

int32_t CMapServices::GetConnectionMap(int32_t connection) const
{
    CMapManager* maps = GetMapManager();
    const MapConnection* record = maps ? maps->GetConnection(connection) : nullptr;
    return record ? record->ownerMap : -1;
}

// `arrival` is written only when the result is true, so the caller's value survives an unknown
// connection.
bool CMapServices::GetConnectionArrival(int32_t connection, VyLib::IntPos& arrival) const
{
    CMapManager* maps = GetMapManager();
    const MapConnection* record = maps ? maps->GetConnection(connection) : nullptr;
    if (!record) return false;
    arrival = record->arrival;
    return true;
}

std::string CMapServices::GetMapName(int32_t mapId) const
{
    CGameConfig* config = GetGameConfig();
    const MapInfo* info = config ? config->GetMapInfo(mapId) : nullptr;
    return info ? info->displayName : std::string();
}

// `why` is written only when the result is false; otherwise it keeps what the caller had in it.
bool CMapServices::IsMapListed(int32_t mapId, std::string& why) const
{
    CGameConfig* config = GetGameConfig();
    if (!config || config->GetMapInfo(mapId)) return true;
    const std::string& file = config->GetMapListFile();
    // Map 12 with list file "maps.txt" gives "Map 12 is not in the map list maps.txt: it cannot be
    // entered". Without a file name the space before it goes too.
    why = "Map " + std::to_string(mapId) + " is not in the map list" + (file.empty() ? "" : " " + file) +
          ": it cannot be entered";
    return false;
}

bool CMapServices::DropItemExists(int32_t dropItem) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map && map->HasDropItem(dropItem);
}

void CMapServices::AddDropItem(int32_t itemId, const VyLib::IntPos& mapPoint)
{
    if (CZOLTMap* map = GetCurrentMap()) map->AddSceneItem(itemId, mapPoint);
}

namespace {

// The text style of a hovered map object's name.
constexpr int32_t kMapObjectNameStyle = 5;

// The key is an object's code, which selects its data record, and not the id the object has on the
// map.
const MapObjectData* MapObjectRecord(int32_t code)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    return data ? data->FindMapObjectData(code) : nullptr;
}

} // namespace

void CMapServices::ListDropItems(std::vector<PickThing>& out) const
{
    out.clear();
    const CZOLTMap* map = GetCurrentMap();
    if (!map) return;
    for (const auto& entry : map->GetDropItems()) {
        const auto* item = dynamic_cast<const CSceneItem*>(entry.second.object.get());
        // An entry whose object is not a CSceneItem has no rectangle to offer and is skipped.
        // `cursor` stays at -1 for dropped items.
        if (!item) continue;
        PickThing thing;
        thing.id = entry.first;
        thing.rect = *item->GetRect();
        out.push_back(thing);
    }
}

void CMapServices::ListMapObjects(std::vector<PickThing>& out) const
{
    out.clear();
    const CZOLTMap* map = GetCurrentMap();
    if (!map) return;
    for (const auto& entry : map->GetMapObjects()) {
        const auto* object = dynamic_cast<const CMapObj*>(entry.second.second.get());
        if (!object) continue;
        PickThing thing;
        thing.id = entry.first;
        thing.rect = *object->GetRect();
        // The entry's value is a pair: the object code first, then the object itself. The code
        // finds the record, while the entry's key is the id reported to the caller.
        const MapObjectData* record = MapObjectRecord(entry.second.first);
        thing.cursor = record ? record->objCol5 : -1;
        out.push_back(thing);
    }
}

// The result tells whether the object still exists, not whether a name was drawn: an object with
// no record or an empty name still gives true.
bool CMapServices::DrawMapObjectName(int32_t mapObject)
{
    const CZOLTMap* map = GetCurrentMap();
    const auto* object = map ? dynamic_cast<const CMapObj*>(map->GetMapObject(mapObject)) : nullptr;
    if (!object) return false;
    const MapObjectData* record = MapObjectRecord(object->GetObjectCode());
    CGraphicsManager* graphics = GetGraphicsManager();
    if (!record || record->objCol10.empty() || !graphics) return true;
    // The name height is subtracted in map pixels, before the conversion, so it goes through the
    // same mapping as the position. An object at y 200 with name height 40 is labelled at map y
    // 160.
    const VyLib::IntPos at = map->MapToScreen(object->GetX(), object->GetY() - object->GetNameHeight());
    graphics->DrawStyledText(kMapObjectNameStyle, at.x, at.y, record->objCol10.c_str());
    return true;
}

VyLib::IntPos CMapServices::ScreenToMap(int32_t x, int32_t y) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map ? VyLib::IntPos(map->ScreenXToMapX(x), map->ScreenYToMapY(y)) : VyLib::IntPos(x, y);
}

VyLib::IntPos CMapServices::MapToScreen(const VyLib::IntPos& mapPoint) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map ? VyLib::IntPos(map->MapXToScreenX(mapPoint.x), map->MapYToScreenY(mapPoint.y)) : mapPoint;
}

// Without a current map every point counts as walkable.
bool CMapServices::IsWalkableScreenPoint(int32_t x, int32_t y) const
{
    const CZOLTMap* map = GetCurrentMap();
    return !map || map->IsWalkablePixel(map->ScreenXToMapX(x), map->ScreenYToMapY(y));
}

int32_t CMapServices::FindConnectionAt(const VyLib::IntPos& mapPoint) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map ? map->FindConnectionAt(mapPoint.x, mapPoint.y) : -1;
}
