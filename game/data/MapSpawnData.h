// The rows of the four map spawn tables: what a map places on itself when
// it is entered (enemy groups, automatic map objects, non-player characters
// and enemy lairs). Rows are keyed by row id; `remaining` and `created` are
// the only fields that change during play.
#pragma once
#include <cstdint>

// The six values every spawn row starts with.
struct MapSpawnRow {
    int32_t mapId = 0;
    int32_t flagIndex = -1; // story flag that conditions the row, -1 none
    int32_t flagMin = 0;    // inclusive bounds of the flag's value
    int32_t flagMax = 0;
    int32_t posX = 0;       // map pixels
    int32_t posY = 0;
};

struct MapEnemyData : MapSpawnRow {
    int32_t roleCode = 0;
    int32_t levelMin = 0;
    int32_t levelMax = 0;
    int32_t spreadRadius = 0;
    int32_t aiCode = 0;      // 0 none
    int32_t count = 0;
    int32_t enemyCol9 = 0;   // 1: refill `remaining` on every entry into the map
    int32_t remaining = 0;
};

struct MapAutoObjData : MapSpawnRow {
    int32_t objectCode = 0;
    int32_t autoCol8 = 0;
    int32_t maxCreate = 0;   // 0 or less: no limit
    int32_t autoCol7 = 0;
    int32_t autoCol10 = -1;
    int32_t autoParams[5] = {0, 0, 0, 0, 0};
    int32_t created = 0;
    int32_t objectParam = -1; // facing 0-7, -1 random
    int32_t autoCol7Copy = 0;
    int32_t autoReserved = 0;

    bool MayCreate() const { return maxCreate <= 0 || created < maxCreate; }
};

struct MapNPCData : MapSpawnRow {
    int32_t roleCode = 0;
    int32_t facing = 0;  // 0-7, -1 random
    int32_t aiCode = 0;  // 0 none
    int32_t hidden = 0;  // not 0: created hidden
};

struct MapEnemyLairData : MapSpawnRow {
    int32_t roleCode = 0;
    int32_t levelMin = 0;
    int32_t levelMax = 0;
    int32_t totalCount = 0; // 0 or less: no limit
    int32_t aliveLimit = 0;
    int32_t perRound = 0;
    int32_t intervalMs = 0;
    int32_t oddsPercent = 0;
    int32_t radius = 0;     // -1: anywhere on the map
    int32_t aiCode = 0;
    int32_t lairCol14 = 0;  // 1: refill `remaining` on every entry into the map
    int32_t remaining = 0;

    bool MayCreate() const { return totalCount <= 0 || remaining > 0; }
};
