// A map connection: an exit by which the hero passes from one map to
// another. It has a trigger area on the map that owns it, an arrival
// position where a hero coming through another connection is placed, and
// groups of destinations, each guarded by a story-flag condition. A
// destination is itself a connection: its owner map is where the hero goes,
// its arrival where he appears.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/IntGeometry.h"

struct DestinationGroup {
    int32_t conditionFlag = -1;   // story flag 0..999; any other value: no condition
    int32_t lowValue = 0;
    int32_t highValue = 0;
    std::vector<int32_t> destinations;   // connection ids, each one equally likely outcome

    // No condition, or the flag's value lies in [low, high].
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
