/*
 * Keeps one current map and the walk help over it, together with the table of connections between
 * maps. ChangeMap builds a map from its map list row and AdoptMap takes a finished one; both hand
 * it to MakeCurrent, which stores it and attaches its connections. Update and Render then run each
 * frame on that map and its particles. The connections live in m_connections by id, while
 * m_ownerIndex lists the ids under their owner map. The two must change together, and an edit to
 * them ends in AttachConnections so that the shown map follows.
 */
#include "game/map/MapManager.h"

#include <cstdlib>

#include "effects/particles/ParticleManager.h"
#include "engine/files/LogSystem.h"
#include "engine/graphics/GraphicsManager.h"
#include "game/map/DymaticLoadMap.h"
#include "game/map/EntireMap.h"
#include "game/map/MapConnectionTable.h"
#include "game/map/MapHost.h"
#include "game/map/ZOLTMap.h"
#include "game/map/ZOLTWalkHelpMap.h"

namespace {

CMapManager* g_mapManager = nullptr;

// Row types that ChangeMap can build. A row of another type counts as no map, so the change fails.
constexpr int32_t kStreamedMap = 1;
constexpr int32_t kWholeMap = 3;
// The particles are drawn over the map tiles and the first scene layers.
constexpr int32_t kParticleDrawLayer = 3;

// The render size the map is shown in; the game's window size without one.
VyLib::IntPos ScreenSize()
{
    VyLib::IntPos size;
    if (GetMapHost().GetScreenSize(size)) return size;
    return VyLib::IntPos(1024, 768);
}

} // namespace

// A flag outside 0 to 999 means no condition, so the group is open without asking the host.
// Otherwise both bounds are included: with lowValue 1 and highValue 3, the values 1, 2 and 3 open
// it and 4 does not.
bool DestinationGroup::IsOpen() const
{
    if (conditionFlag < 0 || conditionFlag > 999) return true;
    const int32_t value = GetMapHost().GetEventFlagValue(conditionFlag);
    return value >= lowValue && value <= highValue;
}

CMapManager::CMapManager() { g_mapManager = this; }

CMapManager::~CMapManager()
{
    DeleteMaps();
    // The map's particles end with the game: the title, which shows its own
    // under the same name only while it finds none, would keep the last
    // map's.
    if (m_ownsParticles)
        if (CParticleManager* particles = GetParticleManager()) particles->RemoveEmitter(kMapParticle);
    // Cleared only while it still points here: if a second manager was constructed meanwhile, the
    // pointer is already that one's and must survive.
    if (g_mapManager == this) g_mapManager = nullptr;
}

CMapManager* CMapManager::GetSingletonPtr() { return g_mapManager; }

CMapManager* GetMapManager() { return g_mapManager; }

// m_currentMapId keeps its old value here, so each caller has to set it afterwards or test
// m_currentMap as well.
void CMapManager::DeleteMaps()
{
    m_walkHelp.reset();
    m_currentMap.reset();
}

// Takes over both objects. Moving the unique_ptr does not move the map itself, so the pointer the
// walk help was built with stays valid. The id is stored before AttachConnections, which looks up
// the connections by m_currentMapId.
void CMapManager::MakeCurrent(int32_t mapId, std::unique_ptr<CZOLTMap> map, std::unique_ptr<CZOLTWalkHelpMap> walkHelp)
{
    DeleteMaps();
    m_currentMap = std::move(map);
    m_walkHelp = std::move(walkHelp);
    m_currentMapId = mapId;
    AttachConnections();
}

bool CMapManager::ChangeMap(int32_t mapId)
{
    // The id alone is not enough: with no map loaded, it would report success for a map that is
    // not there.
    if (mapId == m_currentMapId && m_currentMap) return true;
    // The old map goes before the new one is created, so the two are never in memory together. The
    // price is that a failed change cannot go back to it.
    DeleteMaps();

    CMapHost& host = GetMapHost();
    MapListRow row;
    std::unique_ptr<CZOLTMap> map;
    if (host.GetMapListRow(mapId, row)) {
        if (row.type == kStreamedMap)
            map = std::make_unique<CDymaticLoadMap>();
        else if (row.type == kWholeMap)
            map = std::make_unique<CEntireMap>();
    }
    if (!map) {
        // The old map is gone already: there is no current map at all.
        m_currentMapId = -1;
        return false;
    }

    map->SetId(mapId);
    const VyLib::IntPos screen = ScreenSize();
    map->SetViewRect(VyLib::IntRect(0, 0, screen.x, screen.y));
    map->Open(row.mapName, true);
    if (!map->SetViewAngle(row.viewAngle))
        LogLine("Map list row of map %d (\"%s\"): view angle %g refused (its sine must be at least %g), 90 taken",
                mapId, row.mapName.c_str(), static_cast<double>(row.viewAngle),
                static_cast<double>(CZOLTMap::kMinViewSine));
    map->SetConnectionEffect(host.ShowEffect(kConnectionEffect, false, 1.0f));
    auto walkHelp = std::make_unique<CZOLTWalkHelpMap>(map.get());

    if (host.IsParticleEnabled()) {
        if (CParticleManager* particles = GetParticleManager()) {
            // The emitter name is the same for each map, so the previous one has to go first.
            // Ownership is dropped with it, and LoadMapParticles claims it again only when the new
            // script loads.
            particles->RemoveEmitter(kMapParticle);
            m_ownsParticles = false;
            if (!row.particleScript.empty()) LoadMapParticles(*particles, row.particleScript);
        }
    }

    MakeCurrent(mapId, std::move(map), std::move(walkHelp));
    return true;
}

