#include "game/flow/session/services/MapServices.h"

#include "engine/files/ConfigFile.h"
#include "game/flow/config/GameConfig.h"
#include "game/map/MapCamera.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"

void CMapServices::LoadConnectionTable()
{
    CMapManager* maps = GetMapManager();
    const CGameConfig* config = GetGameConfig();
    std::string file;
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
    std::vector<int32_t> ids;
    for (const auto& object : map->GetMapObjects()) ids.push_back(object.first);
    for (const int32_t id : ids) map->RemoveMapObject(id);
    // The save points the objects made go with them: a map that is entered
    // again makes them again with its objects.
    map->RemoveEventRegionsOfKind(CZOLTMap::kSavePointRegion);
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

bool CMapServices::DropItemExists(int32_t dropItem) const
{
    const CZOLTMap* map = GetCurrentMap();
    return map && map->HasDropItem(dropItem);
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
