/*
 * Decides which sub-controller of a meta controller acts, by HP share, weighted draw, elapsed
 * time, damage taken or allies nearby, and builds these controllers from rows of numbers. Entries
 * live in m_subAIs as a number paired with a controller, the number being a percent, a running
 * weight, a duration or a count. In most of them an update works out a value, picks an entry and
 * hands it to SwitchAndRun, which stops the old controller and runs the new one in the same frame.
 * CAttackedAI instead chooses when a hit arrives and lets the next Update run the choice.
 */
#include "game/roles/ai/ConditionAIs.h"

#include <algorithm>

#include "engine/graphics/GraphicsManager.h"
#include "game/roles/CombatRole.h"
#include "game/roles/RoleManager.h"
#include "game/roles/ai/AIFactory.h"
#include "platform/Random.h"

namespace {

// The share in per cent that `part` is of the role's maximum HP. A role
// without a maximum (no attributes yet) counts as at 0 %, so a percent of
// nothing never divides by zero.
int64_t PercentOfMaxHP(const CCombatRole& role, int64_t part)
{
    // The product is formed in 64 bits, and the division drops the fraction: 1999 of 2000 HP is 99
    // %, so a threshold of 100 needs full HP.
    const int64_t maxHP = role.GetMaxHP();
    return maxHP > 0 ? part * 100 / maxHP : 0;
}

} // namespace

// ---- switching ----------------------------------------------------------

void CConditionAI::SwitchTo(CActionRole& role, CRoleAIController* ai, bool inner)
{
    // Choosing the running controller again must not stop it, or it would be interrupted on every
    // frame.
    if (ai == m_current)
        return;
    if (m_current) {
        if (inner)
            m_current->OnStop(role);
        else
            m_current->Stop(role);
    }
    // The pointer does not own; the entry list or the default controller does. It may become null
    // when the chosen entry has no controller.
    m_current = ai;
}

void CConditionAI::SwitchAndRun(CActionRole& role, CRoleAIController* ai, int32_t now, bool inner)
{
    // The switch comes before the null test, so an entry without a controller still stops the old
    // one and leaves the role idle.
    SwitchTo(role, ai, inner);
    if (!ai)
        return;
    if (inner)
        ai->DoUpdate(role, now);
    else
        ai->Update(role, now);
}

void CConditionAI::InsertSorted(int32_t threshold, std::unique_ptr<CRoleAIController> ai)
{
    // Of entries added as 30, 70, 30 the order becomes 70, first 30, second 30, and FirstAtOrBelow
    // never gets to the second 30.
    m_subAIs.emplace_back(threshold, std::move(ai));
    std::stable_sort(m_subAIs.begin(), m_subAIs.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
}

CRoleAIController* CConditionAI::FirstAtOrBelow(int64_t value, bool& found) const
{
    // With thresholds 70, 30 and 0, a value of 50 skips 70 and takes 30. The separate flag tells
    // an entry with a null controller from no entry at all.
    for (const auto& sub : m_subAIs) {
        if (sub.first <= value) {
            found = true;
            return sub.second.get();
        }
    }
    found = false;
    return nullptr;
}

// ---- HP condition -------------------------------------------------------

std::unique_ptr<CRoleAIController> CHPConditionAI::Clone() const
{
    auto copy = std::make_unique<CHPConditionAI>();
    CopySubAIsInto(*copy);
    return copy;
}

void CHPConditionAI::AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai)
{
    // A negative threshold would match every share and act as a catch-all. The controller of a
    // refused entry is destroyed on return, as this method owns it.
    if (threshold >= 0)
        InsertSorted(threshold, std::move(ai));
}

void CHPConditionAI::Update(CActionRole& role, int32_t now)
{
    const auto* fighter = dynamic_cast<const CCombatRole*>(&role);
    if (!fighter)
        return;
    bool found = false;
    CRoleAIController* chosen = FirstAtOrBelow(PercentOfMaxHP(*fighter, fighter->GetHP()), found);
    // When the share lies below every threshold, nothing is switched or run in this frame. An
    // entry at 0 covers whatever the higher ones leave.
    if (found)
        SwitchAndRun(role, chosen, now, false);
}

// ---- odds ---------------------------------------------------------------

std::unique_ptr<CRoleAIController> COddsAI::Clone() const
{
    // The copy takes the present time as its last switch, so its interval starts at the cloning
    // and not at our last draw.
    auto copy = std::make_unique<COddsAI>(m_switchInterval, CurrentGameTime());
    // Each entry's own weight, so that the copy's running sums are ours.
    int32_t previous = 0;
    for (const auto& sub : m_subAIs) {
        // Running sums 30, 80, 100 turn back into the weights 30, 50, 20, which AddSubAI adds up
        // again.
        copy->AddSubAI(sub.first - previous, sub.second ? sub.second->Clone() : nullptr);
        previous = sub.first;
    }
    return copy;
}

