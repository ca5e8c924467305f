// CRoleDataLuaProxy: the script's read and write view of one combat role,
// registered as the script class "CRoleDataLuaProxy".
//
// The proxy holds only the role's run-time id and finds the role again on
// every access through the finder the role manager installs. A script may
// keep a proxy past the call that handed it over: once its role is gone,
// reads give 0 (nil for "pos" and "GetSkill", false for the flags, -1 for
// "curSkill" and the ranges, 999999 for the distances) and writes are
// ignored, so no script can reach a deleted role. A script state holds one
// proxy object per role; two proxies of one role compare equal there.
//
// The proxy and the skill record "SkillData" are the game's classes in the
// script host: InstallScriptClasses hands them to it, and every state opened
// afterwards sees them.
#pragma once
#include <cstdint>
#include <functional>

#include "engine/math/IntGeometry.h"
#include "game/data/ICombatRole.h"

class CRoleDataLuaProxy {
public:
    using RoleFinder = std::function<ICombatRole*(int32_t roleId)>;

    // The role manager's lookup by run-time id; without one no role is found.
    static void SetRoleFinder(RoleFinder finder);
    // Registers "SkillData" and "CRoleDataLuaProxy" into the script host.
    static void InstallScriptClasses();

    CRoleDataLuaProxy() = default;
    explicit CRoleDataLuaProxy(const ICombatRole& role) : m_roleId(role.GetRoleId()) {}

    void SetRole(const ICombatRole* role) { m_roleId = role ? role->GetRoleId() : -1; }
    int32_t GetRoleId() const { return m_roleId; }
    // The live role, or null when it is gone.
    ICombatRole* GetRole() const;

    // Script properties.
    int32_t GetId() const { return m_roleId; }
    int32_t GetCode() const;
    int32_t GetLevel() const;
    int32_t GetType() const;
    float GetRadian() const;
    template <int32_t RoleData::*Word>
    int32_t GetWord() const
    {
        ICombatRole* role = GetRole();
        return role ? role->GetAttributes().*Word : 0;
    }
    template <int32_t RoleData::*Word>
    void SetWord(int32_t value)
    {
        if (ICombatRole* role = GetRole()) role->GetAttributes().*Word = value;
    }
    int32_t GetMaxHP() const;
    int32_t GetMaxMP() const;
    int32_t GetHP() const;
    void SetHP(int32_t value);
    int32_t GetMP() const;
    void SetMP(int32_t value);
    int32_t GetMOR() const;
    void SetMOR(int32_t value);
    int32_t GetDefaultSkill() const;
    void SetDefaultSkill(int32_t skillCode);
    int32_t GetCurrentSkill() const;
    bool IsRaging() const;
    // At the game time.
    bool IsAttacking() const;
    double GetHeroDistance() const;
    int32_t GetAttackRange() const;

    // Script methods.
    double DistanceTo(int32_t roleId) const;
    bool CanUseSkill(int32_t skillCode) const;
    int32_t SkillRange(int32_t skillCode) const;

private:
    int32_t m_roleId = -1;
};

inline bool operator==(const CRoleDataLuaProxy& a, const CRoleDataLuaProxy& b)
{
    return a.GetRoleId() == b.GetRoleId();
}
