// A combat role for tests: plain fields behind ICombatRole, and a directory
// that the role proxy finds roles in while it lives.
#pragma once
#include <algorithm>
#include <map>

#include "game/data/ICombatRole.h"
#include "script/RoleDataLuaProxy.h"

class FakeCombatRole : public ICombatRole {
public:
    explicit FakeCombatRole(int32_t id) : id(id) {}

    int32_t GetRoleId() const override { return id; }
    int32_t GetCode() const override { return code; }
    int32_t GetLevel() const override { return level; }
    int32_t GetType() const override { return type; }
    float GetFacing() const override { return facing; }
    VyLib::IntPos GetPosition() const override { return position; }
    RoleData& GetAttributes() override { return attributes; }
    int32_t GetHP() const override { return hp; }
    int32_t GetMP() const override { return mp; }
    int32_t GetMOR() const override { return mor; }
    int32_t GetMaxHP() const override { return attributes.maxHP; }
    int32_t GetMaxMP() const override { return attributes.maxMP; }
    // Works only while maxHP is zero or more, since std::clamp needs its upper bound not below its
    // lower one. So a test fills the attributes first: with maxHP 50, setting 80 stores 50 and
    // setting -3 stores 0. Writing the public field directly skips the clamp.
    void SetHP(int32_t v) override { hp = std::clamp(v, 0, attributes.maxHP); }
    void SetMP(int32_t v) override { mp = std::clamp(v, 0, attributes.maxMP); }
    void SetMOR(int32_t v) override { mor = std::clamp(v, 0, 100); }
    int32_t GetDefaultSkill() const override { return defaultSkill; }
    void SetDefaultSkill(int32_t code) override { defaultSkill = code; }
    // The pointer leads into the map itself, so a test may edit the skill afterwards and callers
    // see it. It stays valid until that entry is erased.
    const SkillData* GetSkill(int32_t skillCode) const override
    {
        auto it = skills.find(skillCode);
        return it == skills.end() ? nullptr : &it->second;
    }
    // The index alone selects the modifier, so one entry answers for all skills and for both
    // values of the flag.
    ModifierPair GetSkillParamModifier(const SkillData*, int32_t index, bool) const override
    {
        auto it = paramModifiers.find(index);
        return it == paramModifiers.end() ? ModifierPair{} : it->second;
    }

    int32_t id;
    int32_t code = 0;
    int32_t level = 1;
    int32_t type = 0;
    float facing = 0.0f;
    VyLib::IntPos position;
    RoleData attributes;
    int32_t hp = 0, mp = 0, mor = 0;
    int32_t defaultSkill = -1;
    std::map<int32_t, SkillData> skills;
    std::map<int32_t, ModifierPair> paramModifiers;
};

// Installs itself as the proxy's role finder for its life.
class FakeRoleDirectory {
public:
    // The finder captures this object's address, so the directory must stay where it was built,
    // and two should not overlap: the first to die clears the finder for both.
    FakeRoleDirectory()
    {
        CRoleDataLuaProxy::SetRoleFinder([this](int32_t id) -> ICombatRole* {
            auto it = roles.find(id);
            return it == roles.end() ? nullptr : it->second;
        });
    }
    ~FakeRoleDirectory() { CRoleDataLuaProxy::SetRoleFinder(nullptr); }
    // Keeps a bare pointer under the id the role has now. The role must outlive its entry or be
    // removed first.
    void Add(FakeCombatRole& role) { roles[role.GetRoleId()] = &role; }
    void Remove(int32_t id) { roles.erase(id); }

    std::map<int32_t, ICombatRole*> roles;
};
