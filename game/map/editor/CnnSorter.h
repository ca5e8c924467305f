// The orders of the connection list: by connection id or by owning map,
// each ascending or descending. A sorter reads the owning maps from the
// connection table it was given; without a table (or for an id the table
// does not hold) the map orders fall back to the ids.
#pragma once
#include <cstdint>
#include <map>

#include "game/map/MapConnection.h"

using MapConnectionTableMap = std::map<int32_t, MapConnection>;

class CnnSorter {
public:
    virtual ~CnnSorter() = default;
    // Strict order: a before b.
    virtual bool Compare(int32_t a, int32_t b) const { return a < b; }
    void SetTable(const MapConnectionTableMap* table) { m_table = table; }
    const MapConnectionTableMap* GetTable() const { return m_table; }

protected:
    // The owning map, or the id itself when the table does not hold it.
    int32_t OwnerOf(int32_t id) const;

    const MapConnectionTableMap* m_table = nullptr;
};

class CnnReverseSorter : public CnnSorter {
public:
    bool Compare(int32_t a, int32_t b) const override { return b < a; }
};

class CnnMapSorter : public CnnSorter {
public:
    bool Compare(int32_t a, int32_t b) const override { return OwnerOf(a) < OwnerOf(b); }
};

class CnnReverseMapSorter : public CnnSorter {
public:
    bool Compare(int32_t a, int32_t b) const override { return OwnerOf(b) < OwnerOf(a); }
};
