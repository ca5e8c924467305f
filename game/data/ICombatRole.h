// ICombatRole: what the combat formulas, the combat modifier rules and the
// scripts' role proxy need of a fighting role. The combat role classes
// implement it; the formula bridge, ApplyCombatModifier and
// CRoleDataLuaProxy see roles only through it, so the game-data rules and
// the script host do not depend on the role classes.
//
// Every role has a run-time id that the role manager keys it by; a role
// that is gone cannot be found by its id any more.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/math/IntGeometry.h"
#include "game/data/CombatModifier.h"
#include "game/data/GameDataRecords.h"
#include "game/data/ModifierPair.h"

struct CombatModifierStores;

class ICombatRole {
public:
    virtual ~ICombatRole() = default;

    virtual int32_t GetRoleId() const = 0;
    virtual int32_t GetCode() const = 0;
    virtual int32_t GetLevel() const = 0;
    // The combat role type the formula "CombatRoleType" gave the role.
    virtual int32_t GetType() const = 0;
    // Facing angle in radians.
    virtual float GetFacing() const = 0;
    virtual VyLib::IntPos GetPosition() const = 0;

    // The role's current attribute record, read and written by index.
    virtual RoleData& GetAttributes() = 0;

    virtual int32_t GetHP() const = 0;
    virtual int32_t GetMP() const = 0;
    virtual int32_t GetMOR() const = 0;
    virtual int32_t GetMaxHP() const = 0;
    virtual int32_t GetMaxMP() const = 0;
    // Each clamps to the role's limits.
    virtual void SetHP(int32_t value) = 0;
    virtual void SetMP(int32_t value) = 0;
    virtual void SetMOR(int32_t value) = 0;

    virtual int32_t GetDefaultSkill() const = 0;
    virtual void SetDefaultSkill(int32_t skillCode) = 0;
    // The role's skill of that code at the skill's own level, null when the
    // role has not learned it.
    virtual const SkillData* GetSkill(int32_t skillCode) const = 0;
    // The (add, percent) pair of skill parameter `index` (0-12) summed from
    // the role's modifiers and equipment; (0, 100) when none applies.
    virtual ModifierPair GetSkillParamModifier(const SkillData* skill, int32_t index, bool flag) const = 0;

    // What the scripts read besides the attributes. The current attack's
    // skill (-1 without one); the rage flag; whether the role's attack
    // window holds at the game time; the ground distance to another role
    // (0 to itself, 999999 to a role that is not there) and to the hero;
    // whether the skill can be used now; the reach of a skill and the
    // largest reach of the role's skills while it is ready to attack (-1
    // when there is none).
    virtual int32_t GetCurrentSkill() const = 0;
    virtual bool IsRaging() const = 0;
    virtual bool IsAttacking(uint32_t now) const = 0;
    virtual double DistanceTo(int32_t roleId) const = 0;
    virtual double GetHeroDistance() const = 0;
    virtual bool CanUseSkill(int32_t skillCode, uint32_t now) const = 0;
    virtual int32_t GetSkillRange(int32_t skillCode) const = 0;
    virtual int32_t GetAttackRange(uint32_t now) const = 0;

    // What the modifier rules use. The stores they fill; one modifier
    // applied (in the receive mode immunities may refuse it); a modifier
    // kept running for a time (ms), re-applied by every rebuild meanwhile;
    // the role's running modifiers that a dispel matches taken away (true
    // when any was); HP, MP and MOR changed by an amount (HP and MP give
    // the change really made); a block freeze of the role's current attack.
    virtual CombatModifierStores& GetModifierStores() = 0;
    virtual ModifierResult ApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode) = 0;
    virtual void AddTimedModifier(int32_t type, int32_t duration, const std::shared_ptr<CombatModifier>& modifier) = 0;
    virtual bool DispelModifiers(const CombatModifier& dispel) = 0;
    virtual int32_t ChangeHP(int32_t delta) = 0;
    virtual int32_t ChangeMP(int32_t delta) = 0;
    virtual void ChangeMOR(int32_t delta) = 0;
    virtual void StartBlockFreeze(int32_t duration) = 0;
    // A modifier of which the role keeps one of a kind under the key pair
    // until its next rebuild (see CCombatRole::AddKeyedModifier).
    virtual void AddKeyedModifier(int32_t key1, int32_t key2, const std::shared_ptr<CombatModifier>& modifier,
                                  int32_t compareIndex, int32_t identityIndex) = 0;
};
