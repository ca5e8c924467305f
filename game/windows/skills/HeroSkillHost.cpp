/*
 * Answers the skill windows' questions from the running game, keeping no state of its own. Each
 * call fetches the hero or the data tables afresh and falls back to null, 0, -1, false or an empty
 * container when they are missing. Levels, points and the use of skills go to the hero, while
 * records come from the skill table unless the skill is one of his skill sets.
 */
#include "game/windows/skills/HeroSkillHost.h"

#include "game/data/GameDataManager.h"
#include "game/data/GameDataRecords.h"
#include "game/roles/MainRole.h"
#include "game/roles/RoleManager.h"

namespace {

const CGameDataManager* Data() { return CGameDataManager::GetSingletonPtr(); }

} // namespace

// Looked up on each call and not stored, so a hero who has been replaced or removed leaves no
// stale pointer here.
CMainRole* CHeroSkillHost::Hero()
{
    CRoleManager* roles = GetRoleManager();
    return roles ? roles->GetMainRole() : nullptr;
}

bool CHeroSkillHost::HasHero() const { return Hero() != nullptr; }

// The level decides first: at 0 or below the hero does not know the skill, even if he has an entry
// for it.
const SkillData* CHeroSkillHost::GetHeroSkill(int32_t skill) const
{
    const CMainRole* hero = Hero();
    const int32_t level = hero ? hero->GetSkillLevel(skill) : 0;
    if (level <= 0) return nullptr;
    // Skill sets carry records of their own, rebuilt from their slots.
    if (hero->GetSkillSets().count(skill)) return hero->GetSkill(skill);
    // The table may lack a row for this level, so null is possible for a learned skill too.
    return FindSkillData(skill, level);
}

const SkillData* CHeroSkillHost::FindSkillData(int32_t skill, int32_t level) const
{
    const CGameDataManager* data = Data();
    return data ? data->FindSkillData(skill, level) : nullptr;
}

int32_t CHeroSkillHost::GetSkillLevel(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetSkillLevel(skill) : 0;
}

int32_t CHeroSkillHost::GetSkillExp(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetSkillExp(skill) : 0;
}

int32_t CHeroSkillHost::GetSkillPoint() const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetSkillPoint() : 0;
}

bool CHeroSkillHost::CanAddSkillLevel(int32_t skill) const
{
    const CMainRole* hero = Hero();
    return hero && hero->CanAddSkillLevel(skill);
}

void CHeroSkillHost::SpendSkillPoint(int32_t skill)
{
    if (CMainRole* hero = Hero()) hero->SpendSkillPoints(1, skill);
}

bool CHeroSkillHost::UseSkill(int32_t skill)
{
    CMainRole* hero = Hero();
    return hero && hero->UseSkill(skill, -1, -1, -1, 1.0f, false);
}

std::vector<int32_t> CHeroSkillHost::GetKnownSkills() const
{
    std::vector<int32_t> known;
    const CMainRole* hero = Hero();
    if (!hero) return known;
    // Entries at level 0 or without a record are left out, because GetHeroSkill gives null for
    // them.
    for (const auto& entry : hero->GetSkills())
        if (GetHeroSkill(entry.first)) known.push_back(entry.first);
    return known;
}

std::set<int32_t> CHeroSkillHost::GetLearnableSkills() const
{
    std::set<int32_t> learnable;
    const CGameDataManager* data = Data();
    if (!data) return learnable;
    // A level without a row of its own finds a lower one; the scan goes on
    // from the level it asked for all the same.
    for (int32_t level = 0; level <= kLastRoleLevel; ++level) {
        // The lookup gets a copy, so the loop counter stays untouched.
        int32_t found = level;
        const RoleData* row = data->FindRoleData(kHeroRoleCode, found);
        if (!row) continue;
        // Negative codes are skipped, and the set merges skills listed at several levels.
        for (const int32_t code : row->skills)
            if (code >= 0) learnable.insert(code);
    }
    return learnable;
}

int32_t CHeroSkillHost::GetLeftSkill() const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetLeftSkill() : -1;
}

int32_t CHeroSkillHost::GetRightSkill() const
{
    const CMainRole* hero = Hero();
    return hero ? hero->GetRightSkill() : -1;
}
