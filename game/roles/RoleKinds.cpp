#include "game/roles/RoleKinds.h"

#include "game/roles/RoleAIController.h"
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

void CAllyRole::StartAI(CRoleAIController* ai) { StartController(*this, ai); }
void CAllyRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CAllyRole::UpdateAI(int32_t now) { UpdateController(*this, now); }

void CNPCRole::StartAI(CRoleAIController* ai) { StartController(*this, ai); }
void CNPCRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CNPCRole::UpdateAI(int32_t now) { UpdateController(*this, now); }
