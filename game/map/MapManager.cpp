#include "game/map/MapManager.h"

#include <cstdlib>

#include "game/map/MapHost.h"
#include "game/map/ZOLTMap.h"

namespace {
CMapManager* g_mapManager = nullptr;
}

bool DestinationGroup::IsOpen() const
{
    if (conditionFlag < 0 || conditionFlag > 999) return true;
    const int32_t value = GetMapHost().GetEventFlagValue(conditionFlag);
    return value >= lowValue && value <= highValue;
}

CMapManager::CMapManager() { g_mapManager = this; }

CMapManager::~CMapManager()
{
    if (g_mapManager == this) g_mapManager = nullptr;
}

CMapManager* CMapManager::GetSingletonPtr() { return g_mapManager; }

CMapManager* GetMapManager() { return g_mapManager; }

MapConnection* CMapManager::GetConnection(int32_t id)
{
    const auto found = m_connections.find(id);
    return found == m_connections.end() ? nullptr : &found->second;
}

void CMapManager::SetConnection(int32_t id, const MapConnection& connection)
{
    m_connections[id] = connection;
    m_ownerIndex.emplace(connection.ownerMap, id);
    AttachConnections();
}

void CMapManager::RemoveConnection(int32_t id)
{
    const auto found = m_connections.find(id);
    if (found == m_connections.end()) return;
    const auto range = m_ownerIndex.equal_range(found->second.ownerMap);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second == id) {
            m_ownerIndex.erase(it);
            break;
        }
    }
    m_connections.erase(found);
    AttachConnections();
}

void CMapManager::AttachConnections()
{
    if (!m_currentMap) return;
    m_currentMap->ClearConnections();
    const auto range = m_ownerIndex.equal_range(m_currentMapId);
    for (auto it = range.first; it != range.second; ++it) m_currentMap->AddConnection(it->second);
}

int32_t CMapManager::PickDestination(const MapConnection& connection) const
{
    int32_t total = 0;
    for (const DestinationGroup& group : connection.destinationGroups)
        if (group.IsOpen()) total += static_cast<int32_t>(group.destinations.size());
    if (total == 0) return -1;
    int32_t r = std::rand() % total;
    for (const DestinationGroup& group : connection.destinationGroups) {
        if (!group.IsOpen()) continue;
        const int32_t count = static_cast<int32_t>(group.destinations.size());
        if (r < count) return group.destinations[static_cast<size_t>(r)];
        r -= count;
    }
    return -1;
}
