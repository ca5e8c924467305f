/*
 * Supplies the map orders' key; ids on one map tie.
 */
#include "game/map/editor/CnnSorter.h"

int32_t CnnSorter::OwnerOf(int32_t id) const
{
    if (!m_table) return id;
    const auto it = m_table->find(id);
    return it == m_table->end() ? id : it->second.ownerMap;
}
