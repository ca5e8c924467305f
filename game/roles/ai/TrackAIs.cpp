#include "game/roles/ai/TrackAIs.h"

#include "game/roles/ActionRole.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/AIWorld.h"
#include "platform/Random.h"

using AIWorld::kNoRect;

namespace {

VyLib::IntRect ValidTerritory(const VyLib::IntRect& r)
{
    if (r.right < 0 || r.bottom < 0 || r.Width() <= 0 || r.Height() <= 0)
        return kNoRect;
    return r;
}

std::unique_ptr<CRoleAIController> CloneOf(const std::unique_ptr<CRoleAIController>& ai)
{
    return ai ? ai->Clone() : nullptr;
}

} // namespace

// ---- track base ---------------------------------------------------------

void CTrackAI::SetTarget(CActionRole* target)
{
    m_target = target;
    if (m_nearAI)
        m_nearAI->SetTarget(target);
}

void CTrackAI::OnStart(CActionRole& role)
{
    if (m_nearAI)
        m_nearAI->OnStart(role);
}

void CTrackAI::OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    if (m_nearAI)
        m_nearAI->OnAttacked(role, attackerId, damage, hurtTime);
}

void CTrackAI::CopyTrackInto(CTrackAI& into) const
{
    into.m_target = m_target;
    into.m_stopDistance = m_stopDistance;
    into.m_nearAI = CloneOf(m_nearAI);
}

// ---- simple -------------------------------------------------------------

std::unique_ptr<CRoleAIController> CSimpleTrackAI::Clone() const
{
    auto copy = std::make_unique<CSimpleTrackAI>();
    CopyTrackInto(*copy);
    return copy;
}

void CSimpleTrackAI::DoUpdate(CActionRole& role, int32_t now)
{
    (void)now;
    if (!m_target)
        return;
    role.SetCommandActive(false);
    const VyLib::IntPos at = m_target->GetPosition();
    role.MoveTo(at.x, at.y, true);
}

// ---- path finding -------------------------------------------------------

CPathFindingTrackAI::CPathFindingTrackAI(int32_t chaseDistance, const VyLib::IntRect& territory,
                                         int32_t rePathInterval, uint32_t lastMove)
    : m_chaseDistance(chaseDistance),
      m_territory(ValidTerritory(territory)),
      m_rePathInterval(rePathInterval),
      m_lastMove(lastMove)
{
}

void CPathFindingTrackAI::CopyPathFindingInto(CPathFindingTrackAI& into) const
{
    CopyTrackInto(into);
    into.m_idleAI = CloneOf(m_idleAI);
    // The target reaches the sub-controllers as SetTarget would pass it.
    if (into.m_idleAI)
        into.m_idleAI->SetTarget(m_target);
}

std::unique_ptr<CRoleAIController> CPathFindingTrackAI::Clone() const
{
    const uint32_t interval = static_cast<uint32_t>(m_rePathInterval < 1 ? 100 : m_rePathInterval);
    // Roles made together make their first decisions at different moments.
    const uint32_t lastMove = AIWorld::Now() + static_cast<uint32_t>(Sys::Rand()) % interval;
    auto copy = std::make_unique<CPathFindingTrackAI>(m_chaseDistance, m_territory, m_rePathInterval, lastMove);
    CopyPathFindingInto(*copy);
    return copy;
}

void CPathFindingTrackAI::SetTarget(CActionRole* target)
{
    if (m_idleAI)
        m_idleAI->SetTarget(target);
    CTrackAI::SetTarget(target);
}

void CPathFindingTrackAI::OnStart(CActionRole& role)
{
    if (m_idleAI)
        m_idleAI->OnStart(role);
    CTrackAI::OnStart(role);
}

void CPathFindingTrackAI::OnAttacked(CActionRole& role, int32_t attackerId, int32_t damage, int32_t hurtTime)
{
    if (m_idleAI)
        m_idleAI->OnAttacked(role, attackerId, damage, hurtTime);
    CTrackAI::OnAttacked(role, attackerId, damage, hurtTime);
}

bool CPathFindingTrackAI::NearCheck(CActionRole& role, int32_t now)
{
    if (m_stopDistance <= 0 || !m_target)
        return false;
    const int64_t stop = int64_t(m_stopDistance) * m_stopDistance;
    if (AIWorld::DistanceSquared(m_target->GetPosition(), role.GetPosition()) > stop)
        return false;
    if (m_nearAI) {
        role.SetApproachTarget(-1);
        m_nearAI->DoUpdate(role, now);
    } else {
        role.StopIfMoving();
    }
    return true;
}