// Sets just the id, the walk help and the connections. The map's view, its connection effect and
// the particles are left as they are, unlike in ChangeMap.
void CMapManager::AdoptMap(int32_t mapId, std::unique_ptr<CZOLTMap> map)
{
    DeleteMaps();
    if (!map) {
        m_currentMapId = -1;
        return;
    }
    map->SetId(mapId);
    auto walkHelp = std::make_unique<CZOLTWalkHelpMap>(map.get());
    MakeCurrent(mapId, std::move(map), std::move(walkHelp));
}

// screenFixed is written only when a map and its row are found, so the caller must give it a
// starting value. Passing null skips it.
std::string CMapManager::CurrentParticleScript(bool* screenFixed) const
{
    MapListRow row;
    if (!m_currentMap || !GetMapHost().GetMapListRow(m_currentMapId, row)) return std::string();
    if (screenFixed) *screenFixed = row.screenFixedParticles;
    return row.particleScript;
}

void CMapManager::Update()
{
    if (m_currentMap) m_currentMap->Update();
    CParticleManager* particles = GetParticleManager();
    if (!particles || !GetMapHost().IsParticleEnabled()) return;
    particles->Update();
    // Catches a map that was entered while particles were switched off: ChangeMap loaded nothing
    // then, and the script is loaded here once the option is on.
    if (!particles->FindNamedEntry(kMapParticle)) {
        const std::string script = CurrentParticleScript(nullptr);
        if (!script.empty()) LoadMapParticles(*particles, script);
    }
}

void CMapManager::LoadMapParticles(CParticleManager& particles, const std::string& script)
{
    // Update asks again on each frame while the emitter is missing. Without this test a broken
    // script would be parsed and logged every frame.
    if (script == m_unreadableParticleScript) return;
    try {
        if (particles.LoadScript(script, kMapParticle, 0)) m_ownsParticles = true;
        m_unreadableParticleScript.clear();
    } catch (const char* message) {
        LogLine("Map %d particle script %s: %s", m_currentMapId, script.c_str(), message);
        m_unreadableParticleScript = script;
    }
}

// Particles that belong to the map must scroll with it. The screen position of map pixel (0, 0) is
// negated to give the origin: a corner at (-200, -100) gives (200, 100). Screen-fixed particles,
// or no map, keep the default origin.
void CMapManager::Render()
{
    if (m_currentMap) m_currentMap->Render();
    CParticleManager* particles = GetParticleManager();
    if (!particles || !GetMapHost().IsParticleEnabled()) return;
    if (CGraphicsManager* graphics = GetGraphicsManager()) graphics->SetDrawLayer(kParticleDrawLayer);
    bool screenFixed = false;
    CurrentParticleScript(&screenFixed);
    VyLib::IntPos origin;
    if (m_currentMap && !screenFixed) {
        const VyLib::IntPos corner = m_currentMap->MapToScreen(0, 0);
        origin = VyLib::IntPos(-corner.x, -corner.y);
    }
    particles->RenderGroup(origin, 0);
}

CZOLTWalkHelpMap* CMapManager::GetCurrentWalkHelp() const
{
    return m_walkHelp.get();
}

// The object query and the tightening setting are read before the reset, since the old walk help
// is destroyed before the new one is built. Pointers taken earlier from GetCurrentWalkHelp are
// invalid after this.
bool CMapManager::RebuildWalkHelp()
{
    if (!m_currentMap) return false;
    // The new walk help answers as the old one did: it finds the same
    // objects and plans routes the same way.
    CWalkObjectQuery* query = m_walkHelp ? m_walkHelp->GetObjectQuery() : nullptr;
    const bool tighten = m_walkHelp ? m_walkHelp->GetRouteTightening() : true;
    m_walkHelp.reset();
    m_walkHelp = std::make_unique<CZOLTWalkHelpMap>(m_currentMap.get());
    m_walkHelp->SetObjectQuery(query);
    m_walkHelp->SetRouteTightening(tighten);
    return true;
}

