// CAttack: one running attack of one role, shared (std::shared_ptr) by the
// role that performs it and the attack manager, and, as a clone without
// its definition, by the bullets of the barrages it launches.
//
// The record carries what the attack's areas, its hits and its bullets
// read: the centre and the direction, the attacker's and the target's run-
// time ids, the skill performed, the factors handed to the hit resolution,
// its time windows and what its areas set. Times are game milliseconds.
// Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/IntGeometry.h"
#include "game/data/AttackData.h"

struct SkillData;

class CAttack {
public:
    // Copies the definition (when given), whose attack type becomes the
    // skill's; times and counters start at 0, moveType at -1.
    CAttack(const AttackData* data, const SkillData* skill, int32_t attackerId, int32_t targetId, int32_t startTime,
            float direction, float damageFactor, float attackSpeed, const VyLib::IntPos& position);
    virtual ~CAttack() = default;

    // The same attack without its definition: what bullets carry.
    std::shared_ptr<CAttack> Clone() const;
    // The definition's copy, null in clones.
    const AttackData* GetData() const { return data.get(); }
    // The attacker's forward displacement since the last call, by the
    // areas' movePos at the game time.
    int32_t GetMoveDelta(int32_t now);
    // The weakness window holds (the formula "CheckWeakness" decides).
    bool InWeaknessWindow(uint32_t now) const;
    // The chain is no longer accepted.
    bool IsChainExpired(int32_t now) const { return fastInvalidTime != 0 && fastInvalidTime < now; }

    VyLib::IntPos position;
    int32_t attackerId = -1;
    int32_t targetId = -1;
    int32_t startTime = 0;
    int32_t endTime = 0;
    int32_t fastEndTime = 0;
    const SkillData* skill = nullptr;   // not owned
    float direction = 0.0f;
    float screenDirection = 0.0f;       // the direction on the screen; the creator sets it from the map
    std::unique_ptr<AttackData> data;
    float damageFactor = 1.0f;
    float attackSpeed = 1.0f;
    int32_t weaknessStartTime = 0;
    int32_t weaknessEndTime = 0;
    int32_t lastTickTime = 0;
    int32_t fastInvalidTime = 0;
    float speedChange = 0.0f;
    bool invincible = false;
    int32_t lastMovePos = 0;
    int32_t moveType = -1;
    // Hits that took HP or killed, counted by the roles hit.
    int32_t hitCounter = 0;
    // What the attack has started so far, against CAttackManager's limits,
    // and whether running over one of them was logged.
    int32_t bulletsStarted = 0;
    int32_t effectsStarted = 0;
    int32_t trailsStarted = 0;
    int32_t screenEffectsStarted = 0;
    bool overLimitLogged = false;
};
