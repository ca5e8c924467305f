#include "game/roles/ai/MoveAIs.h"

#include <algorithm>
#include <cmath>

#include "engine/math/GameMath.h"
#include "game/map/ZOLTWalkHelpMap.h"
#include "game/roles/ActionRole.h"
#include "game/roles/CombatRole.h"
#include "game/roles/ai/AIFactory.h"
#include "game/roles/ai/AIWorld.h"
#include "game/roles/ai/TrackAIs.h"
#include "platform/Random.h"

using AIWorld::kNoPoint;
using AIWorld::kNoRect;

namespace {

// Up to ten random map points until the walk help finds a free place near one.
VyLib::IntPos FindFreePlaceAnywhere(CActionRole& role)
{
    CZOLTWalkHelpMap* help = AIWorld::WalkHelp();
    const VyLib::IntPos size = AIWorld::MapSize();
    if (!help || size.x < 2 || size.y < 2)
        return kNoPoint;
    for (int tries = 0; tries < 10; ++tries) {
        const VyLib::IntPos point(RandomInt(1, size.x - 1), RandomInt(1, size.y - 1));
        const VyLib::IntPos found = help->FindStandPosition(role, point, 10, false);
        if (found != kNoPoint)
            return found;
    }
    return kNoPoint;
}

} // namespace

// ---- avoid crash --------------------------------------------------------

void CAvoidCrashAI::OnStart(CActionRole& role)
{
    role.blockLevel = 1;
    if (role.TestStandSpace(role.GetPosition(), 0))
        role.blockLevel = 2;
    else
        role.PushTempAI(-1);   // deletes this controller: nothing may follow
}

void CAvoidCrashAI::DoUpdate(CActionRole& role, int32_t now)
{
    (void)now;
    role.blockLevel = 1;
    if (!role.TestStandSpace(role.GetPosition(), 0)) {
        role.StopIfMoving();
        role.PushTempAI(-1);   // deletes this controller: nothing may follow
        return;
    }
    // Level 2 passes through the others of levels 1 and 2 on the way out.
    role.blockLevel = 2;
    role.SetCommandActive(true);
    if (role.IsMoving())
        return;
    const VyLib::IntPos place = FindFreePlaceAnywhere(role);
    if (place != kNoPoint)
        role.MoveTo(place.x, place.y, true);
}

// ---- go home ------------------------------------------------------------

void CGoHomeAI::OnStart(CActionRole& role) { m_home = role.GetPosition(); }

void CGoHomeAI::DoUpdate(CActionRole& role, int32_t now)
{
    (void)now;
    if (m_home == kNoPoint)
        return;
    role.SetCommandActive(true);
    role.MoveTo(m_home.x, m_home.y, true);
}

// ---- random walk --------------------------------------------------------

CRandomWalkAI::CRandomWalkAI(bool walkFlag, const VyLib::IntRect& area, bool relative, int32_t minWait,
                             int32_t maxWait)
    : m_walkFlag(walkFlag), m_relative(relative), m_area(area), m_minWait(minWait), m_maxWait(maxWait)
{
}

std::unique_ptr<CRoleAIController> CRandomWalkAI::Clone() const
{
    return std::make_unique<CRandomWalkAI>(m_walkFlag, m_area, m_relative, m_minWait, m_maxWait);
}

void CRandomWalkAI::OnStart(CActionRole& role)
{
    if (m_relative && m_area != kNoRect) {
        const VyLib::IntPos at = role.GetPosition();
        m_area = m_area.Offset(at.x, at.y);
    }
}

void CRandomWalkAI::DoUpdate(CActionRole& role, int32_t now)
{
    const uint32_t time = static_cast<uint32_t>(now);
    if (role.IsMoving()) {
        m_waitStart = 0;
        m_waitLength = 0;
        return;
    }
    if (m_waitStart == 0) {
        m_waitStart = time;
        m_waitLength = static_cast<uint32_t>(std::max(0, RandomInt(m_minWait, m_maxWait)));
    }
    if (uint64_t(time) < uint64_t(m_waitStart) + m_waitLength)
        return;
    VyLib::IntPos destination;
    if (m_area != kNoRect) {
        destination = VyLib::IntPos(RandomInt(m_area.left, m_area.right), RandomInt(m_area.top, m_area.bottom));
    } else {
        const VyLib::IntPos size = AIWorld::MapSize();
        if (size.x <= 0 || size.y <= 0)
            return;
        destination = VyLib::IntPos(Sys::Rand() % size.x, Sys::Rand() % size.y);
    }
    if (m_walkFlag) {
        CZOLTWalkHelpMap* help = AIWorld::WalkHelp();
        destination = help ? help->FindStandPosition(role, destination, 10, false) : kNoPoint;
        if (destination == kNoPoint)
            return;   // the wait stays over: the next frame tries again
    }
    role.SetCommandActive(m_walkFlag);
    role.MoveTo(destination.x, destination.y, true);
}

// ---- flee ---------------------------------------------------------------

std::unique_ptr<CRoleAIController> CFleeAI::Clone() const
{
    auto copy = std::make_unique<CFleeAI>(m_fleeDistance);
    copy->m_target = m_target;
    return copy;
}