void CPathFindingTrackAI::DoUpdate(CActionRole& role, int32_t now)
{
    const uint32_t time = static_cast<uint32_t>(now);
    if (int64_t(time) <= int64_t(m_lastMove) + m_rePathInterval)
        return;
    bool chase = false;
    if (m_target) {
        const VyLib::IntPos at = m_target->GetPosition();
        if (m_chaseDistance > 0 &&
            AIWorld::DistanceSquared(role.GetPosition(), at) <= int64_t(m_chaseDistance) * m_chaseDistance)
            chase = true;
        if (m_territory != kNoRect && m_territory.ContainsStrict(at.x, at.y))
            chase = true;
        if (m_chaseDistance < 1 && m_territory == kNoRect)
            chase = true;
    }
    if (chase) {
        if (NearCheck(role, now))
            return;
        role.SetCommandActive(true);
        role.SetApproachTarget(m_target->GetId());
        const VyLib::IntPos at = m_target->GetPosition();
        role.MoveTo(at.x, at.y, true);
        m_lastMove = time;
        return;
    }
    if (m_idleAI) {
        role.SetApproachTarget(-1);
        m_idleAI->DoUpdate(role, now);
    } else {
        role.StopIfMoving();
    }
}

// ---- local path finding -------------------------------------------------

CLocalPathFindingTrackAI::CLocalPathFindingTrackAI(int32_t chaseDistance, int32_t width, int32_t height,
                                                   int32_t rePathInterval, uint32_t now)
    : CPathFindingTrackAI(chaseDistance, VyLib::IntRect(0, 0, width, height), rePathInterval, now),
      m_centre(width / 2, height / 2)
{
}

std::unique_ptr<CRoleAIController> CLocalPathFindingTrackAI::Clone() const
{
    const uint32_t now = AIWorld::Now();
    auto copy = std::make_unique<CLocalPathFindingTrackAI>(m_chaseDistance, m_territory.Width(),
                                                           m_territory.Height(), m_rePathInterval, now);
    copy->MoveTerritoryTo(m_centre);
    CopyPathFindingInto(*copy);
    return copy;
}

void CLocalPathFindingTrackAI::OnStart(CActionRole& role)
{
    MoveTerritoryTo(role.GetPosition());
    SetTerritorySize(m_territory.Width(),
                     static_cast<int32_t>(static_cast<float>(m_territory.Height()) * AIWorld::ScaleValue()));
    CPathFindingTrackAI::OnStart(role);
}

void CLocalPathFindingTrackAI::MoveTerritoryTo(const VyLib::IntPos& point)
{
    if (point == m_centre)
        return;
    if (m_territory != kNoRect)
        m_territory = m_territory.Offset(point.x - m_centre.x, point.y - m_centre.y);
    m_centre = point;
}

void CLocalPathFindingTrackAI::SetTerritorySize(int32_t width, int32_t height)
{
    if (width == m_territory.Width() && height == m_territory.Height())
        return;
    if (width <= 0 || height <= 0) {
        m_territory = kNoRect;
        return;
    }
    if (m_territory == kNoRect) {
        const VyLib::IntPos old = m_centre;
        m_territory = VyLib::IntRect(0, 0, width, height);
        m_centre = VyLib::IntPos(width / 2, height / 2);
        MoveTerritoryTo(old);
        return;
    }
    m_territory.left = m_centre.x - width / 2;
    m_territory.top = m_centre.y - height / 2;
    m_territory.right = m_territory.left + width;
    m_territory.bottom = m_territory.top + height;
}

// ---- builder ------------------------------------------------------------

std::unique_ptr<CRoleAIController> AIBuilders::BuildTrackAI(CAIFactory& factory, int32_t kind,
                                                            const std::vector<int32_t>& params)
{
    const uint32_t now = AIWorld::Now();
    switch (kind) {
    case 40: {
        auto ai = std::make_unique<CSimpleTrackAI>();
        ai->SetStopDistance(Param(params, 0));
        ai->SetNearAI(factory.CreateAI(Param(params, 1, -1)));
        return ai;
    }
    case 41: {
        const VyLib::IntRect territory(Param(params, 1, -1), Param(params, 2, -1), Param(params, 3, -1),
                                       Param(params, 4, -1));
        auto ai = std::make_unique<CPathFindingTrackAI>(Param(params, 0), territory, Param(params, 5), now);
        ai->SetIdleAI(factory.CreateAI(Param(params, 6, -1)));
        ai->SetStopDistance(Param(params, 7));
        ai->SetNearAI(factory.CreateAI(Param(params, 8, -1)));
        return ai;
    }
    case 42: {
        auto ai = std::make_unique<CLocalPathFindingTrackAI>(Param(params, 0), Param(params, 1), Param(params, 2),
                                                             Param(params, 3), now);
        ai->SetIdleAI(factory.CreateAI(Param(params, 4, -1)));
        ai->SetStopDistance(Param(params, 5));
        ai->SetNearAI(factory.CreateAI(Param(params, 6, -1)));
        return ai;
    }
    default:
        return nullptr;
    }
}
