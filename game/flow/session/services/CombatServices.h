// CCombatServices: the game data, the combat formulas, the rage display, the
// combat director, the attacks and the bullets, as the running game asks
// them. Part of CGameServices.
#pragma once
#include <cstdint>

class CCombatServices {
public:
    virtual ~CCombatServices() = default;
    // The data load: every game-data table, the bullets' tables, the combat
    // formulas' game level (the game's difficulty).
    virtual void LoadGameData();
    virtual void LoadBulletData();
    virtual void ApplyGameLevel();

    // Rage: the formulas' raging game speed; the rage display plays its
    // start, ends rage, resumes after a load; its per-frame step and drawing.
    virtual int32_t GetRagingGameSpeed() const;
    virtual void StartRageShow();
    virtual void EndRageShow();
    virtual void RestartRageAfterLoad(uint32_t endTime);
    virtual bool IsRageActive() const;
    virtual void UpdateRage();
    virtual void DrawRage();
    // A combat modifier for a time on a role (the combat director's buff).
    virtual void BuffRole(int32_t role, int32_t duration, int32_t type, int32_t p1, int32_t p2, int32_t p3, int32_t p4);

    // Per frame.
    virtual void UpdateCombatDirector(uint32_t time);
    virtual void UpdateAttacks();
    virtual void UpdateBullets(uint32_t time);
    // Battle again: the director's paused spawning runs.
    virtual void ResumeCombatDirector();

    // A map change: running attacks and bullets go and the director stops;
    // after the new map is made the director takes it up; then the map's
    // spawn-table rows through the director, each table in its per-map
    // order: characters, enemy groups (refilled first when the row says so),
    // born positions (reset first when the row says so), map objects.
    virtual void ClearForMapChange();
    virtual void StartDirectorOnMap(int32_t mapId);
    virtual void AddAutoRecords(int32_t mapId);
};
