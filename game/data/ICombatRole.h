// ICombatRole: what the combat formulas and the scripts' role proxy need of
// a fighting role. The combat role classes implement it; the formula bridge
// and CRoleDataLuaProxy see roles only through it, so the game-data rules
// and the script host do not depend on the role classes.
//
// Every role has a run-time id that the role manager keys it by; a role
// that is gone cannot be found by its id any more.
#pragma once
#include <cstdint>

#include "engine/math/IntGeometry.h"
#include "game/data/GameDataRecords.h"
#include "game/data/ModifierPair.h"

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
    // The role's skill of that code at its level, null when it lacks it.
    virtual const SkillData* GetSkill(int32_t skillCode) const = 0;
    // The (add, percent) pair of skill parameter `index` (0-12) summed from
    // the role's modifiers and equipment; (0, 100) when none applies.
    virtual ModifierPair GetSkillParamModifier(const SkillData* skill, int32_t index, bool flag) const = 0;
};
