// BornPos: one spawner of the combat director. While the director runs, it
// makes enemies of one role code around its centre (or anywhere on the
// current map) once per interval: a round makes up to `perRound` attempts,
// each succeeding with `oddsPercent` per cent, as long as fewer than
// `aliveLimit` of its enemies live and its dead plus living enemies stay
// below `totalLimit` (a limit of 0 or less is no limit). It remembers the
// role ids of its living enemies, oldest first, and counts those that died.
//
// Times are game-clock milliseconds. Main thread only.
#pragma once
#include <cstdint>
#include <list>

#include "engine/math/IntGeometry.h"

struct BornPos {
    BornPos(int32_t code, int32_t minLevel, int32_t maxLevel, int32_t centreRadius, int32_t centreX,
            int32_t centreY)
        : x(centreX), y(centreY), radius(centreRadius), roleCode(code), levelMin(minLevel), levelMax(maxLevel)
    {
    }

    // One round when active and the interval since the last round is over.
    void Run(uint32_t now);
    // A change restarts the interval: a restarted position runs at once.
    void SetActive(bool value);
    // One enemy on a free standing place near a random point (10 tries);
    // nothing stays behind when none is found.
    void Spawn();
    // y is drawn first, then x.
    VyLib::IntPos RandomPoint() const;
    // False when the id is not one of its enemies; else counts a death
    // (and lowers its lair row's remaining count).
    bool RemoveRole(int32_t roleId);

    bool active = true;
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;       // -1: anywhere on the map
    int32_t totalLimit = 0;
    int32_t aliveLimit = 1;
    int32_t perRound = 1;
    int32_t deadCount = 0;
    int32_t oddsPercent = 100;
    int32_t intervalMs = 5000;
    uint32_t lastRun = 0;     // 0: no round yet
    int32_t roleCode = 0;
    int32_t levelMin = 0;
    int32_t levelMax = 0;
    int32_t aiCode = 0;       // 0 the role's default AI, -1 none
    int32_t lairId = -1;
    std::list<int32_t> roleIds;
};
