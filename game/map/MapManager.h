// CMapManager: the map-connection table (the exits by which the hero passes
// from one map to another) and the current map.
//
// A connection has a trigger area on the map that owns it, an arrival
// position, and groups of destinations, each guarded by a story-flag
// condition; a destination is itself a connection (its owner map is where
// the hero goes, its arrival where he appears).
//
// One instance (GetMapManager), made and deleted by the game area. Main
// thread only.
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/math/IntGeometry.h"

class CZOLTMap;

struct DestinationGroup {
    int32_t conditionFlag = -1;   // story flag 0..999; any other value: no condition
    int32_t lowValue = 0;
    int32_t highValue = 0;
    std::vector<int32_t> destinations;   // connection ids, each one equally likely outcome

    // No condition, or the flag's value (GetMapHost) lies in [low, high].
    bool IsOpen() const;
};

struct MapConnection {
    int32_t ownerMap = -1;
    std::vector<DestinationGroup> destinationGroups;
    VyLib::IntPos arrival{-1, -1};
    // The none rectangle (all edges -1): the connection cannot be entered.
    VyLib::IntRect trigger{-1, -1, -1, -1};

    bool HasTrigger() const { return trigger != VyLib::IntRect(-1, -1, -1, -1); }
};

class CMapManager {
public:
    CMapManager();
    ~CMapManager();
    CMapManager(const CMapManager&) = delete;
    CMapManager& operator=(const CMapManager&) = delete;

    static CMapManager* GetSingletonPtr();

    CZOLTMap* GetCurrentMap() const { return m_currentMap; }
    int32_t GetCurrentMapId() const { return m_currentMapId; }

    // Null when absent.
    MapConnection* GetConnection(int32_t id);
    // Stores a copy, lists it under its owner map and re-attaches the
    // current map's connections.
    void SetConnection(int32_t id, const MapConnection& connection);
    void RemoveConnection(int32_t id);
    // The current map's connections anew (nothing without a current map).
    void AttachConnections();
    // One destination drawn among the open groups' entries (rand); -1 when
    // no group is open or the open groups list nothing.
    int32_t PickDestination(const MapConnection& connection) const;

private:
    std::map<int32_t, MapConnection> m_connections;
    std::multimap<int32_t, int32_t> m_ownerIndex;
    int32_t m_currentMapId = -1;
    CZOLTMap* m_currentMap = nullptr;
};

CMapManager* GetMapManager();
