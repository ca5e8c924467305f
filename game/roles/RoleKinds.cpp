#include "game/roles/RoleKinds.h"

#include "game/roles/RoleAIController.h"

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
