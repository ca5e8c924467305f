// CCombatRole: a role that fights. Started here with what the role manager
// and the script proxy need: the level and the attribute record of the
// role table, HP, MP and MOR, and death with its time. Its AI slots stay
// empty: each kind that a controller steers fills them (RoleKinds.h), the
// hero does not.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "game/data/CombatModifier.h"
#include "game/data/GameDataRecords.h"
#include "game/data/ICombatRole.h"
#include "game/roles/ActionRole.h"

class CCombatRole : public CActionRole, public ICombatRole {
public:
    CCombatRole();
    ~CCombatRole() override;

    // Stores the level, takes the role table's record for the code at that
    // level (the nearest defined level) and fills HP and MP.
    void SetLevel(int32_t level, bool forced);
    // Only a living role dies: it stops, its AI pauses, it plays action 20
    // and stops blocking and being hit.
    void Die(int32_t now, int32_t killerId);
    bool IsDead() const { return m_dead; }
    int32_t GetDeathTime() const { return m_deathTime; }
    // Called by Die once the role is marked dead.
    virtual void OnDeath(int32_t killerId) { (void)killerId; }

    // A modifier for a time (duration ms from start; below 1: for good; -1
    // with a default set, type 9, takes the set's own duration). It is held
    // among the timed modifiers under its expiry; an empty one does nothing.
    void ApplyBadBuffer(uint32_t start, int32_t duration, const std::shared_ptr<CombatModifier>& modifier);
    const std::multimap<uint32_t, std::shared_ptr<CombatModifier>>& GetTimedModifiers() const
    {
        return m_timedModifiers;
    }

    // The map enemy row the combat director made the role from; -1 none.
    int32_t GetDirectorSlot() const { return m_directorSlot; }
    void SetDirectorSlot(int32_t rowId) { m_directorSlot = rowId; }

    // ICombatRole.
    int32_t GetRoleId() const override { return m_roleId; }
    int32_t GetCode() const override { return m_roleCode; }
    int32_t GetLevel() const override { return m_level; }
    int32_t GetType() const override { return m_combatType; }
    float GetFacing() const override { return m_facing; }
    VyLib::IntPos GetPosition() const override { return CSceneObj::GetPosition(); }
    RoleData& GetAttributes() override { return m_attributes; }
    int32_t GetHP() const override { return m_hp; }
    int32_t GetMP() const override { return m_mp; }
    int32_t GetMOR() const override { return m_mor; }
    int32_t GetMaxHP() const override { return m_attributes.maxHP; }
    int32_t GetMaxMP() const override { return m_attributes.maxMP; }
    void SetHP(int32_t value) override;
    void SetMP(int32_t value) override;
    void SetMOR(int32_t value) override;
    int32_t GetDefaultSkill() const override { return m_defaultSkill; }
    void SetDefaultSkill(int32_t skillCode) override { m_defaultSkill = skillCode; }
    const SkillData* GetSkill(int32_t skillCode) const override;
    ModifierPair GetSkillParamModifier(const SkillData* skill, int32_t index, bool flag) const override;

protected:
    int32_t m_level = 0;
    int32_t m_combatType = 0;
    RoleData m_attributes;
    int32_t m_hp = 0;
    int32_t m_mp = 0;
    int32_t m_mor = 0;
    int32_t m_defaultSkill = -1;
    bool m_dead = false;
    int32_t m_deathTime = 0;
    std::multimap<uint32_t, std::shared_ptr<CombatModifier>> m_timedModifiers;
    int32_t m_directorSlot = -1;
};
