#include "game/roles/CombatRole.h"

#include <algorithm>
#include <limits>

#include "game/data/GameDataManager.h"

CCombatRole::CCombatRole() = default;

CCombatRole::~CCombatRole() = default;

void CCombatRole::SetLevel(int32_t level, bool)
{
    m_level = level;
    if (const CGameDataManager* data = CGameDataManager::GetSingletonPtr()) {
        int32_t found = level;
        if (const RoleData* record = data->FindRoleData(m_roleCode, found)) {
            m_attributes = *record;
            m_level = found;
            m_defaultSkill = record->skills.empty() ? -1 : record->skills.front();
        }
    }
    m_hp = m_attributes.maxHP;
    m_mp = m_attributes.maxMP;
}

void CCombatRole::Die(int32_t now, int32_t killerId)
{
    if (m_dead)
        return;
    StopIfMoving();
    m_hp = 0;
    m_dead = true;
    m_deathTime = now;
    OnDeath(killerId);
    SetAIPaused(true);
    TurnTo(m_facing, true, 1200);
    PlayAction(20, false, 1.0f, 0, 0);
    blockLevel = 0;
    hittable = false;
}

void CCombatRole::SetHP(int32_t value) { m_hp = std::max(0, std::min(value, m_attributes.maxHP)); }
void CCombatRole::SetMP(int32_t value) { m_mp = std::max(0, std::min(value, m_attributes.maxMP)); }
void CCombatRole::SetMOR(int32_t value) { m_mor = std::max(0, value); }

const SkillData* CCombatRole::GetSkill(int32_t skillCode) const
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    if (!data || std::find(m_attributes.skills.begin(), m_attributes.skills.end(), skillCode) == m_attributes.skills.end())
        return nullptr;
    return data->FindSkillData(skillCode, m_level);
}

ModifierPair CCombatRole::GetSkillParamModifier(const SkillData*, int32_t, bool) const { return ModifierPair(); }

void CCombatRole::ApplyBadBuffer(uint32_t start, int32_t duration, const std::shared_ptr<CombatModifier>& modifier)
{
    if (!modifier) return;
    if (duration == -1 && modifier->type == 9) {
        const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
        if (const DefaultModData* set = data ? data->FindDefaultModData(modifier->param1, modifier->param2) : nullptr)
            duration = set->duration;
    }
    const uint32_t expiry =
        duration < 1 ? std::numeric_limits<uint32_t>::max() : start + static_cast<uint32_t>(duration);
    m_timedModifiers.emplace(expiry, modifier);
}
