/*
 * Relays a meta controller's calls to its sub-controllers and halts a walking role for the
 * movement and null controllers. Targets and starts go to every sub-controller, so whichever is
 * chosen later is ready, while hits reach the current one alone. Outer calls are relayed as outer
 * calls and hooks as hooks, because a sub-controller may override just one of the two levels.
 */
#include "game/roles/ai/RoleAIController.h"

#include "game/roles/ActionRole.h"

void CMoveAI::OnStop(CActionRole& role)
{
    if (role.IsMoving())
        role.StopIfMoving();
}

void CMetaAI::SetTarget(CActionRole* target)
{
    for (auto& sub : m_subAIs)
        if (sub.second)
            sub.second->SetTarget(target);
}

CActionRole* CMetaAI::GetTarget() const { return m_current ? m_current->GetTarget() : nullptr; }

void CMetaAI::Stop(CActionRole& role)
{
    if (m_current) {
        m_current->Stop(role);
        return;
    }
    // Start reached all of them, so with none in charge all are stopped.
    for (auto& sub : m_subAIs)
        if (sub.second)
            sub.second->Stop(role);
}

void CMetaAI::OnStop(CActionRole& role)
{
    if (m_current) {
        m_current->OnStop(role);
        return;
    }
    for (auto& sub : m_subAIs)
        if (sub.second)
            sub.second->OnStop(role);
}

void CMetaAI::Start(CActionRole& role)
{
    for (auto& sub : m_subAIs)
        if (sub.second)
            sub.second->Start(role);
}

void CMetaAI::OnStart(CActionRole& role)
{
    for (auto& sub : m_subAIs)
        if (sub.second)
            sub.second->OnStart(role);
}

void CMetaAI::Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    if (m_current)
        m_current->Attacked(role, attackerId, damage, hurtTime);
}

void CMetaAI::OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    if (m_current)
        m_current->OnAttacked(role, attackerId, damage, hurtTime);
}

void CMetaAI::CopySubAIsInto(CMetaAI& into) const
{
    for (const auto& sub : m_subAIs)
        into.AddSubAI(sub.first, sub.second ? sub.second->Clone() : nullptr);
}

// Start reaches this too, through the base class's forwarding.
void CNullAI::OnStart(CActionRole& role)
{
    if (role.IsMoving())
        role.StopIfMoving();
}
