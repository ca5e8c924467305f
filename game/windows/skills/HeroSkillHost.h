// CHeroSkillHost: the skill windows' host over the running game's hero (the
// role manager's main role) and the game-data tables. Without a role
// manager or hero every question has the neutral answer.
//
// Main thread only.
#pragma once
#include "game/windows/skills/SkillWindowHost.h"

class CMainRole;

class CHeroSkillHost : public CSkillWindowHost {
public:
    bool HasHero() const override;
    const SkillData* GetHeroSkill(int32_t skill) const override;
    const SkillData* FindSkillData(int32_t skill, int32_t level) const override;
    int32_t GetSkillLevel(int32_t skill) const override;
    int32_t GetSkillExp(int32_t skill) const override;
    int32_t GetSkillPoint() const override;
    bool CanAddSkillLevel(int32_t skill) const override;
    void SpendSkillPoint(int32_t skill) override;
    bool UseSkill(int32_t skill) override;
    std::vector<int32_t> GetKnownSkills() const override;
    std::set<int32_t> GetLearnableSkills() const override;
    int32_t GetLeftSkill() const override;
    int32_t GetRightSkill() const override;

    // The hero's role code in the role data.
    static constexpr int32_t kHeroRoleCode = 0;
    static constexpr int32_t kLastRoleLevel = 99;

private:
    static CMainRole* Hero();
};
