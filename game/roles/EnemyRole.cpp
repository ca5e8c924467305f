// CEnemyRole: the hate list that turns its controller, and its death.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/data/FormulaBridge.h"
#include "game/flow/session/GameStateController.h"
#include "game/roles/RoleKinds.h"
#include "game/roles/RoleKindsSupport.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/RoleAIController.h"

using namespace RoleKindsSupport;

namespace {

// The role of the id when it is there and alive (a role that does not fight
// counts as alive).
const CActionRole* LivingRole(int32_t id)
{
    // The outcome rests on the cast: an unknown id gives a null role and so null, a dead fighter
    // gives null, and a role that is no CCombatRole passes through as living.
    const CRoleManager* roles = GetRoleManager();
    const CActionRole* role = roles ? roles->FindRole(id) : nullptr;
    const auto* fighter = dynamic_cast<const CCombatRole*>(role);
    return fighter && fighter->IsDead() ? nullptr : role;
}

bool IsLiving(const CActionRole* role)
{
    const auto* fighter = dynamic_cast<const CCombatRole*>(role);
    return role && !(fighter && fighter->IsDead());
}

} // namespace

// The controller is started before the hero is set as target, so the target is given to a
// controller that already runs.
void CEnemyRole::StartAI(CRoleAIController* ai)
{
    if (!ai) return;
    ai->Start(*this);
    TargetHero(*this);
}

void CEnemyRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CEnemyRole::UpdateAI(int32_t now) { UpdateController(*this, now); }
void CEnemyRole::CollectModifiers(bool forced) { LearnRoleDataSkills(*this, forced); }

void CEnemyRole::Update(int32_t now)
{
    CCombatRole::Update(now);
    // A dead enemy returns from this branch, so neither targeting nor the hate timers run again
    // while it stays dead.
    if (IsDead()) {
        const CGameStateController* state = GetGameStateController();
        // The last effect waits while the fight goes on (play state 1)
        // unless a halt is pending.
        const bool shows = !state || state->GetState() != CGameStateController::kBattle || state->IsHaltFlag();
        if (m_deathEffectPending && shows) {
            ShowDeathEffects(*this, {18});
            m_deathEffectPending = false;
        }
        return;
    }
    if (!GetAI() || m_aiPaused) return;
    // A filled list that is not yet due does nothing this frame. With an empty list the present
    // target is kept while it lives, and the hero is taken only once it is gone or dead.
    if (now >= m_nextHateCheck && !m_hateList.empty()) {
        EvaluateHate(now);
    } else if (m_hateList.empty()) {
        if (!IsLiving(GetAI()->GetTarget())) TargetHero(*this);
    }
    if (m_hateRefreshTime != 0 && now >= m_hateRefreshTime) {
        m_hateList.clear();
        m_nextHateCheck = 0;
        // The next evaluation sets the next refresh: each interval starts
        // with an empty list, not only the first.
        m_hateRefreshTime = 0;
    }
}

// Needs a controller, which Update checks before calling. Sets both timers that Update compares
// with the clock.
void CEnemyRole::EvaluateHate(int32_t now)
{
    if (m_hateRefreshTime == 0) {
        const int64_t refresh = int64_t(now) + FormulaHateRefreshInterval(this);
        // 0 means that no refresh is set, so the time is held at 1 or more. The sum is made in 64
        // bits and capped, so a long interval cannot wrap to a negative time.
        m_hateRefreshTime = static_cast<int32_t>(std::clamp<int64_t>(refresh, 1, std::numeric_limits<int32_t>::max()));
    }
    CActionRole* current = GetAI()->GetTarget();
    const int32_t currentId = current ? current->GetId() : -1;
    int32_t currentHate = 0;
    const HateEntry* best = nullptr;
    // The dead and vanished go first, because erasing moves entries and would spoil the pointer
    // kept in best.
    m_hateList.erase(std::remove_if(m_hateList.begin(), m_hateList.end(),
                                    [](const HateEntry& e) { return !LivingRole(e.roleId); }),
                     m_hateList.end());
    for (const HateEntry& entry : m_hateList) {
        if (entry.roleId == currentId) currentHate = entry.hate;
        // Only a strictly greater hate replaces the best, so the earlier entry wins a tie: with
        // 50, 80, 80 the second is chosen.
        if (!best || entry.hate > best->hate) best = &entry;
    }
    if (best && best->roleId != currentId) {
        // The formula may touch the list (a script's hit): ids, not entries.
        const int32_t bestId = best->roleId;
        const int32_t bestHate = best->hate;
        const CRoleManager* roles = GetRoleManager();
        auto* candidate = dynamic_cast<CCombatRole*>(roles ? roles->FindRole(bestId) : nullptr);
        // Without a current target the best entry is taken outright; the formula is asked only
        // when there is a target to give up. A current target missing from the list counts with
        // hate 0.
        const bool change = !current || FormulaChangeTargetOrNot(this, dynamic_cast<CCombatRole*>(current), candidate,
                                                                 currentHate, bestHate);
        if (change) SetAITarget(bestId);
    }
    const int64_t next = int64_t(now) + FormulaHateUpdateInterval(this, static_cast<int32_t>(m_hateList.size()));
    m_nextHateCheck = static_cast<int32_t>(std::clamp<int64_t>(next, 0, std::numeric_limits<int32_t>::max()));
}

void CEnemyRole::NotifyAttacked(int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    CRoleAIController* ai = GetAI();
    if (!ai || m_aiPaused) return;
    ai->Attacked(*this, attackerId, damage, hurtTime);
    // A hit without damage still adds 1, so its attacker enters the list.
    const int32_t added = std::max(damage, 1);
    for (HateEntry& entry : m_hateList)
        if (entry.roleId == attackerId) {
            entry.hate = static_cast<int32_t>(
                std::min<int64_t>(int64_t(entry.hate) + added, std::numeric_limits<int32_t>::max()));
            return;
        }
    m_hateList.push_back(HateEntry{attackerId, added});
    // A new attacker makes the next update evaluate at once; more hits from a known one leave the
    // schedule alone.
    m_nextHateCheck = 0;
}

void CEnemyRole::OnDeath(int32_t killerId)
{
    CCombatRole::OnDeath(killerId);
    // The base class may leave the enemy alive, and then there is no effect, reward or event.
    if (!IsDead()) return;
    ShowDeathEffects(*this, {13, 12, 17});
    CMainRole::RewardHeroForKill(m_roleId, killerId);
    // Update shows the last effect later and clears this flag, so it appears once for each death.
    m_deathEffectPending = true;
    VyEventArg arg;
    arg.param = m_roleId;
    deathEvents.Fire(&arg);
}
