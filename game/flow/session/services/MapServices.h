// CMapServices: the map manager, the current map and its connections, and
// the map camera, as the running game asks them. Part of CGameServices.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/math/IntGeometry.h"

class CMapCamera;
class CZOLTMap;

class CMapServices {
public:
    virtual ~CMapServices() = default;
    // The map-connection table named by the registry's "MapConnectDataFile".
    virtual void LoadConnectionTable();

    virtual bool HasCurrentMap() const;
    virtual CZOLTMap* GetCurrentMap() const;
    virtual int32_t GetCurrentMapId() const;

    // Per frame.
    virtual void UpdateCamera(CMapCamera* camera);
    virtual void UpdateMaps();
    virtual void RenderMap();

    // A map change: the current map's objects and save points go (the map
    // manager keeps a map that is asked for again, whose entry makes them
    // again), then the map manager makes the new one.
    virtual void RemoveMapObjects();
    // The map is left: the items lying on its ground leave the scene, and
    // each item instance that `held` does not claim is freed (as a sold or
    // used item is). The number freed.
    virtual size_t FreeGroundItems(const std::function<bool(int32_t itemId)>& held);
    virtual void ChangeMap(int32_t mapId);

    // Connections: the destination's owner map (-1 when unknown) and arrival.
    virtual int32_t GetConnectionMap(int32_t connection) const;
    virtual bool GetConnectionArrival(int32_t connection, VyLib::IntPos& arrival) const;
    // The display name of a map's record; empty when the map is unknown.
    virtual std::string GetMapName(int32_t mapId) const;
    // False when the map list lacks the map: it cannot be entered. The
    // text then names the map and the list. True without a configuration.
    virtual bool IsMapListed(int32_t mapId, std::string& why) const;

    // What the cursor may pick on the current map, in map pixels.
    struct PickThing {
        int32_t id = -1;
        VyLib::IntRect rect;
        int32_t cursor = -1;   // map objects: the cursor of their record
    };
    // Dropped items by item id, with the rectangle their model last covered;
    // map objects by id, with their click rectangle and their record's cursor.
    virtual void ListDropItems(std::vector<PickThing>& out) const;
    virtual void ListMapObjects(std::vector<PickThing>& out) const;
    virtual bool DropItemExists(int32_t dropItem) const;
    // The item instance comes to lie on the current map at the point.
    virtual void AddDropItem(int32_t itemId, const VyLib::IntPos& mapPoint);
    // The hovered map object's name (text style 5) over it, when its record
    // has one; false when the object no longer exists.
    virtual bool DrawMapObjectName(int32_t mapObject);
    // The current map's conversions between screen and map points.
    virtual VyLib::IntPos ScreenToMap(int32_t x, int32_t y) const;
    virtual VyLib::IntPos MapToScreen(const VyLib::IntPos& mapPoint) const;
    virtual bool IsWalkableScreenPoint(int32_t x, int32_t y) const;
    virtual int32_t FindConnectionAt(const VyLib::IntPos& mapPoint) const;
};
