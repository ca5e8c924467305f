#include "game/roles/RoleKinds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "engine/math/GameMath.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/RoleManager.h"

// The kinds that a controller steers pass their AI slots to it; the hero
// (the player steers it) keeps the empty slots of its base.
namespace {

void StartController(CActionRole& role, CRoleAIController* ai)
{
    if (ai)
        ai->Start(role);
}

void StopController(CActionRole& role, CRoleAIController* ai)
{
    if (ai)
        ai->Stop(role);
}

void UpdateController(CActionRole& role, int32_t now)
{
    if (CRoleAIController* ai = role.GetAI())
        ai->Update(role, now);
}

} // namespace

void CEnemyRole::Update(int32_t now)
{
    CCombatRole::Update(now);
    if (!GetAI()) StrikeBack(now);
}

void CEnemyRole::NotifyAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    (void)hurtTime;
    if (damage > 0 && attackerId != m_roleId && !GetAI()) m_strikeBackTarget = attackerId;
}

void CEnemyRole::StrikeBack(int32_t now)
{
    if (m_strikeBackTarget == -1 || IsDead()) return;
    const CRoleManager* roles = GetRoleManager();
    auto* foe = roles ? dynamic_cast<CCombatRole*>(roles->FindRole(m_strikeBackTarget)) : nullptr;
    if (!foe || foe->IsDead() || foe->GetSide() == m_side) {
        m_strikeBackTarget = -1;
        return;
    }
    const uint32_t time = static_cast<uint32_t>(now);
    if (!CanAct(time)) return;
    const int32_t skill = GetDefaultSkill();
    if (CanAttackRole(foe, skill)) {
        if (CanUseSkill(skill, time)) UseSkill(skill, m_strikeBackTarget, -1, -1, 1.0f, false);
        return;
    }
    if (m_lastChase != 0 && now - m_lastChase < kChaseInterval) return;
    const VyLib::IntPos at = foe->GetPosition();
    MoveTo(at.x, at.y, true);
    m_lastChase = now == 0 ? 1 : now;
}

void CEnemyRole::StartAI(CRoleAIController* ai) { StartController(*this, ai); }
void CEnemyRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CEnemyRole::UpdateAI(int32_t now) { UpdateController(*this, now); }

void CPartnerRole::StartAI(CRoleAIController* ai) { StartController(*this, ai); }
void CPartnerRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CPartnerRole::UpdateAI(int32_t now) { UpdateController(*this, now); }

void CPartnerRole::AddExperience(int32_t amount)
{
    if (amount > 0) m_experience = static_cast<int32_t>(std::min<int64_t>(int64_t(m_experience) + amount, INT32_MAX));
}

int32_t CPartnerRole::GetEquip(int32_t slot) const { return slot == 5 || slot == 6 ? m_equip[slot - 5] : -1; }

void CPartnerRole::SetEquip(int32_t slot, int32_t itemId)
{
    if (slot == 5 || slot == 6) m_equip[slot - 5] = itemId;
}

int32_t CPartnerRole::RollBonus(int32_t kind) const
{
    int64_t sum = 0;
    const auto range = GetModifierStores().bonuses.equal_range(kind);
    for (auto it = range.first; it != range.second; ++it)
        if (std::rand() % 100 < it->second.chance) sum += RandomInt(it->second.from, it->second.to);
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void CPartnerRole::ForceStop(bool cancelAttack)
{
    StopIfMoving();
    if (cancelAttack) CancelAttack(-1);
}

void CAllyRole::StartAI(CRoleAIController* ai) { StartController(*this, ai); }
void CAllyRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CAllyRole::UpdateAI(int32_t now) { UpdateController(*this, now); }

void CNPCRole::StartAI(CRoleAIController* ai) { StartController(*this, ai); }
void CNPCRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CNPCRole::UpdateAI(int32_t now) { UpdateController(*this, now); }
