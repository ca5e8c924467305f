// IAttackSystem: what the roles ask of the attack manager, which stands
// above them (it finds, moves and hits the roles and fires the bullets):
// the attack definitions, a new running attack for a skill, and the reach
// of a skill. The attack manager installs itself here while it exists;
// GetAttackSystem gives null otherwise, and callers treat that as "no
// attack is defined". Main thread only.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/IntGeometry.h"

class CAttack;
struct AttackData;
struct SkillData;

class IAttackSystem {
public:
    virtual ~IAttackSystem() = default;

    // The definition of an attack code, or null.
    virtual const AttackData* FindAttackData(int32_t attackCode) const = 0;
    // A running attack of the skill's attack (empty for an unknown code),
    // its times scaled by 1 / (attackSpeed x actionSpeed).
    virtual std::shared_ptr<CAttack> CreateAttack(int32_t attackerId, int32_t targetId,
                                                  const VyLib::IntPos& targetPoint, float direction,
                                                  const SkillData* skill, float damageFactor, float attackSpeed,
                                                  float actionSpeed, bool fast) = 0;
    // The attacker's skill reaches the target role (single-target skills).
    virtual bool InAttackRange(int32_t skillCode, int32_t attackerId, int32_t targetId) const = 0;
    // The role's skill reaches the map point (area skills).
    virtual bool InAttackRangeOfPoint(int32_t skillCode, int32_t roleId, const VyLib::IntPos& point) const = 0;
    // The reach of the role's damaging skill; -1 when the role lacks it or
    // it performs no known attack.
    virtual int32_t GetSkillReach(int32_t skillCode, int32_t roleId) const = 0;
    // The effects an attack's areas start, loaded ahead (a skill bound to a
    // button) or let go again (the skill it replaced); nothing for an
    // unknown code.
    virtual void PreloadAttackEffects(int32_t attackCode) = 0;
    virtual void ReleaseAttackEffects(int32_t attackCode) = 0;
};

IAttackSystem* GetAttackSystem();
void SetAttackSystem(IAttackSystem* system);
