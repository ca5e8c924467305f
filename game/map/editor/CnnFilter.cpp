/*
 * Typed text becomes a number, which Accept then tests connection ids against. Find supplies the
 * records from the table. Where a record is needed, a missing one rejects the id.
 */
#include "game/map/editor/CnnFilter.h"

#include <limits>

#include "game/map/MapManager.h"

int32_t CnnFilter::ParseValue(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return -1;
    int64_t value = 0;
    for (char c : text) {
        value = value * 10 + (c - '0');
        // Checking after each digit keeps the 64-bit value from overflowing on long texts;
        // 2147483648 already gives -1.
        if (value > std::numeric_limits<int32_t>::max()) return -1;
    }
    return static_cast<int32_t>(value);
}

const MapConnection* CnnFilter::Find(int32_t id) const
{
    if (!m_table) return nullptr;
    const auto it = m_table->find(id);
    return it == m_table->end() ? nullptr : &it->second;
}

// The id is not looked up in the table.
bool IdMatchFilter::Accept(int32_t id) const { return m_table && id == m_value; }

bool WithinMapFilter::Accept(int32_t id) const
{
    const MapConnection* connection = Find(id);
    return connection && connection->ownerMap == m_value;
}

bool ShareSourceFilter::Accept(int32_t id) const
{
    // Looks up m_value, not id, so id itself needs no record.
    const MapConnection* source = Find(m_value);
    return source && CMapManager::ConnectionLeadsTo(*source, id);
}

bool ShareTargetFilter::Accept(int32_t id) const
{
    const MapConnection* connection = Find(id);
    return connection && CMapManager::ConnectionLeadsTo(*connection, m_value);
}

bool EventFlagFilter::Accept(int32_t id) const
{
    const MapConnection* connection = Find(id);
    return connection && CMapManager::HasConditionFlag(*connection, m_value);
}
