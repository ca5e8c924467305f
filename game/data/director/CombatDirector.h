// CCombatDirector: puts roles and map objects onto the current map for the
// game area and the story scripts and handles them in bulk. It creates
// non-player characters, enemies, allies and partners at given places
// (searching a free standing place for the fighting kinds), binds their AI,
// buffs, hides, removes, counts and pauses them, and runs the born
// positions (spawners, see BornPos) in ascending id. It turns the rows of
// the four map spawn tables into roles, map objects and born positions when
// a map is entered or a script asks, and counts an enemy row's `remaining`
// down as its enemies die.
//
// States: 0 idle, 1 armed (a map was entered), 2 running; born positions
// only run in state 2 while not paused. A spawn-table row's condition holds
// when its flag index is -1 or the story flag lies between its bounds
// (either order); a row whose index is neither -1 nor a flag (0-999) never
// meets its condition.
//
// Failures show only in results (null, -1); nothing is logged. One
// instance (GetSingletonPtr), made by the first game area and deleted by
// the application. Times are game-clock milliseconds. Main thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "engine/app/Singleton.h"
#include "game/data/director/BornPos.h"

struct VyEventArg;
class CActionRole;
class CEnemyRole;
class CAllyRole;
class CNPCRole;
class CPartnerRole;
struct MapSpawnRow;

class CCombatDirector : public Singleton<CCombatDirector> {
public:
    enum State : int32_t { kIdle = 0, kArmed = 1, kRunning = 2 };
    using EnemyRange = std::pair<CEnemyRole*, CEnemyRole*>;

    CCombatDirector();
    virtual ~CCombatDirector();

    // Lifecycle.
    void Start();
    void Begin();
    void Reset();
    void Update(uint32_t now);
    int32_t GetState() const { return m_state; }
    bool IsPaused() const { return m_paused; }

    // Creating and binding roles.
    CNPCRole* AddNPC(int32_t code, int32_t x, int32_t y, int32_t direction);
    CEnemyRole* AddEnemy(int32_t code, int32_t x, int32_t y, int32_t level, int32_t spread);
    CAllyRole* AddAlly(int32_t code, int32_t x, int32_t y, int32_t level);
    CPartnerRole* AddPartner(int32_t code, int32_t x, int32_t y, int32_t level);
    // At most kMaxGroupSize roles (a larger count, from a table or a
    // script, is cut there with a log line).
    static constexpr int32_t kMaxGroupSize = 200;
    EnemyRange AddEnemyGroup(int32_t code, int32_t levelMin, int32_t levelMax, int32_t x, int32_t y,
                             int32_t spread, int32_t count);
    void BindRoleAI(int32_t roleId, int32_t aiCode);

    // Spawn-table rows.
    CNPCRole* AddAutoNPC(int32_t rowId, bool ignoreCondition);
    // The row's group, of at most `most` roles (-1: as the row says).
    EnemyRange AddAutoEnemy(int32_t rowId, bool ignoreCondition, int32_t most = -1);
    // The most roles the spawn tables place on entering one map, characters
    // and enemies together; the rows past that are left out.
    static constexpr int32_t kMaxTableRoles = 256;
    // Places the characters and the enemy groups of the map's spawn-table
    // rows (an enemy row that refills on entry is refilled first), at most
    // kMaxTableRoles roles tried in all (made or not: a role that finds no
    // place has been created first), and logs once how many rows that left
    // out.
    // `goOn` is asked before each row; once it answers false the placing
    // stops and the result is false.
    bool PlaceTableRoles(int32_t mapId, const std::function<bool()>& goOn);
    int32_t AddAutoMapObj(int32_t rowId, bool ignoreCondition);
    int32_t AddAutoBornPos(int32_t lairRowId, bool ignoreCondition);
    int32_t GetAutoBornPosId(int32_t lairRowId) const;
    void ResetAutoBornPos(int32_t lairRowId);
    void RefreshAutoNPC(bool all);
    void RefreshAutoEnemy(bool all);
    void RefreshAutoLair(bool all);
    void RefreshAutoMapObj(bool all);

    // Born positions.
    int32_t AddBornPos(int32_t code, int32_t levelMin, int32_t levelMax, int32_t radius, int32_t x, int32_t y,
                       int32_t id);
    BornPos* GetBornPos(int32_t id) const;
    // Spawns per round are kept within 0 to kMaxSpawnsPerRound (a larger
    // number is cut there with a log line).
    static constexpr int32_t kMaxSpawnsPerRound = 200;
    void SetBornPosParam(int32_t id, int32_t totalLimit, int32_t aliveLimit, int32_t intervalMs,
                         int32_t oddsPercent, int32_t perRound);
    void SetBornPosStop(int32_t id, bool stop);
    void SetBornPosAI(int32_t id, int32_t aiCode);
    void RemoveBornPos(int32_t id);
    void ClearAllBornPos();
    const std::map<int32_t, std::unique_ptr<BornPos>>& GetBornPositions() const { return m_bornPositions; }
    int32_t GetNextBornPosId() const { return m_nextBornPosId; }

    // Bulk operations. Kind and code -1 match every role.
    void Buff(int32_t roleId, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
    void MassBuff(int32_t code, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t p4);
    void SetPauseCombat(bool pause);
    void MassHideRole(bool hide, int32_t kind, int32_t code, int32_t exceptedId);
    void MassRemoveRole(int32_t kind, int32_t code);
    int32_t GetRoleCount(int32_t kind, int32_t code) const;
    // An enemy's death event; the argument's value is its role id.
    void OnEnemyDeath(VyEventArg* arg);

    // A row's condition (see above), and whether it lies on the current map.
    static bool RowConditionHolds(const MapSpawnRow& row);
    static bool RowOnCurrentMap(const MapSpawnRow& row);
    // A free standing place for the role near the point (within 10 pixels,
    // clear of other roles) on the current map; (-1, -1) when there is none.
    static VyLib::IntPos FindStandPlace(CActionRole& role, const VyLib::IntPos& at);
    // A point worked out from spawn data (a centre plus a spread), kept on
    // the current map's picture; without a map, inside the int range.
    static VyLib::IntPos ClampToMap(int64_t x, int64_t y);
    // The AI code of the role code's parameters; -1 when it has none.
    static int32_t DefaultAICode(int32_t roleCode);

private:
    int32_t m_state = kIdle;
    bool m_paused = false;
    std::map<int32_t, std::unique_ptr<BornPos>> m_bornPositions;
    int32_t m_nextBornPosId = 0;
};
