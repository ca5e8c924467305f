// CMapCamera: decides which map pixel lies at the centre of the view. Each
// frame it either follows a role, closing a quarter of the remaining
// distance per frame and snapping when within 2 pixels, or pins the view to
// the point of its free move (a 2-D mover with one of three motion kinds);
// independently it animates the zoom of the game window over a given time.
// The view is always set with clamping, so it never leaves the picture.
//
// Times are the game clock of the graphics manager (ms). Nothing is
// reported: without a current map an update does nothing, an unknown role
// leaves SetFollowRole without effect, a direction outside 0-7 gives -1.
// The game around the camera is reached through a CMapCameraHost. Main
// thread only.
#pragma once
#include <cstdint>

#include "engine/math/IntGeometry.h"
#include "engine/math/Mover2D.h"

class CZOLTMap;

// What the camera asks of the game: the current map, where a role stands
// and the game window's zoom. The game area gives the real one; tests their own.
class CMapCameraHost {
public:
    virtual ~CMapCameraHost() = default;
    // Null while no map is current; the map manager's current map unless
    // told otherwise.
    virtual CZOLTMap* GetCurrentMap() const;
    // The role's map position; false when there is no such role.
    virtual bool FindRolePosition(int32_t roleId, VyLib::IntPos& position) const = 0;
    // The game window's zoom (1.0 is 100 per cent); false without the window.
    virtual bool GetZoom(float& zoom) const = 0;
    virtual void SetZoom(float zoom) = 0;
};

class CMapCamera {
public:
    // The host is not owned and must outlive the camera.
    explicit CMapCamera(CMapCameraHost& host);
    ~CMapCamera();
    CMapCamera(const CMapCamera&) = delete;
    CMapCamera& operator=(const CMapCamera&) = delete;

    // Once per frame.
    void Update();
    // Stops following and moves to the point, at once or with the motion
    // settings set last, starting where the last free move or snap left off.
    void MoveTo(int32_t x, int32_t y, bool immediate);
    // Kind 0 constant speed v, 1 accelerating at v / 2 up to v, 2 the same
    // and braking at v / 2; other kinds only clear a fixed move time.
    void SetMoveSpeed(int32_t kind, int32_t value);
    // Later moves of that motion kind last ms whatever their length.
    void SetMoveTime(int32_t kind, int32_t ms);
    // Follows the role (nothing when there is none); snap jumps onto it.
    void SetFollowRole(int32_t roleId, bool snap);
    // Free mode: the move runs; follow mode: the role is not reached yet.
    bool IsMoving() const;
    // Zooms the game window to percent / 100 over ms.
    void SetZoom(int32_t ms, int32_t percent);
    // The direction (0 down ... 7 down-left) the view can still scroll in
    // at the map's edges: blocked halves of a diagonal are dropped, a
    // direction wholly blocked gives -1.
    int32_t ClampScrollDirection(int32_t direction) const;

    int32_t GetFollowRoleId() const { return m_followRoleId; }
    bool IsReached() const { return m_reached; }
    bool IsZooming() const { return m_zoomActive; }
    const CMover2D& GetMover() const { return m_mover; }

private:
    void CentreOnMover(CZOLTMap& map);

    int32_t m_followRoleId = -1;
    bool m_reached = false;
    CMover2D m_mover;
    uint32_t m_zoomStart = 0;
    uint32_t m_zoomEnd = 0;
    bool m_zoomActive = false;
    float m_zoomTarget = 0.0f;
    float m_zoomFrom = 0.0f;
    CMapCameraHost& m_host;
};
