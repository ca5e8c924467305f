/*
 * Decides when and with which skill a role attacks its target, and pairs an attack controller with
 * a movement one. The attack controllers share one path: CanAttackNow gates the update, a skill is
 * picked, CanUseOn tests it and Attack uses it. They differ in the pick: the default skill, a
 * random usable one, or the usable one with the highest code. CTracerAI forwards its calls to a
 * movement and an attack part, either of which may be absent.
 */
#include "game/roles/ai/AttackAIs.h"

#include <algorithm>
#include <vector>

#include "game/roles/CombatRole.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/AIWorld.h"
#include "platform/Random.h"

namespace {

// The role's learned skills in ascending code order.
std::vector<int32_t> SkillsByCode(const CCombatRole& role)
{
    std::vector<int32_t> skills;
    for (const auto& entry : role.GetSkills())
        if (entry.second > 0) skills.push_back(entry.first);
    return skills;
}

} // namespace

// ---- attack base --------------------------------------------------------

bool CAttackAI::CanAttackNow(CActionRole& role, uint32_t now) const
{
    // AsCombat gives null for a missing target as well as for one that does not fight, so a true
    // result also guarantees the pointers that the Update methods and Attack dereference without
    // testing.
    const CCombatRole* fighter = AIWorld::AsCombat(&role);
    const CCombatRole* target = AIWorld::AsCombat(m_target);
    return fighter && target && !target->IsDead() && fighter->IsReadyToAttack(now);
}

bool CAttackAI::CanUseOn(CCombatRole& role, int32_t skill, uint32_t now) const
{
    return role.CanUseSkill(skill, now) && role.CanAttackRole(AIWorld::AsCombat(m_target), skill);
}

bool CAttackAI::Attack(CCombatRole& role, int32_t skill)
{
    // Requires a target, so call it only after CanAttackNow has passed. The turn speed is set
    // first so that it is in place when the skill starts.
    role.SetTurnSpeed(m_attackTurnSpeed);
    return role.UseSkill(skill, m_target->GetId(), -1, -1, 1.0f, false);
}

void CSimpleAttackAI::Update(CActionRole& role, int32_t now)
{
    const uint32_t time = static_cast<uint32_t>(now);
    if (!CanAttackNow(role, time))
        return;
    CCombatRole& fighter = *AIWorld::AsCombat(&role);
    const int32_t skill = fighter.GetDefaultSkill();
    if (CanUseOn(fighter, skill, time))
        Attack(fighter, skill);
}

void CRandomAttackAI::Update(CActionRole& role, int32_t now)
{
    const uint32_t time = static_cast<uint32_t>(now);
    if (!CanAttackNow(role, time))
        return;
    CCombatRole& fighter = *AIWorld::AsCombat(&role);
    std::vector<int32_t> usable;
    for (int32_t skill : SkillsByCode(fighter))
        if (CanUseOn(fighter, skill, time))
            usable.push_back(skill);
    // The empty test also keeps the modulo from dividing by zero. With three usable skills, a
    // random value of 7 picks index 1.
    if (!usable.empty())
        Attack(fighter, usable[static_cast<size_t>(Sys::Rand()) % usable.size()]);
}

void CAggresiveAttackAI::Update(CActionRole& role, int32_t now)
{
    const uint32_t time = static_cast<uint32_t>(now);
    if (!CanAttackNow(role, time))
        return;
    CCombatRole& fighter = *AIWorld::AsCombat(&role);
    // Starting from 0 means that only positive codes can be chosen, and 0 left at the end means no
    // attack. With skills 3, 8 and 12 where 12 is not usable now, 8 is used.
    int32_t best = 0;
    for (int32_t skill : SkillsByCode(fighter))
        if (skill > best && CanUseOn(fighter, skill, time))
            best = skill;
    if (best > 0)
        Attack(fighter, best);
}

// ---- tracer -------------------------------------------------------------

std::unique_ptr<CRoleAIController> CTracerAI::Clone() const
{
    // Each part is cloned too, so roles made from one prototype share no controller state through
    // it. The target is not handed over here; SetTarget must follow on the copy.
    auto copy = std::make_unique<CTracerAI>();
    if (m_moveAI)
        copy->m_moveAI = m_moveAI->Clone();
    if (m_attackAI)
        copy->m_attackAI = m_attackAI->Clone();
    return copy;
}

void CTracerAI::Update(CActionRole& role, int32_t now)
{
    // The movement runs through its inner hook, so a track controller's
    // own per-frame logic decides; the attack keeps its readiness test.
    if (m_moveAI)
        m_moveAI->DoUpdate(role, now);
    if (m_attackAI)
        m_attackAI->Update(role, now);
}

void CTracerAI::Stop(CActionRole& role)
{
    // Movement is stopped through its inner hook, as it is updated through DoUpdate, while the
    // attack part gets the ordinary Stop.
    if (m_moveAI)
        m_moveAI->OnStop(role);
    if (m_attackAI)
        m_attackAI->Stop(role);
}

void CTracerAI::Start(CActionRole& role)
{
    if (m_moveAI)
        m_moveAI->Start(role);
    if (m_attackAI)
        m_attackAI->Start(role);
}

void CTracerAI::Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    if (m_moveAI)
        m_moveAI->Attacked(role, attackerId, damage, hurtTime);
    if (m_attackAI)
        m_attackAI->Attacked(role, attackerId, damage, hurtTime);
}

void CTracerAI::SetTarget(CActionRole* target)
{
    if (m_moveAI)
        m_moveAI->SetTarget(target);
    if (m_attackAI)
        m_attackAI->SetTarget(target);
}

CActionRole* CTracerAI::GetTarget() const
{
    // SetTarget gives both parts the same target, so the movement part answers for both. The
    // attack part is asked only when there is no movement part, not when that part's target is
    // null.
    if (m_moveAI)
        return m_moveAI->GetTarget();
    return m_attackAI ? m_attackAI->GetTarget() : nullptr;
}

// ---- builders -----------------------------------------------------------

std::unique_ptr<CRoleAIController> AIBuilders::BuildAttackAI(CAIFactory& factory, int32_t kind,
                                                             const std::vector<int32_t>& params)
{
    (void)factory;
    // A row without parameters passes -1 as the turn speed.
    const int32_t turnSpeed = Param(params, 0, -1);
    switch (kind) {
    case 50:
        return std::make_unique<CSimpleAttackAI>(turnSpeed);
    case 51:
        return std::make_unique<CRandomAttackAI>(turnSpeed);
    case 52:
        return std::make_unique<CAggresiveAttackAI>(turnSpeed);
    default:
        return nullptr;
    }
}

std::unique_ptr<CRoleAIController> AIBuilders::BuildTracerAI(CAIFactory& factory, int32_t kind,
                                                             const std::vector<int32_t>& params)
{
    if (kind != 100)
        return nullptr;
    auto tracer = std::make_unique<CTracerAI>();
    // A missing parameter becomes code -1, for which CreateAI returns null, so a row with the
    // single parameter 5 makes a tracer that has movement controller 5 and no attack part.
    tracer->SetMoveAI(factory.CreateAI(Param(params, 0, -1)));
    tracer->SetAttackAI(factory.CreateAI(Param(params, 1, -1)));
    return tracer;
}
