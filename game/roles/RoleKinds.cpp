#include "game/roles/RoleKinds.h"

#include "game/roles/RoleAIController.h"

void CNPCRole::StartAI(CRoleAIController* ai)
{
    if (ai)
        ai->Start(*this);
}

void CNPCRole::StopAI(CRoleAIController* ai)
{
    if (ai)
        ai->Stop(*this);
}

void CNPCRole::UpdateAI(int32_t now)
{
    if (m_ai)
        m_ai->Update(*this, now);
}