bool CMapManager::LoadConnectionTable(const std::string& path)
{
    // Rows are read into a local first, so a failed read returns before the present table is
    // touched. SetConnection then rebuilds the owner index row by row.
    MapConnectionRows rows;
    if (!ReadMapConnectionTable(path, rows)) return false;
    m_connections.clear();
    m_ownerIndex.clear();
    for (const auto& row : rows) SetConnection(row.first, row.second);
    return true;
}

bool CMapManager::SaveConnectionTable(const std::string& path) const
{
    return WriteMapConnectionTable(path, m_connections);
}

// The pointer stays good until the record is removed or the table is reloaded. Do not change
// ownerMap through it: the index entry would stay under the old map, where EraseOwnerEntry no
// longer looks. SetConnectionOwner changes both.
MapConnection* CMapManager::GetConnection(int32_t id)
{
    const auto found = m_connections.find(id);
    return found == m_connections.end() ? nullptr : &found->second;
}

// The connection passed in may itself be a record of this table, as in RenumberConnection. That
// works because inserting into a std::map leaves references to its other elements valid.
void CMapManager::SetConnection(int32_t id, const MapConnection& connection)
{
    // A record replaced under its id leaves its old owner's listing, or the
    // old owner would keep showing (and triggering) it.
    const auto old = m_connections.find(id);
    if (old != m_connections.end()) EraseOwnerEntry(old->second.ownerMap, id);
    m_connections[id] = connection;
    m_ownerIndex.emplace(connection.ownerMap, id);
    AttachConnections();
}

// Erasing by key would drop all connections of the map, so the one pair with this id is searched
// for. The loop must stop after the erase, which invalidates the iterator.
void CMapManager::EraseOwnerEntry(int32_t mapId, int32_t id)
{
    const auto range = m_ownerIndex.equal_range(mapId);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == id) {
            m_ownerIndex.erase(it);
            return;
        }
    }
}

// Destination lists that name the removed id are not changed.
void CMapManager::RemoveConnection(int32_t id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end()) return;
    EraseOwnerEntry(found->second.ownerMap, id);
    m_connections.erase(found);
    AttachConnections();
}

// Does nothing when the new id is taken, which also covers equal ids. The copy is stored first, so
// the loop also corrects a record that leads to itself: for 5 to 12, a list of 3 and 5 becomes 3
// and 12. Only then is the old record removed.
void CMapManager::RenumberConnection(int32_t oldId, int32_t newId)
{
    const auto found = m_connections.find(oldId);
    if (found == m_connections.end() || m_connections.count(newId) != 0) return;
    SetConnection(newId, found->second);
    for (auto& entry : m_connections)
        for (DestinationGroup& group : entry.second.destinationGroups)
            for (int32_t& destination : group.destinations)
                if (destination == oldId) destination = newId;
    RemoveConnection(oldId);
}

// The row is fetched only to check that the map exists. The index entry is erased while ownerMap
// still holds the old map, because that is the key it is found under.
void CMapManager::SetConnectionOwner(int32_t id, int32_t mapId)
{
    MapConnection* connection = GetConnection(id);
    MapListRow row;
    if (!connection || connection->ownerMap == mapId || !GetMapHost().GetMapListRow(mapId, row)) return;
    EraseOwnerEntry(connection->ownerMap, id);
    m_ownerIndex.emplace(mapId, id);
    connection->ownerMap = mapId;
    AttachConnections();
}

void CMapManager::AttachConnections()
{
    if (!m_currentMap) return;
    m_currentMap->ClearConnections();
    const auto range = m_ownerIndex.equal_range(m_currentMapId);
    for (auto it = range.first; it != range.second; ++it) m_currentMap->AddConnection(it->second);
}

// Each listed entry has the same weight, so a longer group is chosen more often. With open groups
// of 2 and 3 entries the total is 5; a draw of 3 passes the first group, becomes 1 and takes the
// second entry of the second group.
int32_t CMapManager::PickDestination(const MapConnection& connection) const
{
    int64_t total = 0;
    for (const DestinationGroup& group : connection.destinationGroups)
        if (group.IsOpen()) total += static_cast<int64_t>(group.destinations.size());
    // Also keeps the remainder below from dividing by zero.
    if (total == 0) return -1;
    int64_t r = std::rand() % total;
    for (const DestinationGroup& group : connection.destinationGroups) {
        if (!group.IsOpen()) continue;
        const int64_t count = static_cast<int64_t>(group.destinations.size());
        if (r < count) return group.destinations[static_cast<size_t>(r)];
        r -= count;
    }
    return -1;
}

bool CMapManager::ConnectionLeadsTo(const MapConnection& connection, int32_t id)
{
    for (const DestinationGroup& group : connection.destinationGroups)
        for (int32_t destination : group.destinations)
            if (destination == id) return true;
    return false;
}

// Compares the stored number only, without asking whether the group is open.
bool CMapManager::HasConditionFlag(const MapConnection& connection, int32_t flag)
{
    for (const DestinationGroup& group : connection.destinationGroups)
        if (group.conditionFlag == flag) return true;
    return false;
}