void COddsAI::AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai)
{
    // Such a weight would not raise the running sum, so the entry could never be drawn.
    if (threshold <= 0)
        return;
    // The weights of a row are read from the list as they stand; their sum
    // stays below the largest draw the generator can bound.
    m_totalWeight = static_cast<int32_t>(std::min<int64_t>(int64_t(m_totalWeight) + threshold, INT32_MAX));
    m_subAIs.emplace_back(m_totalWeight, std::move(ai));
}

void COddsAI::Run(CActionRole& role, int32_t now, bool inner)
{
    const uint32_t at = static_cast<uint32_t>(now);
    // Until the interval is over the current entry goes on without a draw. With a switch at 10000
    // and an interval of 3000, the first frame that draws is at 13001.
    if (at <= m_lastSwitch + static_cast<uint32_t>(m_switchInterval)) {
        if (m_current) {
            if (inner)
                m_current->DoUpdate(role, now);
            else
                m_current->Update(role, now);
        }
        return;
    }
    // No entries: nothing to draw from (and no division by a zero total).
    if (m_totalWeight <= 0 || m_subAIs.empty())
        return;
    // With sums 30, 80, 100 a draw of 29 takes the first entry, 30 to 79 the second and 80 to 99
    // the third.
    const int32_t r = Sys::Rand() % m_totalWeight;
    for (const auto& sub : m_subAIs) {
        if (sub.first > r) {
            // The interval restarts only on a real change; drawing the current entry again means
            // another draw next frame. The comparison has to precede SwitchAndRun, which
            // overwrites m_current.
            if (sub.second.get() != m_current)
                m_lastSwitch = at;
            SwitchAndRun(role, sub.second.get(), now, inner);
            return;
        }
    }
}

// ---- phases -------------------------------------------------------------

std::unique_ptr<CRoleAIController> CPhaseAI::Clone() const
{
    auto copy = std::make_unique<CPhaseAI>();
    CopySubAIsInto(*copy);
    return copy;
}

void CPhaseAI::AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai)
{
    if (m_endless || threshold == 0 || threshold < -1)
        return;
    m_subAIs.emplace_back(threshold, std::move(ai));
    if (threshold == -1) {
        // A length of 0 turns off the modulo in Run, so time keeps growing and stays in the
        // endless phase once it is reached.
        m_endless = true;
        m_cycleLength = 0;
    } else {
        m_cycleLength += threshold;
    }
}

void CPhaseAI::Run(CActionRole& role, int32_t now, bool inner)
{
    const uint32_t at = static_cast<uint32_t>(now);
    // The clock of the phases starts with the first run, not with the construction; 0 marks it as
    // not yet started.
    if (m_phaseStart == 0)
        m_phaseStart = at;
    // The unsigned difference stays right when the game clock wraps round.
    int64_t t = static_cast<uint32_t>(at - m_phaseStart);
    if (m_cycleLength != 0)
        t %= m_cycleLength;
    for (const auto& sub : m_subAIs) {
        // Phases of 5000 and 3000 make a cycle of 8000. At 14000 the rest is 6000; taking off 5000
        // leaves 1000, which is under 3000, so the second phase acts.
        if (sub.first != -1 && t >= sub.first) {
            t -= sub.first;
            continue;
        }
        SwitchAndRun(role, sub.second.get(), now, inner);
        return;
    }
}

// ---- attacked -----------------------------------------------------------

std::unique_ptr<CRoleAIController> CAttackedAI::Clone() const
{
    auto copy = std::make_unique<CAttackedAI>(m_timeout, m_defaultAI ? m_defaultAI->Clone() : nullptr);
    CopySubAIsInto(*copy);
    return copy;
}

void CAttackedAI::AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai)
{
    if (threshold >= 0)
        InsertSorted(threshold, std::move(ai));
}

void CAttackedAI::SetTarget(CActionRole* target)
{
    // The default controller is held outside the entry list, so it has to be given the target
    // separately.
    if (m_defaultAI)
        m_defaultAI->SetTarget(target);
    CMetaAI::SetTarget(target);
}

void CAttackedAI::Start(CActionRole& role)
{
    if (m_defaultAI)
        m_defaultAI->Start(role);
    CMetaAI::Start(role);
    // Set after the base class has started, so that the default acts first whatever was current
    // before.
    m_current = m_defaultAI.get();
}

void CAttackedAI::Attacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    // The controller in use hears of the hit before the hit can replace it.
    if (m_current)
        m_current->Attacked(role, attackerId, damage, hurtTime);
    // Weaker hits also renew the quiet time, although they do not lead to a new choice.
    m_lastHit = CurrentGameTime();
    // Only a hit harder than all since the last time-out chooses again. At 1000 maximum HP with
    // entries 20 and 10, a hit of 150 picks entry 10, a later 250 picks entry 20, and a 120 after
    // that changes nothing.
    if (damage <= m_maxDamage)
        return;
    m_maxDamage = damage;
    const auto* fighter = dynamic_cast<const CCombatRole*>(&role);
    const int64_t percent = fighter ? PercentOfMaxHP(*fighter, damage) : 0;
    bool found = false;
    CRoleAIController* chosen = FirstAtOrBelow(percent, found);
    SwitchTo(role, found ? chosen : m_defaultAI.get(), false);
}

