// A combat role for tests: plain fields behind ICombatRole, and a directory
// that the role proxy finds roles in while it lives.
#pragma once
#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "game/data/CombatModifierStores.h"
#include "game/data/ICombatRole.h"
#include "game/data/RoleDataLuaProxy.h"

// Tests assign the public fields directly; that skips the clamping done by the setters, so a field
// can hold a value the setters would not store. A skill exists for this role exactly when its code
// is a key of skills, and the range queries follow from that.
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
    // The upper bound is the current maxHP, so set attributes.maxHP first: with a maximum of 100,
    // 130 is stored as 100. std::clamp requires that the maximum is not below 0.
    void SetHP(int32_t v) override { hp = std::clamp(v, 0, attributes.maxHP); }
    void SetMP(int32_t v) override { mp = std::clamp(v, 0, attributes.maxMP); }
    void SetMOR(int32_t v) override { mor = std::clamp(v, 0, 100); }
    int32_t GetDefaultSkill() const override { return defaultSkill; }
    void SetDefaultSkill(int32_t code) override { defaultSkill = code; }
    const SkillData* GetSkill(int32_t skillCode) const override
    {
        auto it = skills.find(skillCode);
        return it == skills.end() ? nullptr : &it->second;
    }
    // The modifier depends on the parameter index alone; skill and flag are ignored. An index
    // without an entry gets a default-built ModifierPair.
    ModifierPair GetSkillParamModifier(const SkillData*, int32_t index, bool) const override
    {
        auto it = paramModifiers.find(index);
        return it == paramModifiers.end() ? ModifierPair{} : it->second;
    }
    int32_t GetCurrentSkill() const override { return currentSkill; }
    bool IsRaging() const override { return raging; }
    bool IsAttacking(uint32_t) const override { return attacking; }
    // Any role other than this one is reported far beyond the fixed skill range of 150.
    double DistanceTo(int32_t roleId) const override { return roleId == id ? 0.0 : 999999.0; }
    double GetHeroDistance() const override { return heroDistance; }
    bool CanUseSkill(int32_t skillCode, uint32_t) const override { return skills.count(skillCode) != 0; }
    int32_t GetSkillRange(int32_t skillCode) const override { return skills.count(skillCode) ? 150 : -1; }
    int32_t GetAttackRange(uint32_t) const override { return skills.empty() ? -1 : 150; }
    CombatModifierStores& GetModifierStores() override { return stores; }
    // Applies through `rules` when set (the game data's rules in its tests).
    ModifierResult ApplyModifier(const std::shared_ptr<CombatModifier>& modifier, ModifierMode mode) override
    {
        // A null modifier is refused before it is dereferenced, and leaves no entry in applied.
        if (!modifier) return ModifierResult{false, false};
        ModifierResult result;
        // The modifier is copied and recorded before rules runs, so the record shows what was
        // passed in even if rules changes the shared object.
        applied.emplace_back(*modifier, mode);
        if (rules) rules(modifier, mode, result, *this);
        return result;
    }
    // Nothing is applied or timed here. The duration and the shared pointer are kept for the test
    // to inspect, so later changes to that modifier show through.
    void AddTimedModifier(int32_t, int32_t duration, const std::shared_ptr<CombatModifier>& modifier) override
    {
        timed.emplace_back(duration, modifier);
    }
    bool DispelModifiers(const CombatModifier&) override { return false; }
    // Returns the change that really took place after clamping: with hp 30, a delta of -50 leaves
    // 0 and returns -30.
    int32_t ChangeHP(int32_t delta) override
    {
        const int32_t before = hp;
        SetHP(hp + delta);
        return hp - before;
    }
    int32_t ChangeMP(int32_t delta) override
    {
        const int32_t before = mp;
        SetMP(mp + delta);
        return mp - before;
    }
    void ChangeMOR(int32_t delta) override { SetMOR(mor + delta); }
    void StartBlockFreeze(int32_t duration) override { blockFreezes.push_back(duration); }
    void AddKeyedModifier(int32_t, int32_t, const std::shared_ptr<CombatModifier>&, int32_t, int32_t) override {}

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
    int32_t currentSkill = -1;
    bool raging = false;
    bool attacking = false;
    double heroDistance = 999999.0;
    CombatModifierStores stores;
    std::vector<std::pair<int32_t, std::shared_ptr<CombatModifier>>> timed;
    std::vector<int32_t> blockFreezes;
    std::vector<std::pair<CombatModifier, ModifierMode>> applied;
    // Receives the result by reference to fill in, and this role as the one to change.
    std::function<void(const std::shared_ptr<CombatModifier>&, ModifierMode, ModifierResult&, ICombatRole&)> rules;
};

// Installs itself as the proxy's role finder for its life.
class FakeRoleDirectory {
public:
    FakeRoleDirectory()
    {
        CRoleDataLuaProxy::InstallScriptClasses();
        // The finder captures this directory's address, so the directory must stay where it is
        // until its destructor clears the finder. An unknown id yields null.
        CRoleDataLuaProxy::SetRoleFinder([this](int32_t id) -> ICombatRole* {
            auto it = roles.find(id);
            return it == roles.end() ? nullptr : it->second;
        });
    }
    // Resets the finder to null and not to an earlier one, so use one directory at a time.
    ~FakeRoleDirectory() { CRoleDataLuaProxy::SetRoleFinder(nullptr); }
    // Keeps a bare pointer without owning the role, under the id it has now. A second role with
    // the same id replaces the first.
    void Add(FakeCombatRole& role) { roles[role.GetRoleId()] = &role; }
    void Remove(int32_t id) { roles.erase(id); }

    std::map<int32_t, ICombatRole*> roles;
};
