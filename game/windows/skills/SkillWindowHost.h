// CSkillWindowHost: the hero as the skill tree and the skill-set page see
// him. The program hands the windows the host over its hero
// (CHeroSkillHost); tests hand them one that keeps a hero in memory.
//
// Main thread only.
#pragma once
#include <cstdint>
#include <set>
#include <vector>

struct SkillData;

class CSkillWindowHost {
public:
    virtual ~CSkillWindowHost() = default;

    // False while there is no hero.
    virtual bool HasHero() const = 0;
    // The hero's record of the skill at his level of it; null when he does
    // not know it (level 0 or not at all).
    virtual const SkillData* GetHeroSkill(int32_t skill) const = 0;
    // A record of the skill table; null when the table has no such level.
    virtual const SkillData* FindSkillData(int32_t skill, int32_t level) const = 0;
    virtual int32_t GetSkillLevel(int32_t skill) const = 0;
    virtual int32_t GetSkillExp(int32_t skill) const = 0;
    virtual int32_t GetSkillPoint() const = 0;
    // Whether one more level may be bought with a skill point.
    virtual bool CanAddSkillLevel(int32_t skill) const = 0;
    // One skill point spent on the skill.
    virtual void SpendSkillPoint(int32_t skill) = 0;
    // The hero uses the skill on no target; false when he cannot now.
    virtual bool UseSkill(int32_t skill) = 0;
    // The skills the hero has learned, in code order.
    virtual std::vector<int32_t> GetKnownSkills() const = 0;
    // Every skill the hero's levels list (role data levels 0 to 99).
    virtual std::set<int32_t> GetLearnableSkills() const = 0;
    virtual int32_t GetLeftSkill() const = 0;
    virtual int32_t GetRightSkill() const = 0;
};