void CAttackedAI::Update(CActionRole& role, int32_t now)
{
    const uint32_t at = static_cast<uint32_t>(now);
    // A time-out of 0 or less never expires. With a last hit at 20000 and a time-out of 5000, the
    // fight is forgotten from 25001 on.
    if (m_timeout > 0 && m_lastHit + static_cast<uint32_t>(m_timeout) < at && m_maxDamage >= 0) {
        m_maxDamage = -1;
        m_lastHit = 0;
    }
    // A last hit of 0 stands for no fight, so the default returns in the same frame as the
    // time-out.
    if (m_lastHit == 0)
        SwitchTo(role, m_defaultAI.get(), false);
    if (m_current)
        m_current->Update(role, now);
}

// ---- allies nearby ------------------------------------------------------

std::unique_ptr<CRoleAIController> CFindAllyAI::Clone() const
{
    auto copy = std::make_unique<CFindAllyAI>(m_radius, m_checkInterval);
    CopySubAIsInto(*copy);
    return copy;
}

void CFindAllyAI::AddSubAI(int32_t threshold, std::unique_ptr<CRoleAIController> ai)
{
    if (threshold >= 0)
        InsertSorted(threshold, std::move(ai));
}

void CFindAllyAI::Run(CActionRole& role, int32_t now, bool inner)
{
    const uint32_t at = static_cast<uint32_t>(now);
    if (at < m_nextCheck) {
        if (m_current) {
            if (inner)
                m_current->DoUpdate(role, now);
            else
                m_current->Update(role, now);
        }
        return;
    }
    // Set before the role manager is looked up, so a frame without one waits out the interval as
    // well.
    m_nextCheck = at + static_cast<uint32_t>(m_checkInterval);
    const CRoleManager* roles = GetRoleManager();
    if (!roles)
        return;
    const VyLib::IntPos centre = role.GetPosition();
    const int64_t left = int64_t(centre.x) - m_radius, right = int64_t(centre.x) + m_radius;
    const int64_t top = int64_t(centre.y) - m_radius, bottom = int64_t(centre.y) + m_radius;
    int64_t count = 0;
    for (const auto& entry : roles->GetRoles()) {
        const CActionRole* other = entry.second;
        // The role itself is not left out, so a threshold has to allow for it being counted among
        // its own side.
        if (!other || other->GetSide() != role.GetSide())
            continue;
        // The borders are outside: a radius of 100 round x = 500 counts 401 to 599.
        const VyLib::IntPos p = other->GetPosition();
        if (p.x > left && p.x < right && p.y > top && p.y < bottom)
            ++count;
    }
    bool found = false;
    CRoleAIController* chosen = FirstAtOrBelow(count, found);
    if (found)
        SwitchAndRun(role, chosen, now, inner);
}

// ---- builder ------------------------------------------------------------

std::unique_ptr<CRoleAIController> AIBuilders::BuildConditionAI(CAIFactory& factory, int32_t kind,
                                                                const std::vector<int32_t>& params)
{
    using AIBuilders::Param;
    const size_t n = params.size();
    switch (kind) {
    case 101: {
        // Pairs (AI code, percent); a last pair without its percent gets 0.
        auto ai = std::make_unique<CHPConditionAI>();
        // The code comes first here, unlike in kinds 102 to 104. The row 12, 50, 13 gives AI 12
        // from 50 % up and AI 13 below that.
        for (size_t i = 0; i < n; i += 2)
            ai->AddSubAI(Param(params, i + 1, 0), factory.CreateAI(params[i]));
        return ai;
    }
    case 102: {
        // The switch interval, then pairs (weight, AI code); a last pair
        // without its code is left out.
        auto ai = std::make_unique<COddsAI>(Param(params, 0, 0), CurrentGameTime());
        // Written as i + 1 < n because n is unsigned, and n - 1 would wrap for an empty row.
        for (size_t i = 1; i + 1 < n; i += 2)
            ai->AddSubAI(params[i], factory.CreateAI(params[i + 1]));
        return ai;
    }
    case 103: {
        // Pairs (duration or -1, AI code); a last pair without its code is
        // left out.
        auto ai = std::make_unique<CPhaseAI>();
        for (size_t i = 0; i + 1 < n; i += 2)
            ai->AddSubAI(params[i], factory.CreateAI(params[i + 1]));
        return ai;
    }
    case 104: {
        // Time-out, default AI code, then pairs (damage percent, AI code); a
        // last pair without its code is left out.
        auto ai = std::make_unique<CAttackedAI>(Param(params, 0, 0), factory.CreateAI(Param(params, 1, -1)));
        for (size_t i = 2; i + 1 < n; i += 2)
            ai->AddSubAI(params[i], factory.CreateAI(params[i + 1]));
        return ai;
    }
    case 105: {
        // Radius, interval, then pairs (AI code, ally count); a last pair
        // without its count gets 0.
        auto ai = std::make_unique<CFindAllyAI>(Param(params, 0, 0), Param(params, 1, 0));
        for (size_t i = 2; i < n; i += 2)
            ai->AddSubAI(Param(params, i + 1, 0), factory.CreateAI(params[i]));
        return ai;
    }
    default:
        return nullptr;
    }
}
