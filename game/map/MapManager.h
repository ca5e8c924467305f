// CMapManager: the current map with its walk help, the switch from one map
// to another by id, the map's particle effect, and the map-connection
// table (the exits by which the hero passes from one map to another).
//
// A map change deletes the old map and its walk help (nothing of an old map
// is kept), then builds the new map from its row of the map list: the
// picture, the walk grid, then the walk help over it. At most one map is
// loaded. The map's particle effect it loaded goes with the manager. The
// map list, the screen size and the particle option come from the game
// through the map host (GetMapHost).
//
// One instance (GetMapManager), made and deleted by the game area. Main
// thread only. Failures are only results (false, null, -1); nothing is logged.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/IntGeometry.h"
#include "game/map/MapConnection.h"

class CParticleManager;
class CZOLTMap;
class CZOLTWalkHelpMap;

class CMapManager {
public:
    // The effect file of the marker shown over usable connections.
    static constexpr const char* kConnectionEffect = "../Effect/c1-jinchuquan.effect";
    // The particle manager's name of the map's particle effect.
    static constexpr const char* kMapParticle = "mapParticle";

    CMapManager();
    ~CMapManager();
    CMapManager(const CMapManager&) = delete;
    CMapManager& operator=(const CMapManager&) = delete;

    static CMapManager* GetSingletonPtr();

    // True at once when the id is the current map's. Otherwise the old map
    // goes first; false (and no current map) when the map list has no
    // usable row for the id.
    bool ChangeMap(int32_t mapId);
    // Once per frame: the current map, then the map's particles.
    void Update();
    // The current map's tiles and markers, then its particles (draw layer 3).
    void Render();

    CZOLTMap* GetCurrentMap() const { return m_currentMap.get(); }
    int32_t GetCurrentMapId() const { return m_currentMapId; }
    CZOLTWalkHelpMap* GetCurrentWalkHelp() const;
    // A new walk help over the current map replaces the old; false without a map.
    bool RebuildWalkHelp();
    // Makes a map built elsewhere (tools, tests, benchmarks) the current one
    // under the id, with a walk help over it; the old map goes first. Null
    // leaves no current map.
    void AdoptMap(int32_t mapId, std::unique_ptr<CZOLTMap> map);

    // False (and the old table kept) when the file cannot be read.
    bool LoadConnectionTable(const std::string& path);
    bool SaveConnectionTable(const std::string& path) const;
    const std::map<int32_t, MapConnection>& GetConnections() const { return m_connections; }

    // Null when absent.
    MapConnection* GetConnection(int32_t id);
    // Stores a copy (replacing any record of the id), lists it under its
    // owner map only and re-attaches the current map's connections.
    void SetConnection(int32_t id, const MapConnection& connection);
    void RemoveConnection(int32_t id);
    // When old exists and new does not: the record moves to the new id and
    // every destination list follows.
    void RenumberConnection(int32_t oldId, int32_t newId);
    // Moves a connection to another map that the map list knows.
    void SetConnectionOwner(int32_t id, int32_t mapId);
    // The current map's connections anew (nothing without a current map).
    void AttachConnections();
    // One destination drawn among the open groups' entries (rand); -1 when
    // no group is open or the open groups list nothing.
    int32_t PickDestination(const MapConnection& connection) const;
    // Conditions ignored.
    static bool ConnectionLeadsTo(const MapConnection& connection, int32_t id);
    static bool HasConditionFlag(const MapConnection& connection, int32_t flag);

private:
    void DeleteMaps();
    void MakeCurrent(int32_t mapId, std::unique_ptr<CZOLTMap> map, std::unique_ptr<CZOLTWalkHelpMap> walkHelp);
    void EraseOwnerEntry(int32_t mapId, int32_t id);
    // The current map's particle script; empty for none.
    std::string CurrentParticleScript(bool* screenFixed) const;
    // Loads the map's particle script; a script that cannot be read is
    // logged once and not tried again until another one is asked for.
    void LoadMapParticles(CParticleManager& particles, const std::string& script);

    std::map<int32_t, MapConnection> m_connections;
    std::multimap<int32_t, int32_t> m_ownerIndex;
    int32_t m_currentMapId = -1;
    // The one loaded map and the walk help over it (which keeps a pointer
    // to the map: it goes first).
    std::unique_ptr<CZOLTMap> m_currentMap;
    std::unique_ptr<CZOLTWalkHelpMap> m_walkHelp;
    std::string m_unreadableParticleScript;
    // The particle manager's "mapParticle" is the one this manager loaded.
    bool m_ownsParticles = false;
};

CMapManager* GetMapManager();
