// What the AI-driven kinds share (the skills they learn from the role
// table), the ally and the non-player character. The enemy and the partner
// have sources of their own (EnemyRole.cpp, PartnerRole.cpp).
#include "game/roles/RoleKinds.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "effects/screen/Effect2DManager.h"
#include "game/data/FormulaBridge.h"
#include "game/data/GameDataManager.h"
#include "game/roles/RoleKindsSupport.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/RoleAIController.h"

// ---- Controllers and the stand-by action

namespace RoleKindsSupport {

void LearnRoleDataSkills(CCombatRole& role, bool forced)
{
    const CGameDataManager* data = CGameDataManager::GetSingletonPtr();
    const int32_t level = role.GetLevel();
    if (forced && data) {
        // The table's highest level bounds the scan, so a role of a huge
        // level (a script's) costs no more than the table has rows.
        int32_t top = std::numeric_limits<int32_t>::max();
        if (data->FindRoleData(role.GetCode(), top)) {
            // The sum is taken in 64 bits because top + 1 would overflow for the largest int32.
            // With level 1000000 and a top row of 60, i runs only from 0 to 60.
            const int32_t end = static_cast<int32_t>(std::min<int64_t>(level, int64_t(top) + 1));
            for (int32_t i = 0; i < end; ++i) {
                int32_t found = i;
                const RoleData* row = data->FindRoleData(role.GetCode(), found);
                if (!row || found > level) break;
                // A row from below i is no row of level i; skipping it keeps its skills from being
                // added again for each gap in the table.
                if (found < i) continue;
                for (const int32_t code : row->skills)
                    if (code >= 0) role.AddSkill(code);
                // If the lookup jumped ahead, the walk resumes behind the row it found: i = 2 with
                // found = 4 goes on at 5.
                i = found;
            }
        }
    }
    const std::vector<int32_t>& own = role.GetAttributes().skills;
    for (const int32_t code : own)
        if (code >= 0) role.AddSkill(code);
    // A negative first entry in the record counts as none, just like an empty list; the search
    // below then needs a skill whose stored value is above 0, and -1 remains if there is none.
    int32_t first = own.empty() ? -1 : own.front();
    if (first < 0) {
        const auto learned = std::find_if(role.GetSkills().begin(), role.GetSkills().end(),
                                          [](const std::pair<const int32_t, int32_t>& s) { return s.second > 0; });
        first = learned == role.GetSkills().end() ? -1 : learned->first;
    }
    role.SetDefaultSkill(first);
    if (forced) role.RebuildSkillPassives();
}

void StartController(CActionRole& role, CRoleAIController* ai)
{
    if (ai) ai->Start(role);
}

void StopController(CActionRole& role, CRoleAIController* ai)
{
    if (ai) ai->Stop(role);
}

void UpdateController(CActionRole& role, int32_t now)
{
    // The bound controller is read from the role here, while starting and stopping take it as an
    // argument.
    if (CRoleAIController* ai = role.GetAI()) ai->Update(role, now);
}

void TargetHero(CActionRole& role)
{
    const CRoleManager* roles = GetRoleManager();
    if (const CMainRole* hero = roles ? roles->GetMainRole() : nullptr) role.SetAITarget(hero->GetId());
}

// Added in 64 bits, so a start near the int32 limit cannot wrap and make the action due too early.
bool StandByDue(int32_t now, int32_t start, int32_t interval) { return int64_t(now) >= int64_t(start) + interval; }

int32_t StandByInterval(int32_t elapsed) { return FormulaStandByActionTimeInterval(elapsed); }

void ShowDeathEffects(const CCombatRole& role, std::initializer_list<int32_t> effects)
{
    CEffect2DManager* screen = GetEffect2DManager();
    if (!screen) return;
    for (int32_t effect : effects) screen->AttachToRole(effect, role.GetRoleId(), role.GetFacing());
}

} // namespace RoleKindsSupport

using namespace RoleKindsSupport;

// ---- Ally

void CAllyRole::OnDeath(int32_t killerId)
{
    CCombatRole::OnDeath(killerId);
    // The base handling runs first, and the effects follow only if the role still counts as dead
    // after it.
    if (IsDead()) ShowDeathEffects(*this, {13, 12});
}

void CAllyRole::StartAI(CRoleAIController* ai) { StartController(*this, ai); }
void CAllyRole::StopAI(CRoleAIController* ai) { StopController(*this, ai); }
void CAllyRole::UpdateAI(int32_t now) { UpdateController(*this, now); }
void CAllyRole::CollectModifiers(bool forced) { LearnRoleDataSkills(*this, forced); }

// ---- Non-player character: the controller's inner hooks only.

void CNPCRole::StartAI(CRoleAIController* ai)
{
    // Without a controller the hero is not targeted either.
    if (!ai) return;
    ai->OnStart(*this);
    TargetHero(*this);
}

void CNPCRole::StopAI(CRoleAIController* ai)
{
    if (ai) ai->OnStop(*this);
}

void CNPCRole::UpdateAI(int32_t now)
{
    if (CRoleAIController* ai = GetAI()) ai->DoUpdate(*this, now);
}

void CNPCRole::Update(int32_t now)
{
    // A start of 0 means the clock has not been set; the first frame sets it, so no stand-by
    // action is measured from time 0.
    if (m_standByStart == 0) {
        m_standByStart = now;
        m_standByInterval = StandByInterval(m_standByInterval);
    }
    CActionRole::Update(now);
    // Only a standing, unmoving character idles. With a start of 5000 and an interval of 3000,
    // action 6 plays from 8000 on.
    if (GetCurrentAction() == 0 && !IsMoving() && StandByDue(now, m_standByStart, m_standByInterval)) {
        PlayAction(6, false, 1.0f, 0, 1);
        // The next interval is computed from the time that really passed, so it must be read
        // before the start is moved to now.
        m_standByInterval = StandByInterval(now - m_standByStart);
        m_standByStart = now;
    }
    if (IsActionDone()) PlayAction(0, true, 1.0f, 0, 1);
}
