// What the skill page tests share: a hero kept in memory behind the skill
// windows' host, and one behind the HUD's that takes hot-key bindings.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/data/GameDataRecords.h"
#include "game/windows/hud/RoleStateHost.h"
#include "game/windows/skills/SkillWindowHost.h"

namespace SkillWindowTest {

// A skill record of the table: code, level, case, type, icon, the raise
// value (-1: not bought with points) and the third power value.
inline SkillData Record(int32_t code, int32_t level, int32_t skillCase, int32_t type, int32_t icon,
                        int32_t raise = 0, int32_t power3 = 0)
{
    // Only the fields named here are set, and the rest keep whatever SkillData starts with. The
    // level goes into the name alone: code 7 at level 2 is called "Skill7_2", so a test can tell
    // two levels of one skill apart.
    SkillData s;
    s.code = code;
    s.name = "Skill" + std::to_string(code) + "_" + std::to_string(level);
    s.skillCase = skillCase;
    s.type = type;
    s.iconId = icon;
    s.skillCol9 = raise;
    s.skillParams[2] = power3;
    return s;
}

// Tests fill the public members directly and the overrides answer from them. Nothing ties the
// members together: a skill can have a level without a record in the table, or be raisable with no
// points left. The calls log notes spending and using, in order, while the plain queries leave no
// trace.
class MemoryHero : public CSkillWindowHost {
public:
    // One record for each level of a skill, so level 2 of a skill is found only if it was added as
    // such.
    std::map<std::pair<int32_t, int32_t>, SkillData> table;   // by (code, level)
    // A skill missing here and one stored with level 0 both count as not learned.
    std::map<int32_t, int32_t> levels;                         // learned skills
    std::map<int32_t, int32_t> exp;
    std::set<int32_t> learnable;
    std::set<int32_t> raisable;   // skills a point may raise
    int32_t points = 0;
    int32_t left = -1, right = -1;
    bool present = true;
    bool useWorks = true;
    std::vector<std::string> calls;

    // The caller gives the level because the record does not carry it as a number. Adding the same
    // code and level again replaces the earlier record.
    void Add(int32_t level, const SkillData& s) { table[{s.code, level}] = s; }

    bool HasHero() const override { return present; }
    // Null has two causes: the skill is not learned, or it is learned but the table has no record
    // for that level. The pointer leads into the table, so it holds until that entry is erased;
    // adding the same key again changes the record behind it.
    const SkillData* GetHeroSkill(int32_t skill) const override
    {
        const int32_t level = GetSkillLevel(skill);
        return level > 0 ? FindSkillData(skill, level) : nullptr;
    }
    const SkillData* FindSkillData(int32_t skill, int32_t level) const override
    {
        const auto found = table.find({skill, level});
        return found == table.end() ? nullptr : &found->second;
    }
    int32_t GetSkillLevel(int32_t skill) const override
    {
        const auto found = levels.find(skill);
        return found == levels.end() ? 0 : found->second;
    }
    int32_t GetSkillExp(int32_t skill) const override
    {
        const auto found = exp.find(skill);
        return found == exp.end() ? 0 : found->second;
    }
    int32_t GetSkillPoint() const override { return points; }
    bool CanAddSkillLevel(int32_t skill) const override { return raisable.count(skill) > 0; }
    // Neither the points nor raisable is checked, so a caller has to ask first: with 0 points left
    // the count goes to -1. An unlearned skill gets its entry here and starts at level 1.
    void SpendSkillPoint(int32_t skill) override
    {
        calls.push_back("spend " + std::to_string(skill));
        --points;
        ++levels[skill];
    }
    // The attempt is logged before the answer is given, so a refused use (useWorks false) still
    // shows in calls.
    bool UseSkill(int32_t skill) override
    {
        calls.push_back("use " + std::to_string(skill));
        return useWorks;
    }
    // The codes come out in ascending order because the map is sorted by them, whatever order the
    // test used.
    std::vector<int32_t> GetKnownSkills() const override
    {
        std::vector<int32_t> known;
        for (const auto& entry : levels)
            if (entry.second > 0) known.push_back(entry.first);
        return known;
    }
    std::set<int32_t> GetLearnableSkills() const override { return learnable; }
    int32_t GetLeftSkill() const override { return left; }
    int32_t GetRightSkill() const override { return right; }
};

// The HUD's side: twenty empty hot keys; a skill bound to one is noted.
class HotKeyHost : public CRoleStateHost {
public:
    // Which keys exist is decided by having an entry here, even an empty one; GetShortcut reports
    // failure for the others.
    std::map<int32_t, HudShortcut> slots;
    std::vector<std::string> calls;

    HotKeyHost()
    {
        // The keys lie in two separate ranges, 2 to 7 and 59 to 66, so a loop over one unbroken
        // range would also create keys in between.
        for (int32_t key = 2; key <= 7; ++key) slots[key] = HudShortcut{};
        for (int32_t key = 59; key <= 66; ++key) slots[key] = HudShortcut{};
    }
    // The comma first resets the caller's state to its defaults and then yields true, so there is
    // always a hero, with nothing set on it.
    bool GetHero(HudHeroState& out) const override { return out = HudHeroState{}, true; }
    const SkillData* GetHeroSkill(int32_t) const override { return nullptr; }
    int32_t GetSkillLevel(int32_t) const override { return 0; }
    uint32_t GetSkillReadyTime(int32_t) const override { return 0; }
    std::vector<int32_t> GetSkillCodes() const override { return {}; }
    bool IsLeftChargeSkill(int32_t) const override { return false; }
    bool IsRightChargeSkill(int32_t) const override { return false; }
    bool IsComboOrNormalSkill(int32_t) const override { return false; }
    void SetLeftSkill(int32_t) override {}
    void SetRightSkill(int32_t) override {}
    // For a key without an entry the caller's slot is left untouched, so it must look at the
    // return value before using it.
    bool GetShortcut(int32_t key, HudShortcut& slot) const override
    {
        const auto found = slots.find(key);
        if (found == slots.end()) return false;
        slot = found->second;
        return true;
    }
    // Kind 0 empties the key but keeps its entry, so GetShortcut still succeeds for it. This way
    // of binding is not logged, and a key outside the starting ranges gains an entry.
    void BindShortcut(int32_t key, int32_t code, int32_t kind) override
    {
        slots[key] = kind == 0 ? HudShortcut{} : HudShortcut{kind, code, -1, 0};
    }
    void BindBagSlotShortcut(int32_t, int32_t) override {}
    // The level reaches the log only, as the stored shortcut has no place for it here: binding
    // skill 7 at level 3 to key 2 notes "skill 2 7 3" and stores kind 3 with code 7.
    void BindSkillLevelShortcut(int32_t key, int32_t skill, int32_t level) override
    {
        calls.push_back("skill " + std::to_string(key) + " " + std::to_string(skill) + " " + std::to_string(level));
        slots[key] = HudShortcut{3, skill, -1, 0};
    }
    void BindSoulShortcut(int32_t, int32_t) override {}
    void UseShortcut(int32_t) override {}
    int32_t GetBagItemCode(int32_t) const override { return -1; }
    int32_t GetItemCount(int32_t) const override { return 0; }
    int32_t GetSoulCount(int32_t) const override { return 0; }
    bool GetPartner(HudPartner&) const override { return false; }
    bool UseItemOnPartner(int32_t) override { return false; }
    void TryStartRage() override {}
    void SetChargeEnabled(bool) override {}
    void OpenMainMenu(int32_t) override {}
};

} // namespace SkillWindowTest