void CFleeAI::OnStop(CActionRole& role)
{
    role.StopIfMoving();
    m_destination = kNoPoint;
}

void CFleeAI::DoUpdate(CActionRole& role, int32_t now)
{
    (void)now;
    if (!m_target)
        return;
    const int64_t d = m_fleeDistance;
    const int64_t far = d * d;
    const VyLib::IntPos p = role.GetPosition();
    const VyLib::IntPos t = m_target->GetPosition();
    if (AIWorld::DistanceSquared(t, p) > far)
        return;
    if (role.IsMoving() && m_destination != kNoPoint && AIWorld::DistanceSquared(t, m_destination) > far)
        return;
    m_destination = kNoPoint;
    CZOLTWalkHelpMap* help = AIWorld::WalkHelp();
    if (!help)
        return;
    // Straight away from the target first; the 20 px widen only the
    // horizontal reach.
    const float a = AngleBetweenPoints(p, t);
    const VyLib::IntPos straight(static_cast<int32_t>(t.x + std::cos(a) * static_cast<float>(d + 20)),
                                 static_cast<int32_t>(t.y - std::sin(a) * static_cast<float>(d)));
    if (help->CanWalkStraight(role, straight)) {
        m_destination = straight;
    } else {
        // Else a random free point of the map on the role's side of the target.
        const VyLib::IntPos size = AIWorld::MapSize();
        VyLib::IntRect box(1, 1, size.x - 1, size.y - 1);
        const int32_t half = static_cast<int32_t>(d / 2);
        if (t.x > d && p.x < t.x)
            box.right = t.x - half;
        if (t.x < size.x - d && p.x > t.x)
            box.left = t.x + half;
        const int32_t dy = static_cast<int32_t>(static_cast<float>(d) * AIWorld::ScaleValue());
        if (t.y > dy && p.y < t.y)
            box.bottom = t.y - dy / 2;
        if (t.y < size.y - dy && p.y > t.y)
            box.top = t.y + dy / 2;
        for (int tries = 0; tries < 10 && size.x > 1 && size.y > 1; ++tries) {
            const VyLib::IntPos point(RandomInt(box.left, box.right), RandomInt(box.top, box.bottom));
            if (help->CanStandAt(role, point) && AIWorld::DistanceSquared(t, point) > far) {
                m_destination = point;
                break;
            }
        }
    }
    if (m_destination == kNoPoint)
        return;
    role.SetApproachTarget(-1);
    role.SetCommandActive(true);
    role.MoveTo(m_destination.x, m_destination.y, true);
}

// ---- facing -------------------------------------------------------------

std::unique_ptr<CRoleAIController> CFacingAI::Clone() const
{
    auto copy = std::make_unique<CFacingAI>(m_turnSpeed);
    copy->m_target = m_target;
    return copy;
}

void CFacingAI::Update(CActionRole& role, int32_t now)
{
    const CCombatRole* fighter = AIWorld::AsCombat(&role);
    if (!fighter) {
        DoUpdate(role, now);
        return;
    }
    if (!m_target || role.IsMoving() || fighter->IsAttacking(static_cast<uint32_t>(now)))
        return;
    const int32_t own = fighter->GetTurnSpeed();
    const int32_t speed = m_turnSpeed > 0 ? m_turnSpeed : own;
    const bool immediate = m_turnSpeed == 0 || (m_turnSpeed < 0 && own == 0);
    role.TurnTo(AngleBetweenPoints(m_target->GetPosition(), role.GetPosition()), immediate, speed);
}

void CFacingAI::DoUpdate(CActionRole& role, int32_t now)
{
    (void)now;
    if (!m_target || role.IsMoving())
        return;
    const int32_t speed = m_turnSpeed > 0 ? m_turnSpeed : 1200;
    role.TurnTo(AngleBetweenPoints(m_target->GetPosition(), role.GetPosition()), m_turnSpeed == 0, speed);
}

// ---- builders -----------------------------------------------------------

std::unique_ptr<CRoleAIController> AIBuilders::BuildAvoidCrashAI() { return std::make_unique<CAvoidCrashAI>(); }

std::unique_ptr<CRoleAIController> AIBuilders::BuildMoveAI(CAIFactory& factory, int32_t kind,
                                                           const std::vector<int32_t>& params)
{
    switch (kind) {
    case 1:
        return std::make_unique<CGoHomeAI>();
    case 2:
        return std::make_unique<CRandomWalkAI>(
            Param(params, 0) == 1,
            VyLib::IntRect(Param(params, 1, -1), Param(params, 2, -1), Param(params, 3, -1), Param(params, 4, -1)),
            Param(params, 5) == 1, Param(params, 6), Param(params, 7));
    case 10:
        return std::make_unique<CFleeAI>(Param(params, 0));
    case 11:
        return std::make_unique<CFacingAI>(Param(params, 0));
    case 40:
    case 41:
    case 42:
        return BuildTrackAI(factory, kind, params);
    default:
        return nullptr;
    }
}
