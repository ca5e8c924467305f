/*
 * Moves the view centre of the current map and the zoom over time. Update, called repeatedly,
 * either copies the mover's point to the map or, while m_followRoleId is not negative, draws the
 * view towards that role; a running zoom is then advanced on its own. MoveTo and SetFollowRole
 * switch between the two modes, and IsMoving answers for the active one.
 */
#include "game/map/MapCamera.h"

#include <cmath>
#include <limits>

#include "engine/graphics/GraphicsManager.h"
#include "game/map/MapManager.h"
#include "game/map/ZOLTMap.h"

namespace {

constexpr int32_t kDefaultSpeed = 2000;
constexpr int32_t kSnapDistance = 2;

// Toward zero, saturating: a mover point is a float and may lie far outside
// the int range when scripts ask for extreme points.
int32_t Truncate(float v)
{
    // NaN fails both comparisons below, and converting it to an integer is undefined.
    if (std::isnan(v)) return 0;
    // The largest float below 2^31; the next one up no longer fits an int32_t.
    if (v >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

CZOLTMap* CMapCameraHost::GetCurrentMap() const
{
    CMapManager* maps = GetMapManager();
    return maps ? maps->GetCurrentMap() : nullptr;
}

CMapCamera::CMapCamera(CMapCameraHost& host) : m_host(host)
{
    m_mover.SetMoveType(CMover2D::kUniform);
    m_mover.SetSpeed(kDefaultSpeed);
}

CMapCamera::~CMapCamera() = default;

void CMapCamera::CentreOnMover(CZOLTMap& map)
{
    map.SetViewCentre(Truncate(m_mover.GetX()), Truncate(m_mover.GetY()), true);
}

void CMapCamera::Update()
{
    const uint32_t now = CurrentGameTime();
    CZOLTMap* map = m_host.GetCurrentMap();
    // Without a map neither the view nor a running zoom advances.
    if (!map) return;

    VyLib::IntPos role;
    if (m_followRoleId < 0) {
        m_mover.Update(now);
        CentreOnMover(*map);
    } else if (m_host.FindRolePosition(m_followRoleId, role)) {
        const VyLib::IntPos c = map->GetMapPoint();
        const int64_t dx = static_cast<int64_t>(role.x) - c.x;
        const int64_t dy = static_cast<int64_t>(role.y) - c.y;
        // The squared distance avoids a root: an offset of (1, 1) gives 2 and snaps, (2, 1) gives
        // 5 and does not.
        if (dx * dx + dy * dy <= kSnapDistance * kSnapDistance) {
            map->SetViewCentre(role.x, role.y, true);
            // Stays set while the same follow lasts, so IsMoving reports false even if the role
            // walks on.
            m_reached = true;
        } else {
            // 64 bits: three times a centre near the int range must not overflow.
            const auto step = [](int32_t from, int32_t to) {
                // Covers a quarter of the way per update: from 100 towards 200 it gives 125, then
                // 143. The division drops fractions, so from 197 towards 200 it stays at 197,
                // which the check below also takes as arrival.
                return static_cast<int32_t>((3 * static_cast<int64_t>(from) + to) / 4);
            };
            map->SetViewCentre(step(c.x, role.x), step(c.y, role.y), true);
            // The clamp held the view at an edge: it will come no closer.
            if (map->GetMapPoint() == c) m_reached = true;
        }
    }

    if (m_zoomActive) {
        // Unsigned differences stay right when the clock wraps.
        const uint32_t elapsed = now - m_zoomStart;
        const uint32_t span = m_zoomEnd - m_zoomStart;
        float zoom = m_zoomTarget;
        // Past the end the exact target is set once and the zoom stops; a zero span must not reach
        // the division. From 1.0 to 2.0 over 1000, an elapsed 250 gives 1.25.
        if (span < elapsed || span == 0)
            m_zoomActive = false;
        else
            zoom = (m_zoomTarget - m_zoomFrom) * (static_cast<float>(elapsed) / static_cast<float>(span)) + m_zoomFrom;
        m_host.SetZoom(zoom);
    }
}

void CMapCamera::MoveTo(int32_t x, int32_t y, bool immediate)
{
    m_followRoleId = -1;
    m_mover.SetEnd(x, y);
    if (immediate) {
        m_mover.JumpToEnd();
        if (CZOLTMap* map = m_host.GetCurrentMap()) CentreOnMover(*map);
        return;
    }
    // Starts from where the mover stands now, so a move ordered midway through another goes on
    // from there.
    m_mover.SetStart(Truncate(m_mover.GetX()), Truncate(m_mover.GetY()));
    m_mover.Start(CurrentGameTime());
}

void CMapCamera::SetMoveSpeed(int32_t kind, int32_t value)
{
    switch (kind) {
    case CMover2D::kUniform:
        m_mover.SetMoveType(CMover2D::kUniform);
        m_mover.SetSpeed(value);
        break;
    case CMover2D::kAccelerate:
    case CMover2D::kAccelerateDecelerate:
        m_mover.SetMoveType(kind);
        m_mover.SetAcceleration(value / 2);
        m_mover.SetMaxSpeed(value);
        break;
    default:
        break;
    }
    // Replaces a duration left by SetMoveTime, even when the kind is unknown and the speed is
    // unchanged.
    m_mover.SetDuration(-1);
}

void CMapCamera::SetMoveTime(int32_t kind, int32_t ms)
{
    m_mover.SetMoveType(kind);
    m_mover.SetDuration(ms);
}

void CMapCamera::SetFollowRole(int32_t roleId, bool snap)
{
    VyLib::IntPos role;
    // An unknown role changes nothing: the present move or follow goes on.
    if (!m_host.FindRolePosition(roleId, role)) return;
    m_followRoleId = roleId;
    if (snap) {
        // The mover is taken along, so a later MoveTo starts from this point.
        m_mover.SetEnd(role.x, role.y);
        m_mover.JumpToEnd();
        if (CZOLTMap* map = m_host.GetCurrentMap()) map->SetViewCentre(role.x, role.y, true);
    }
    m_reached = snap;
}

bool CMapCamera::IsMoving() const { return m_followRoleId < 0 ? m_mover.IsMoving() : !m_reached; }

void CMapCamera::SetZoom(int32_t ms, int32_t percent)
{
    const float target = static_cast<float>(percent) / 100.0f;
    float current = 1.0f;
    if (!m_host.GetZoom(current)) return;
    if (std::fabs(target - current) < 0.001f) return;
    const uint32_t now = CurrentGameTime();
    m_zoomTarget = target;
    // Starting from the zoom in force lets a new call replace a running zoom without a jump.
    m_zoomFrom = current;
    m_zoomStart = now;
    m_zoomEnd = now + static_cast<uint32_t>(ms);
    m_zoomActive = true;
}

int32_t CMapCamera::ClampScrollDirection(int32_t d) const
{
    // As the edge tests show, 0 is down, 2 right, 4 up and 6 left, with the diagonals between
    // them. A diagonal at an edge loses its blocked half; -1 means no movement is left.
    if (d < 0 || d > 7) return -1;
    const CZOLTMap* map = m_host.GetCurrentMap();
    if (!map) return d;
    const VyLib::IntPos c = map->GetMapPoint();
    const VyLib::IntRect& view = map->GetViewRect();
    const int32_t halfW = (view.right - view.left) / 2;
    const int32_t halfH = (view.bottom - view.top) / 2;
    const int32_t width = map->GetPixelWidth();
    const int32_t height = map->GetPixelHeight();

    // For a view 800 wide on a map 2000 wide, the right edge is reached at c.x = 1600. The tests
    // work on the reduced d: in the bottom right corner 1 becomes 0 here and -1 at the last test.
    if (halfW + c.x >= width && d >= 1 && d <= 3) {
        if (d == 2) return -1;
        d = d == 1 ? 0 : 4;
    }
    if (halfW >= c.x && d >= 5 && d <= 7) {
        if (d == 6) return -1;
        d = d == 5 ? 4 : 0;
    }
    if (halfH >= c.y && d >= 3 && d <= 5) {
        if (d == 4) return -1;
        d = d == 3 ? 2 : 6;
    }
    if (halfH + c.y >= height && (d == 0 || d == 1 || d == 7)) {
        if (d == 0) return -1;
        d = d == 1 ? 2 : 6;
    }
    return d;
}
